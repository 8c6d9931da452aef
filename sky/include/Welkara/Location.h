#pragma once
// Where the observer stands: latitude and longitude in degrees (north and
// east positive) and altitude in world units.
#include <Welkara/UnitScale.h>

namespace Welkara {

struct Location {
    // A little below the deepest sea floor (11 km): the light's model
    // thickens the air above the viewer without end below sea level, the sun
    // is black 50 km down and every light NaN 6,000 km down.
    static constexpr double kLowestAltitude = -12000.0 * UnitScale;

    // "default-latitude" (30), "default-longitude" (-122) and
    // "default-altitude" (100 metres, scaled to world units); a configured
    // place that is not valid keeps the built-in one.
    Location();

    // A latitude within [-90, 90], a finite longitude and a finite altitude
    // not below kLowestAltitude.
    bool IsValid() const;

    double latitude;
    double longitude;
    double altitude;
};

} // namespace Welkara
