#pragma once
// World shape and up axis. Values below FLAT_ZUP are the round worlds.

namespace Marova {

enum CoordinateSystem {
    WGS84_ZUP = 0,
    WGS84_YUP = 1,
    SPHERICAL_ZUP = 2,
    SPHERICAL_YUP = 3,
    FLAT_ZUP = 4,
    FLAT_YUP = 5
};

} // namespace Marova
