#pragma once
// Where the observer stands: latitude and longitude in degrees (north and
// east positive) and altitude in world units.

namespace Welkara {

struct Location {
    // "default-latitude" (30), "default-longitude" (-122) and
    // "default-altitude" (100 metres, scaled to world units); a configured
    // place that is not valid keeps the built-in one.
    Location();

    // A latitude within [-90, 90] and a finite longitude and altitude.
    bool IsValid() const;

    double latitude;
    double longitude;
    double altitude;
};

} // namespace Welkara
