/*
 * Keeps a position settled at construction: the camera is read once there, so its later moves do
 * not change what Get returns.
 */
#include <Welkara/Extension/ViewPositionSource.h>

#include <Welkara/Camera.h>

namespace Welkara {

ViewPositionSource::ViewPositionSource(const Vector3& position) : given_(position), explicit_(true) {}

ViewPositionSource::ViewPositionSource(const Camera* camera) : fromCamera_(camera->GetPosition()), explicit_(false) {}

Vector3* ViewPositionSource::Get(Vector3* out) const
{
    *out = explicit_ ? given_ : fromCamera_;
    return out;
}

} // namespace Welkara
