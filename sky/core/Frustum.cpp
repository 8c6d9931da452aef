/*
 * Derives the six planes of a view volume by adding and subtracting matrix rows, for column
 * vectors and a clip space of -w <= z <= w. Before scaling, a point p is on the inner side of the
 * near plane when (r3 + r2) . p >= 0.
 */
#include <Welkara/Frustum.h>

namespace Welkara {

void Frustum::Clear()
{
    for (Vector4& plane : planes) plane = Vector4();
}

Frustum ExtractFrustumPlanes(const Matrix4& m)
{
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    Frustum f;
    f.planes[Frustum::kNear] = r3 + r2;
    f.planes[Frustum::kLeft] = r3 + r0;
    f.planes[Frustum::kRight] = r3 - r0;
    f.planes[Frustum::kTop] = r3 - r1;
    f.planes[Frustum::kBottom] = r3 + r1;
    f.planes[Frustum::kFar] = r3 - r2;
    for (Vector4& plane : f.planes) plane.NormalizePlane();
    f.numPlanes = Frustum::kPlaneCount;
    return f;
}

} // namespace Welkara
