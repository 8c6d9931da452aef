#pragma once
// Where a disturbance the grid program is given may move or mark the sea:
// across the sea, within a radius of the segment from one point to another
// (world units; a point where both are the same).
#include <Marova/Vector3.h>

namespace Marova {

struct DisturbanceBounds {
    Vector3 from;
    Vector3 to;
    double radius = 0.0;
};

} // namespace Marova
