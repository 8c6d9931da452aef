/*
 * Builds a right-handed frame in which east cross north gives up: constant axes for flat worlds,
 * axes derived from the position for round ones.
 */
#include "LocalBasis.h"

namespace Marova {

bool ComputeLocalBasis(CoordinateSystem system, const Vector3& position,
                       Vector3& up, Vector3& east, Vector3& north)
{
    switch (system) {
    case FLAT_ZUP:
        up = Vector3(0, 0, 1);
        east = Vector3(1, 0, 0);
        north = Vector3(0, 1, 0);
        return true;
    case FLAT_YUP:
        up = Vector3(0, 1, 0);
        east = Vector3(1, 0, 0);
        north = Vector3(0, 0, -1);
        return true;
    case WGS84_ZUP:
    case SPHERICAL_ZUP:
    case WGS84_YUP:
    case SPHERICAL_YUP: {
        // Worked out in locals and copied out last, so position may be the same object as an
        // output. With Z up, (r, 0, 0) gives up (1, 0, 0), east (0, 1, 0) and north (0, 0, 1).
        Vector3 localUp = position;
        localUp.Normalize();
        // East is the pole axis crossed with up: Z x up, or Y x up.
        Vector3 localEast = (system == WGS84_ZUP || system == SPHERICAL_ZUP)
                                ? Vector3(-localUp.y, localUp.x, 0)
                                : Vector3(localUp.z, 0, -localUp.x);
        localEast.Normalize();
        Vector3 localNorth = localUp.Cross(localEast);
        localNorth.Normalize();
        up = localUp;
        east = localEast;
        north = localNorth;
        return true;
    }
    }
    return false;
}

} // namespace Marova
