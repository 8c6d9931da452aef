/*
 * Works out from a camera placement where points should fall and compares that with the matrices a
 * renderer produced. AxesOf turns the placement into three unit axes, and Transform applies a 4 x
 * 4 matrix with the divide by w. The first two checks build on both, while the basis check needs
 * only the 3 x 3 corner and no camera.
 */
#include "support/GridDrawChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Marova::Vector3;

namespace MarovaTest {

namespace {

// (x, y, z, 1) times the matrix, divided by w.
Vector3 Transform(const std::vector<float>& m, double x, double y, double z, double* wOut = nullptr)
{
    const double p[4] = {x, y, z, 1.0};
    double out[4] = {};
    // The vector stands on the left, so elements 12 to 14 hold the translation: an identity matrix
    // with m[12] = 5 takes x = 1 to 6.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) out[column] += p[row] * m[static_cast<std::size_t>(row * 4 + column)];
    // The sign of w is lost in the division below, so a caller that must know which side of the
    // eye a point is on takes it here.
    if (wOut) *wOut = out[3];
    return Vector3(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

Vector3 Unit(Vector3 v)
{
    v.Normalize();
    return v;
}

// The camera's axes: along the view, to the right of the screen, up it.
struct Axes {
    Vector3 forward, right, up;
};

Axes AxesOf(const CameraPlacement& camera)
{
    Axes axes;
    axes.forward = Unit(camera.forward);
    // Forward (0, 0, -1) and up (0, 1, 0) give right (1, 0, 0). The placement's up may lean
    // towards forward but must not be parallel to it.
    axes.right = Unit(axes.forward.Cross(camera.up));
    // Rebuilt from two perpendicular unit vectors, so it needs no normalising.
    axes.up = axes.right.Cross(axes.forward);
    return axes;
}

} // namespace

void ExpectInverseViewProjection(const std::vector<float>& inverse, const CameraPlacement& camera,
                                 bool cameraRelative)
{
    // A fatal assertion leaves this function, so a matrix of the wrong size is never indexed.
    ASSERT_EQ(inverse.size(), 16u);
    const Axes axes = AxesOf(camera);
    const Vector3 eye = cameraRelative ? Vector3() : camera.eye;
    // Half the screen's extent at distance 1: a vertical angle of 90 degrees and an aspect of 2
    // give tanY = 1 and tanX = 2, so x = 0.5 leans the ray 1 to the right for each 1 forward.
    const double tanY = std::tan(camera.verticalFov / 2.0), tanX = tanY * camera.aspect;
    for (const double x : {0.0, 1.0, -1.0, 0.5}) {
        for (const double y : {0.0, 1.0, -1.0, -0.25}) {
            SCOPED_TRACE("screen " + std::to_string(x) + ", " + std::to_string(y));
            const Vector3 expected = Unit(axes.forward + axes.right * (x * tanX) + axes.up * (y * tanY));
            const Vector3 onNear = Transform(inverse, x, y, -1.0) - eye;
            const Vector3 deeper = Transform(inverse, x, y, 0.5) - eye;
            // Measured along forward, not as a length, because the near plane is flat and its
            // corners lie farther from the eye than zNear.
            EXPECT_NEAR(onNear.Dot(axes.forward), camera.zNear, 1e-3 * camera.zNear) << "depth -1 is the near plane";
            EXPECT_NEAR((Unit(onNear) - expected).Length(), 0.0, 1e-4);
            EXPECT_NEAR((Unit(deeper) - expected).Length(), 0.0, 1e-4) << "deeper along the same ray";
            EXPECT_GT(deeper.Length(), onNear.Length());
        }
    }
}

void ExpectProjectorCoversTheSea(const std::vector<float>& projector, const CameraPlacement& camera,
                                 const Vector3& worldUp)
{
    ASSERT_EQ(projector.size(), 16u);
    const Axes axes = AxesOf(camera);
    const double tanY = std::tan(camera.verticalFov / 2.0), tanX = tanY * camera.aspect;
    // Two points of a flat sea's horizon on the screen: level directions
    // either side of the view.
    const Vector3 up = Unit(worldUp);
    // Forward without its part along up. A view straight up or down leaves nothing to normalise,
    // so the placement must look partly sideways.
    const Vector3 level = Unit(axes.forward - up * axes.forward.Dot(up));
    const Vector3 side = Unit(level.Cross(up));
    auto onScreen = [&](const Vector3& d) {
        // The inverse of the ray formula above: sideways over forward, scaled so that the screen's
        // edge is 1. The direction must point ahead of the camera.
        return Vector3(d.Dot(axes.right) / d.Dot(axes.forward) / tanX, d.Dot(axes.up) / d.Dot(axes.forward) / tanY, 0);
    };
    const Vector3 left = onScreen(level - side * 0.2), right = onScreen(level + side * 0.2);
    // A camera without roll sees both points at the same height, which makes the slope 0; roll
    // tilts it.
    const double horizonSlope = (right.y - left.y) / (right.x - left.x);

    // The grid's corners on the screen, in order round the square.
    Vector3 corners[4];
    const double square[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        double w = 0.0;
        corners[i] = Transform(projector, square[i][0], square[i][1], 0.0, &w);
        // A corner behind the eye would still land somewhere on the screen after the divide, so
        // its position alone cannot show the mistake.
        EXPECT_GT(w, 0.0) << "corner " << i;
    }
    // Corners run round the square, so the far row is taken from 3 to 2 to go the same way as 0 to
    // 1.
    for (const int row : {0, 2}) {
        const Vector3& a = corners[row == 0 ? 0 : 3];
        const Vector3& b = corners[row == 0 ? 1 : 2];
        EXPECT_NEAR((b.y - a.y) / (b.x - a.x), horizonSlope, 1e-3) << "rows along the horizon";
    }
    // Every corner of the screen lies inside the grid's quadrilateral (on its
    // edge without a margin for waves).
    auto cross = [](const Vector3& a, const Vector3& b, double x, double y) {
        // Positive when (x, y) is left of the line from a to b: for a (-1, -1), b (1, -1) and the
        // point (0, 0) it is 2.
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    // The projected corners may run either way round; this sign makes the inside positive in both
    // cases.
    const double orientation = cross(corners[0], corners[1], corners[2].x, corners[2].y) > 0 ? 1.0 : -1.0;
    for (const double x : {-1.0, 1.0}) {
        for (const double y : {-1.0, 1.0}) {
            for (int i = 0; i < 4; ++i)
                EXPECT_GT(orientation * cross(corners[i], corners[(i + 1) % 4], x, y), -1e-5)
                    << "screen corner " << x << ", " << y << " outside grid edge " << i;
        }
    }
}

void ExpectBasisTurnsUpToTheLocalZ(const std::vector<float>& basis, const std::vector<float>& inverse,
                                   const Vector3& worldUp)
{
    ASSERT_EQ(basis.size(), 16u);
    ASSERT_EQ(inverse.size(), 16u);
    auto times = [](const Vector3& v, const std::vector<float>& m) {
        // Elements 12 to 14 are left out, so a translation in either matrix has no effect here.
        return Vector3(v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                       v.x * m[2] + v.y * m[6] + v.z * m[10]);
    };
    const Vector3 up = Unit(worldUp);
    EXPECT_NEAR((times(up, basis) - Vector3(0, 0, 1)).Length(), 0.0, 1e-6);
    // The three axes and one slanting vector, with tolerances that grow with the vector's length.
    for (const Vector3& v : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(0.3, -2, 5)}) {
        EXPECT_NEAR(times(v, basis).Length(), v.Length(), 1e-5 * v.Length());
        EXPECT_NEAR((times(times(v, basis), inverse) - v).Length(), 0.0, 1e-5 * v.Length());
    }
}

} // namespace MarovaTest
