/*
 * Meets a ray from the eye with a level plane of the local frame, trying the downward normal first
 * and the upward one if the ray does not run against it.
 */
#include "SheetDistance.h"

#include "clouds/LocalFrame.h"

#include <Welkara/Matrix4.h>

namespace Welkara {

double SheetDistance(const Vector3& eye, const Vector3& towardPoint, double height, const Matrix3& basis,
                     const Matrix4& modelview, bool rightHanded, bool byScreenDepth)
{
    Vector3 direction = towardPoint - eye;
    if (direction.Length() > 0.0) direction.Normalize();

    // The plane seen from below, else from above.
    Vector3 normal = ToWorld(Vector3(0.0, -1.0, 0.0), basis);
    double offset = height;
    if (normal.Dot(direction) >= kParallelSortRay) {
        normal = ToWorld(Vector3(0.0, 1.0, 0.0), basis);
        offset = -height;
        if (normal.Dot(direction) >= kParallelSortRay) return kSheetNotHit;
    }
    // With the eye at local height 0, the plane at 100 and the ray straight up, this is -(0 + 100)
    // / -1 = 100.
    const double u = -(normal.Dot(eye) + offset) / normal.Dot(direction);
    if (u < 0.0) return kSheetNotHit;
    const Vector3 hit = eye + direction * u;
    if (byScreenDepth) {
        const double z = modelview.MultiplyVector3(hit).z;
        return rightHanded ? -z : z;
    }
    return (hit - eye).Length();
}

} // namespace Welkara
