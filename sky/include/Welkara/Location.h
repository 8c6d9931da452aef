#pragma once
// Where the observer stands: latitude and longitude in degrees (north and
// east positive) and altitude in world units.

namespace Welkara {

struct Location {
    // "default-latitude" (30), "default-longitude" (-122) and
    // "default-altitude" (100 metres, scaled to world units).
    Location();

    double latitude;
    double longitude;
    double altitude;
};

} // namespace Welkara
