#pragma once
// A world-space box that limits where spray may start (the host's patch).
#include <Marova/Vector3.h>

namespace Marova {

struct SprayBounds {
    Vector3 minimum;
    Vector3 maximum;
};

} // namespace Marova
