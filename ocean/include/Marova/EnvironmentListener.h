#pragma once
// What an environment tells the oceans registered with it. Each ocean
// registers itself with its environment and unregisters before it goes.
#include <cstdint>

namespace Marova {

class Camera;
class Matrix4;

class EnvironmentListener {
public:
    // The swells were added, cleared or replaced.
    virtual void OnSwellsChanged() = 0;

    // The environment is being destroyed; stop using it.
    virtual void OnEnvironmentDeleted() = 0;

    // The host set a camera's terrain height map. Called with the environment's
    // height-map mutex held, so the lock order is environment, then ocean: an
    // ocean must never ask its environment for height maps while holding its
    // own mutex on another thread.
    virtual void CopyHeightMap(void* context, Camera* camera, std::uint64_t texture,
                               const Matrix4& worldToTexture) = 0;

protected:
    ~EnvironmentListener() = default;
};

} // namespace Marova
