#pragma once
// What the parts below the ocean read of the environment for one call,
// measured at a camera (the default camera without one): the wind there, the
// largest wave height and the camera's height map. The waves' direction is
// the ocean's to give.
#include "base/SeaFrame.h"

namespace Marova {

class Camera;
class Environment;

SeaFrame SeaFrameAt(const Environment& environment, Camera* camera);

} // namespace Marova
