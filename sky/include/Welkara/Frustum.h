#pragma once
// Six planes with inward normals, (a, b, c, d) each: a point p is inside a
// plane when a p.x + b p.y + c p.z + d >= 0.
#include <Welkara/Matrix4.h>
#include <Welkara/Vector4.h>

namespace Welkara {

class Frustum {
public:
    enum Plane { kNear = 0, kLeft, kRight, kTop, kBottom, kFar, kPlaneCount };

    Vector4 planes[kPlaneCount];
    int numPlanes = kPlaneCount;

    // Every plane to zero; the count stays.
    void Clear();
};

// The normalised planes of a matrix from its rows R0..R3: near R3 + R2,
// left R3 + R0, right R3 - R0, top R3 - R1, bottom R3 + R1, far R3 - R2.
// From a model-view-projection they are world planes, from a projection
// eye-space ones.
Frustum ExtractFrustumPlanes(const Matrix4& m);

} // namespace Welkara
