#pragma once
// One wind record of an environment: it blows everywhere, or only inside an
// ellipsoid. The host fills one and hands a copy to the environment.
#include <Marova/Vector3.h>

namespace Marova {

class WindFetch {
public:
    bool isGlobal = true;   // false: only inside the ellipsoid
    Vector3 center;         // ellipsoid centre, world coordinates
    Vector3 radii;          // ellipsoid half-axes along x, y and z
    double speed = 0.0;     // world units per second
    double direction = 0.0; // radians
    double fetchLength = 0.0; // world units; 0 means none given

    // Warns when the direction looks like degrees, then stores both. A
    // negative speed, or a speed or direction that is not a finite number,
    // is reported and nothing changes; likewise for the fetch length.
    void SetWind(double windSpeed, double windDirection);
    void SetFetchLength(double length);

    // The wind at a position: the stored speed and direction, or zeros outside
    // a local fetch's ellipsoid. The fetch is the given length, else the
    // position's distance from the centre (0 for a global fetch).
    void GetWind(const Vector3& position, double& windSpeed, double& windDirection, double& fetch) const;

    // Turns a compass bearing into the library's direction: pi - d brought
    // into [-pi/2, 3pi/2).
    void ConvertCompassDirection();
};

} // namespace Marova
