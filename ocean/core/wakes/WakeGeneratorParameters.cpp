/*
 * Gives a new parameter set its starting values: one bow spray emitter, plus wash, wake and foam
 * settings from the configuration. They are read once, at construction, so what a caller assigns
 * afterwards takes precedence.
 */
#include <Marova/WakeGeneratorParameters.h>

#include <Marova/Configuration.h>

namespace Marova {

WakeGeneratorParameters::WakeGeneratorParameters()
{
    // A caller who wants other emitters must clear the list first, since adding to it keeps this
    // one.
    BowSprayEmitter emitter;
    emitter.count = 50;
    bowSprayEmitters.push_back(emitter);
    Configuration::GetDouble("prop-wash-default-width-multiplier", &propWashWidthMultiplier);
    Configuration::GetDouble("prop-wash-default-fade-time", &propWashFadeTime);
    Configuration::GetDouble("bow-wake-size-multiplier", &bowWakeSizeMultiplier);
    Configuration::GetDouble("stern-wake-size-multiplier", &sternWakeSizeMultiplier);
    Configuration::GetFloat("hull-wake-width-scale", &hullWakeWidthScale);
    Configuration::GetFloat("hull-wake-length-scale", &hullWakeLengthScale);
    Configuration::GetFloat("ship-speed-max-foam", &maxFoamSpeed);
    Configuration::GetFloat("ship-speed-min-foam", &minFoamSpeed);
}

} // namespace Marova
