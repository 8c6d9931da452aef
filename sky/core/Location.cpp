/*
 * Starts from a built-in place and takes over the configured one only as a whole: one value that
 * fails IsValid discards the other settings too.
 */
#include <Welkara/Location.h>

#include <Welkara/Extension/Configuration.h>
#include <Welkara/UnitScale.h>

#include <cmath>

namespace Welkara {

Location::Location() : latitude(30.0), longitude(-122.0), altitude(100.0 * UnitScale)
{
    Location configured = *this;
    Configuration::GetDouble("default-latitude", configured.latitude);
    Configuration::GetDouble("default-longitude", configured.longitude);
    if (Configuration::GetDouble("default-altitude", configured.altitude)) configured.altitude *= UnitScale;
    if (configured.IsValid()) *this = configured;
}

bool Location::IsValid() const
{
    // Comparisons with NaN are false, so latitude and altitude reject it; longitude has no range
    // and needs isfinite.
    return latitude >= -90.0 && latitude <= 90.0 && std::isfinite(longitude) && altitude >= kLowestAltitude &&
           std::isfinite(altitude);
}

} // namespace Welkara
