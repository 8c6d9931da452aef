/*
 * Checks the camera's matrices and everything derived from them against closed formulas,
 * hand-picked points and second cameras set up another way. The path is the same in most tests: a
 * view and a projection go in, and position, frustum planes, clip distances or the billboard
 * matrix are read back. Comparisons run through the two ExpectNear helpers and Inside. Each test
 * builds its own cameras; the only state they share is the global configuration, which the
 * billboard test changes and clears again.
 */
#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Welkara::Camera;
using Welkara::Frustum;
using Welkara::Matrix3;
using Welkara::Matrix4;
using Welkara::Vector3;

// Compares each component on its own with an absolute tolerance. The default of 1e-12 leaves room
// for rounding at the small magnitudes used here.
void ExpectNear(const Vector3& a, const Vector3& b, double tolerance = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectNear(const Matrix4& a, const Matrix4& b, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.elem[i][j], b.elem[i][j], tolerance) << i << "," << j;
}

// Plane normals point into the frustum, so a negative distance to one plane is enough to put the
// point outside. A point exactly on a plane counts as inside.
bool Inside(const Frustum& f, const Vector3& p)
{
    for (int i = 0; i < f.numPlanes; ++i)
        if (f.planes[i].PlaneDistance(p) < 0.0) return false;
    return true;
}

// Every camera looks from (0, 0, 5) at the origin; near 1, far 100, 90 degrees.
struct ViewCase {
    // Becomes the suffix of the test's name, so it has to be unique and made of characters gtest
    // accepts there.
    const char* name;
    bool rightHanded;
    // Depth values at the near and far plane; 1 and 0 reverse the depth direction.
    float depthNear, depthFar;
};

class CameraViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(CameraViewTest, PositionAndFrustum)
{
    const ViewCase& c = GetParam();
    Camera camera(c.rightHanded);
    camera.LookAt(Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(0, 1, 0));
    // The extents are left, right, top, bottom. A half width of 1 at distance 1 gives 45 degrees
    // to each side.
    camera.SetFrustum(-1, 1, 1, -1, 1, 100, c.depthNear, c.depthFar, false);
    ASSERT_TRUE(camera.HasModelview());
    ASSERT_TRUE(camera.HasProjection());
    ExpectNear(camera.GetPosition(), Vector3(0, 0, 5));

    const Frustum& world = camera.GetFrustum();
    EXPECT_EQ(world.numPlanes, 6);
    EXPECT_TRUE(Inside(world, Vector3(0, 0, 0)));
    // This point is 15 in front of the eye, where the view reaches 15 to each side, so 2 is well
    // within it.
    EXPECT_TRUE(Inside(world, Vector3(2, -2, -10)));
    EXPECT_FALSE(Inside(world, Vector3(0, 0, 6)));      // behind the eye
    // The origin's plane is 5 in front of the eye, so the view ends at x = 5 there and 10 is
    // outside.
    EXPECT_FALSE(Inside(world, Vector3(10, 0, 0)));     // right of a 90-degree view
    EXPECT_FALSE(Inside(world, Vector3(-10, 0, 0)));
    EXPECT_FALSE(Inside(world, Vector3(0, 10, 0)));
    EXPECT_FALSE(Inside(world, Vector3(0, -10, 0)));
    // Unit normals are what make PlaneDistance a true distance and not a scaled one.
    for (const auto& plane : world.planes) EXPECT_NEAR(plane.XYZ().Length(), 1.0, 1e-12);

    // Side planes sit where the projection puts them in the view.
    const Frustum eye = camera.GetProjectionFrustum();
    // View space looks down -z when right-handed and down +z when left-handed, so the points below
    // have to follow.
    const double forward = c.rightHanded ? -1.0 : 1.0;
    // At 45 degrees, a point 3 to the left and 3 ahead lies exactly on the left plane.
    EXPECT_NEAR(eye.planes[Frustum::kLeft].PlaneDistance(Vector3(-3, 0, 3 * forward)), 0.0, 1e-12);
    EXPECT_NEAR(eye.planes[Frustum::kTop].PlaneDistance(Vector3(0, 3, 3 * forward)), 0.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Handedness, CameraViewTest,
                         ::testing::Values(ViewCase{"RightHanded", true, 0.0f, 1.0f},
                                           ViewCase{"RightHandedReversedDepth", true, 1.0f, 0.0f},
                                           ViewCase{"LeftHanded", false, 0.0f, 1.0f}),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return info.param.name; });

TEST(Camera, FrustumProjectionTerms)
{
    Camera camera(true);
    camera.SetFrustum(-1, 1, 1, -1, 1, 100, 0.0f, 1.0f, false);
    // The depth terms for clip depth from -1 to 1: -(far + near) / (far - near) and -2 * far *
    // near / (far - near), with near 1 and far 100.
    EXPECT_DOUBLE_EQ(camera.GetProjection().elem[2][2], -101.0 / 99.0);
    EXPECT_DOUBLE_EQ(camera.GetProjection().elem[2][3], -200.0 / 99.0);
    // This term makes w equal to -z, which is positive in front of a right-handed camera. The
    // left-handed one below has +1 for the same reason.
    EXPECT_EQ(camera.GetProjection().elem[3][2], -1.0);
    double zNear = 0, zFar = 0;
    camera.GetNearFarClip(zNear, zFar);
    // Both distances follow from the two depth terms a and b: b / (a - 1) = (-200/99) / (-200/99)
    // = 1 and b / (a + 1) = (-200/99) / (-2/99) = 100.
    EXPECT_NEAR(zNear, 1.0, 1e-12);
    EXPECT_NEAR(zFar, 100.0, 1e-12);

    camera.SetFrustum(-1, 1, 1, -1, 1, 100, 1.0f, 0.0f, false);
    EXPECT_DOUBLE_EQ(camera.GetProjection().elem[2][2], 1.0 / (1.0 - 100.0));
    EXPECT_DOUBLE_EQ(camera.GetProjection().elem[2][3], 100.0 / 99.0);

    Camera left(false);
    left.SetFrustum(-1, 1, 1, -1, 1, 100, 0.0f, 1.0f, true);
    // With the last argument true, clip depth runs from 0 to 1: the terms become far / (far -
    // near) and -far * near / (far - near).
    EXPECT_DOUBLE_EQ(left.GetProjection().elem[2][2], 100.0 / 99.0);
    EXPECT_DOUBLE_EQ(left.GetProjection().elem[2][3], -100.0 / 99.0);
    EXPECT_EQ(left.GetProjection().elem[3][2], 1.0);
}

// Uses a view with both rotation and translation, since with either one missing a wrong transpose
// or sign could go unnoticed.
TEST(Camera, PositionIsMinusRotationTransposeTimesTranslation)
{
    Matrix4 view(Matrix3::FromRy(0.8).Multiply(Matrix3::FromRx(0.3)));
    view.elem[0][3] = 1.0;
    view.elem[1][3] = -2.0;
    view.elem[2][3] = 3.0;
    Camera camera(true);
    camera.SetModelview(view);
    // The eye maps to the view-space origin.
    ExpectNear(view.MultiplyVector3(camera.GetPosition()), Vector3(0, 0, 0));

    const Vector3 eye(4, 5, -6);
    camera.LookAt(eye, Vector3(1, 0, 2), Vector3(0, 1, 0));
    ExpectNear(camera.GetPosition(), eye, 1e-12);
    Camera left(false);
    left.LookAt(eye, Vector3(1, 0, 2), Vector3(0, 1, 0));
    ExpectNear(left.GetPosition(), eye, 1e-12);
    // Left-handed views look down +z, right-handed ones down -z.
    EXPECT_GT(left.GetModelview().MultiplyVector3(Vector3(1, 0, 2)).z, 0.0);
    EXPECT_LT(camera.GetModelview().MultiplyVector3(Vector3(1, 0, 2)).z, 0.0);
}

TEST(Camera, NearFarKeepsTheAngularExtents)
{
    for (bool rightHanded : {true, false}) {
        Camera camera(rightHanded);
        camera.SetPerspective(1.0, 100.0, 1.2, 0.8, 0.0f, 1.0f, false);
        Matrix4 computed;
        // Called while the camera still has its old 1 to 100 range, so this result and that of
        // SetNearFar start from the same projection.
        camera.ComputeProjectionForNearFar(computed, 2.0, 50.0, 0.0f, 1.0f, false);
        camera.SetNearFar(2.0, 50.0, false, 0.0f, 1.0f, false);
        Camera expected(rightHanded);
        expected.SetPerspective(2.0, 50.0, 1.2, 0.8, 0.0f, 1.0f, false);
        ExpectNear(camera.GetProjection(), expected.GetProjection(), 1e-12);
        ExpectNear(computed, expected.GetProjection(), 1e-12);
    }

    // An off-centre frustum keeps its skew unless made symmetric.
    Camera skewed(true);
    skewed.SetFrustum(-1, 3, 1, -1, 1, 100, 0.0f, 1.0f, false);
    // Moving the near plane from 1 to 2 doubles the extents there to keep the same angles: -1..3
    // becomes -2..6 and -1..1 becomes -2..2.
    skewed.SetNearFar(2, 100, false, 0.0f, 1.0f, false);
    Camera expected(true);
    expected.SetFrustum(-2, 6, 2, -2, 2, 100, 0.0f, 1.0f, false);
    ExpectNear(skewed.GetProjection(), expected.GetProjection(), 1e-12);
    // Making it symmetric keeps the width of 8 and centres it, so -2..6 becomes -4..4.
    skewed.SetNearFar(2, 100, true, 0.0f, 1.0f, false);
    expected.SetFrustum(-4, 4, 2, -2, 2, 100, 0.0f, 1.0f, false);
    ExpectNear(skewed.GetProjection(), expected.GetProjection(), 1e-12);
}

TEST(Camera, NewCameraState)
{
    Camera camera(true);
    int x = 0, y = 0, w = 0, h = 0;
    // Without a viewport the two getters differ: this one overwrites its arguments with -1, while
    // GetViewportRect leaves the rectangle as it was.
    EXPECT_FALSE(camera.GetViewport(x, y, w, h));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    Welkara::ViewportRect rect{1, 2, 3, 4};
    EXPECT_FALSE(camera.GetViewportRect(rect));
    EXPECT_EQ(rect.width, 3);
    camera.SetViewport(0, 0, 640, 480);
    EXPECT_TRUE(camera.GetViewportRect(rect));
    EXPECT_EQ(rect.width, 640);
    EXPECT_EQ(rect.height, 480);

    // An identity projection equals the current one: nothing is set.
    camera.SetProjection(Matrix4());
    EXPECT_FALSE(camera.HasProjection());
    EXPECT_EQ(camera.GetVerticalFOV(), 0.0);
    double zNear = 0, zFar = 0;
    camera.GetNearFarClip(zNear, zFar);
    // A negative near distance is how the missing projection shows, since GetNearFarClip's result
    // isn't checked here.
    EXPECT_LT(zNear, 0.0);

    float dn = 5, df = 5;
    EXPECT_FALSE(camera.GetDepthRange(dn, df));
    EXPECT_EQ(dn, 5.0f);
}

TEST(Camera, VerticalFieldOfViewFloorsTheScale)
{
    Camera camera(true);
    Matrix4 p;
    // Makes the matrix differ from the identity, so it is accepted, and gives a vertical scale of
    // 0, which would otherwise be divided by.
    p.elem[1][1] = 0.0;
    camera.SetProjection(p);
    // The scale is held at 0.01, so the angle is 2 * atan(1 / 0.01), about 3.12 radians, just
    // short of a half turn.
    EXPECT_DOUBLE_EQ(camera.GetVerticalFOV(), 2.0 * std::atan(100.0));
    camera.SetPerspective(1, 100, 1.0, 1.0, 0.0f, 1.0f, false);
    EXPECT_NEAR(camera.GetVerticalFOV(), 1.0, 1e-12);
}

TEST(Camera, BasisFollowsUpAndRightVectors)
{
    Camera right(true);
    Camera left(false);
    EXPECT_TRUE(right.GetBasis3x3().IsEqual(Matrix3()));
    const Matrix3& lb = left.GetBasis3x3();
    // The left-handed default basis differs from the identity in its third row, where z is
    // flipped.
    EXPECT_EQ(Vector3(lb.elem[2][0], lb.elem[2][1], lb.elem[2][2]), Vector3(0, 0, -1));

    // Geocentric frame with z up: local y (up) becomes world z.
    right.SetUpVector(Vector3(0, 0, 1));
    // Vectors multiply from the left, so local y picks out row 1 of the basis, which is the up
    // vector.
    ExpectNear(Vector3(0, 1, 0) * right.GetBasis3x3(), Vector3(0, 0, 1));
    ExpectNear(Vector3(0, 0, 1) * right.GetInverseBasis3x3(), Vector3(0, 1, 0));
    right.LookAt(Vector3(3, 4, 7), Vector3(0, 0, 0), Vector3(0, 0, 1));
    // Altitude is the part of the position along up, here z = 7, not the distance from the origin,
    // about 8.6.
    EXPECT_NEAR(right.GetAltitude(), 7.0, 1e-12);
}

TEST(Camera, BillboardMatrixIsMarkedOutOfDateOnlyByChanges)
{
    Camera camera(true);
    // Building the matrix clears the mark, so that the setters after it can be seen to set it or
    // not.
    camera.GetBillboardMatrix();
    EXPECT_FALSE(camera.IsBillboardMatrixOutOfDate());
    // The same up vector a new camera has, so nothing changes and the matrix stays valid.
    camera.SetUpVector(Vector3(0, 1, 0));
    EXPECT_FALSE(camera.IsBillboardMatrixOutOfDate());
    camera.SetRightVector(Vector3(1, 0, 0));
    EXPECT_FALSE(camera.IsBillboardMatrixOutOfDate());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    camera.SetUpVector(Vector3(nan, 1, 0));
    EXPECT_TRUE(camera.IsBillboardMatrixOutOfDate());
    // Clears the mark once more; otherwise the second NaN check would pass on the mark left by the
    // first.
    camera.GetBillboardMatrix();
    camera.SetUpVector(Vector3(nan, 1, 0));   // NaN never compares equal
    EXPECT_TRUE(camera.IsBillboardMatrixOutOfDate());
}

TEST(Camera, BillboardsFaceTheViewer)
{
    for (const char* useNdc : {"yes", "no"}) {
        // Tries both settings, which must lead to the same matrix. It is set before the camera is
        // made, so the camera can't have picked up the previous value.
        Welkara::Configuration::Set("billboard-use-ndc", useNdc);
        Camera camera(true);
        camera.SetPerspective(1, 100, 1.0, 1.0, 0.0f, 1.0f, false);
        camera.SetModelview(Matrix4(Matrix3::FromRy(0.6)));
        // The rotation part is the transpose of the view's, which for a pure rotation is its
        // inverse: it turns the quad back against the view.
        const Matrix4& b = camera.GetBillboardMatrix();
        const Matrix4& view = camera.GetModelview();
        // Column 2 points back at the viewer (row 2 of the view); columns 0
        // and 1 follow the view's right and up for a level camera.
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(b.elem[row][col], view.elem[col][row], 1e-9) << useNdc << " " << row << "," << col;
        EXPECT_EQ(b.GetRow(3), Welkara::Vector4(0, 0, 0, 1));
    }
    // The configuration outlives this test, so the setting is dropped before others run.
    Welkara::Configuration::Clear();
}

// The second constructor argument decides whether view and projection are copied, the third
// whether the copy updates its frustum. Handedness and up vector come along in each case, the
// viewport in none.
TEST(Camera, CopyStartsWithAnEmptyFrustum)
{
    Camera original(false);
    original.SetUpVector(Vector3(0, 0, 1));
    original.LookAt(Vector3(0, 0, 5), Vector3(1, 0, 0), Vector3(0, 0, 1));
    original.SetPerspective(1, 100, 1.0, 1.0, 0.0f, 1.0f, false);
    original.SetViewport(0, 0, 8, 8);

    for (bool copyMatrices : {false, true}) {
        Camera copy(original, copyMatrices, true);
        EXPECT_FALSE(copy.IsRightHanded());
        EXPECT_EQ(copy.GetUpVector(), Vector3(0, 0, 1));
        EXPECT_FALSE(copy.HasViewport());
        EXPECT_EQ(copy.HasModelview(), copyMatrices);
        EXPECT_EQ(copy.HasProjection(), copyMatrices);
        for (const auto& plane : copy.GetFrustum().planes) EXPECT_EQ(plane, Welkara::Vector4());
        EXPECT_EQ(copy.GetFrustum().numPlanes, 6);

        // Even a modelview equal to the copied one must fill the frustum, or a copy would keep its
        // zero planes.
        copy.SetModelview(original.GetModelview());
        EXPECT_NE(copy.GetFrustum().planes[Frustum::kNear], Welkara::Vector4());
        // Without the projection the planes are computed too, but they can match the original's
        // only when both matrices were copied.
        if (copyMatrices) {
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(copy.GetFrustum().planes[i], original.GetFrustum().planes[i]);
        }
    }

    // With updating turned off the planes stay zero after SetModelview, while the position is
    // still correct.
    Camera frozen(original, true, false);
    frozen.SetModelview(original.GetModelview());
    EXPECT_EQ(frozen.GetFrustum().planes[Frustum::kNear], Welkara::Vector4());
    ExpectNear(frozen.GetPosition(), Vector3(0, 0, 5));
}

} // namespace
