/*
 * Builds view and projection matrices from plain camera parameters. The camera looks along its own
 * negative z, so the -1 in both projections gives points ahead of it a positive w.
 */
#include "support/ViewMatrices.h"

#include <cmath>

using Marova::Matrix4;
using Marova::Vector3;

namespace MarovaTest {

Matrix4 LookAlong(const Vector3& eye, const Vector3& forward, const Vector3& up)
{
    Vector3 back = -forward;
    back.Normalize();
    // The up vector must not be parallel to forward: the cross product would be zero and leave no
    // right axis.
    Vector3 right = up.Cross(back);
    right.Normalize();
    const Vector3 trueUp = back.Cross(right);
    // Columns right, up, back; the last row moves the eye to the origin.
    return Matrix4(right.x, trueUp.x, back.x, 0,
                   right.y, trueUp.y, back.y, 0,
                   right.z, trueUp.z, back.z, 0,
                   -right.Dot(eye), -trueUp.Dot(eye), -back.Dot(eye), 1);
}

Matrix4 Perspective(double verticalFovRadians, double aspect, double zNear, double zFar)
{
    const double f = 1.0 / std::tan(verticalFovRadians / 2.0);
    return Matrix4(f / aspect, 0, 0, 0,
                   0, f, 0, 0,
                   0, 0, (zFar + zNear) / (zNear - zFar), -1,
                   0, 0, 2.0 * zFar * zNear / (zNear - zFar), 0);
}

Matrix4 ReversedPerspective(double verticalFovRadians, double aspect, double zNear, double zFar)
{
    const double f = 1.0 / std::tan(verticalFovRadians / 2.0);
    // With near 1 and far 101, z = -1 gives -0.01 + 1.01 = 1, and z = -101 gives 0.
    return Matrix4(f / aspect, 0, 0, 0,
                   0, f, 0, 0,
                   0, 0, zNear / (zFar - zNear), -1,
                   0, 0, zNear * zFar / (zFar - zNear), 0);
}

} // namespace MarovaTest
