#pragma once
// A deck's local frame (x east, y up, z south) against world axes: the rows
// of a basis B are the local axes in world coordinates, so l = B w and w = l B.
#include <Welkara/Camera.h>
#include <Welkara/Matrix3.h>
#include <Welkara/Vector3.h>

namespace Welkara {

inline Vector3 ToLocal(const Matrix3& basis, const Vector3& world)
{
    return basis * world;
}

inline Vector3 ToWorld(const Vector3& local, const Matrix3& basis)
{
    return local * basis;
}

// The camera's position in its own local frame.
inline Vector3 LocalCameraPosition(const Camera* camera)
{
    return ToLocal(camera->GetBasis3x3(), camera->GetPosition());
}

} // namespace Welkara
