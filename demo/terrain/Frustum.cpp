/*
 * Derives six planes from a clip matrix and tests spheres and boxes against them.
 * FrustumOpenGL::Update multiplies the current projection and modelview matrices and hands the
 * product to SetFromClipMatrix; the tests read the planes left there, so it must run again after
 * either matrix changes.
 */
#include "Frustum.h"

#include "gl/DemoGL.h"

#include <cmath>

namespace WelkaraDemo {

void Frustum::SetFromClipMatrix(const double clip[16])
{
    // Row i of the column-major clip matrix is (clip[i], clip[4 + i], ...).
    auto row = [&](int i, int k) { return clip[4 * k + i]; };
    // For example, p = 3 gives axis 1 and sign -1: row 3 minus row 1, the top plane.
    for (int p = 0; p < 6; ++p) {
        const int axis = p / 2;
        const double sign = p % 2 == 0 ? 1.0 : -1.0;
        double plane[4];
        for (int k = 0; k < 4; ++k)
            plane[k] = row(3, k) + sign * row(axis, k);
        // Unit normals make the tests' sums distances, comparable with a radius; a zero normal is
        // left undivided.
        const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        for (int k = 0; k < 4; ++k)
            planes[p][k] = static_cast<float>(length > 0.0 ? plane[k] / length : plane[k]);
    }
}

bool Frustum::IsSphereCulled(const float centre[3], float radius) const
{
    for (const float* plane : planes)
        if (plane[0] * centre[0] + plane[1] * centre[1] + plane[2] * centre[2] + plane[3] <= -radius)
            return true;
    return false;
}

bool Frustum::IsBoxCulled(const double lowest[3], const double highest[3]) const
{
    for (const float* plane : planes) {
        // The corner farthest along the plane's normal.
        double distance = plane[3];
        // With a normal of (0, -1, 0) and d = 3, a box from y = 5 to 9 uses 5 and gets -2: culled.
        for (int axis = 0; axis < 3; ++axis)
            distance += plane[axis] * (plane[axis] >= 0.0f ? highest[axis] : lowest[axis]);
        if (distance < -1.0)
            return true;
    }
    return false;
}

void FrustumOpenGL::Update()
{
    double projection[16], modelview[16], clip[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += projection[4 * k + row] * modelview[4 * column + k];
            clip[4 * column + row] = sum;
        }
    SetFromClipMatrix(clip);
}

} // namespace WelkaraDemo
