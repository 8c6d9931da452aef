#pragma once
// A box of any orientation: its centre, three unit axes and the half-extent
// along each axis. The decal volumes extend it; cameras cull it.
#include <Marova/Vector3.h>

namespace Marova {

struct OrientedBox {
    Vector3 center;
    Vector3 axes[3];
    double halfExtents[3] = {0.0, 0.0, 0.0};
};

} // namespace Marova
