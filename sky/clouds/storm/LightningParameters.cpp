/*
 * Fills the lightning settings from the configuration as the object is built: the glow width, the
 * four channels of the bolt colour and of the glow colour, and a flag for the random numbers.
 */
#include "Lightning.h"

#include <Welkara/Extension/Configuration.h>

namespace Welkara {

namespace {

// One channel of a colour from its key, when the key exists.
void ReadChannel(const char* key, float* channel)
{
    // The lookup works in double while the channel is a float, so the value passes through a
    // local.
    double value = *channel;
    if (Configuration::GetDouble(key, value)) *channel = static_cast<float>(value);
}

} // namespace

LightningParameters::LightningParameters()
{
    Configuration::GetDouble("lightning-glow-width", glowWidth);
    ReadChannel("lightning-color-r", &color.r);
    ReadChannel("lightning-color-g", &color.g);
    ReadChannel("lightning-color-b", &color.b);
    ReadChannel("lightning-color-a", &color.a);
    ReadChannel("lightning-glow-color-r", &glowColor.r);
    ReadChannel("lightning-glow-color-g", &glowColor.g);
    ReadChannel("lightning-glow-color-b", &glowColor.b);
    ReadChannel("lightning-glow-color-a", &glowColor.a);
    Configuration::GetBool("tcs-data-effects-rng-unique", uniqueRandom);
}

} // namespace Welkara
