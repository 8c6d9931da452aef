#pragma once
// The sort distance of a flat sheet at a height of the camera's local frame:
// where the ray from the eye toward another renderable meets the sheet's
// plane, as the screen depth of that point (positive in front of the
// camera) or its distance from the eye.
namespace Welkara {

class Matrix3;
class Matrix4;
class Vector3;

// Below this the ray counts as parallel to the plane.
constexpr double kParallelSortRay = -2.4e-7;
// The distance of a ray that never meets the plane.
constexpr double kSheetNotHit = 1000000.0;

double SheetDistance(const Vector3& eye, const Vector3& towardPoint, double height, const Matrix3& basis,
                     const Matrix4& modelview, bool rightHanded, bool byScreenDepth);

} // namespace Welkara
