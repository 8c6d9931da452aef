/*
 * Range checks for numbers read from the configuration, one overload for whole values and one for
 * fractional ones. A value within the bounds, both included, passes straight through and leaves
 * the configuration alone.
 */
#include "ConfiguredSizes.h"

#include <Marova/Configuration.h>

#include "LogMessage.h"

#include <cstdio>
#include <string>

namespace Marova {

int CheckConfiguredSize(const char* key, int value, int smallest, int largest, int fallback, const char* note)
{
    if (value >= smallest && value <= largest) return value;
    char message[256];
    // A text longer than 255 characters is cut to fit the buffer.
    std::snprintf(message, sizeof(message), "%s must be from %d to %d%s (got %d); using %d.", key, smallest, largest,
                  note, value, fallback);
    LogMessage(message);
    Configuration::Set(key, std::to_string(fallback).c_str());
    return fallback;
}

double CheckConfiguredSize(const char* key, double value, double smallest, double largest, double fallback,
                           const char* note)
{
    if (value >= smallest && value <= largest) return value;
    char message[256];
    std::snprintf(message, sizeof(message), "%s must be from %g to %g%s (got %g); using %g.", key, smallest, largest,
                  note, value, fallback);
    LogMessage(message);
    char text[32];
    // %g keeps six significant digits: a fallback of 0.12345678 is stored as 0.123457, while this
    // caller gets it in full.
    std::snprintf(text, sizeof(text), "%g", fallback);
    Configuration::Set(key, text);
    return fallback;
}

} // namespace Marova
