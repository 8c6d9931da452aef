// The billboard-matrix and eye-position sources of a draw, against cameras
// whose matrices are known.
#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/ViewPositionSource.h>

#include <gtest/gtest.h>

namespace {

using Welkara::Matrix4;
using Welkara::Vector3;

class DrawSourcesTest : public ::testing::Test {
protected:
    DrawSourcesTest()
    {
        // Settings are shared by the whole process, so those left by an earlier test go first;
        // camera_, a member, is already constructed by then.
        Welkara::Configuration::Clear();
        camera_.LookAt(Vector3(10, 20, 30), Vector3(10, 20, 0), Vector3(0, 1, 0));
    }

    Welkara::Camera camera_{true};
};

// Sixteen different values, so that a transposed or partly copied matrix does not compare equal.
const Matrix4 kGiven(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

TEST_F(DrawSourcesTest, MatrixFromACameraIsItsBillboardMatrixUntilOneIsSet)
{
    Welkara::BillboardMatrixSource source(&camera_);
    const Matrix4 billboard = camera_.GetBillboardMatrix();
    EXPECT_TRUE(source.Get().IsEqual(billboard));
    // Without this, a source that ignored the camera and returned a default matrix could pass the
    // check above.
    EXPECT_FALSE(billboard.IsEqual(Matrix4())); // the camera looks along -z from off the origin

    source.Set(kGiven);
    EXPECT_TRUE(source.Get().IsEqual(kGiven));
}

TEST_F(DrawSourcesTest, GivenMatrixWinsAndSetReplacesIt)
{
    Welkara::BillboardMatrixSource source(kGiven);
    EXPECT_TRUE(source.Get().IsEqual(kGiven));
    // A default matrix counts as given too: the source must not take it for "none set" and keep
    // kGiven.
    source.Set(Matrix4());
    EXPECT_TRUE(source.Get().IsEqual(Matrix4()));
}

TEST_F(DrawSourcesTest, PositionComesFromTheCameraOrIsGiven)
{
    Vector3 out;
    const Welkara::ViewPositionSource fromCamera(&camera_);
    // Compares pointers: Get hands back the address it was passed, having filled it.
    EXPECT_EQ(fromCamera.Get(&out), &out);
    EXPECT_NEAR(out.x, 10.0, 1e-9);
    EXPECT_NEAR(out.y, 20.0, 1e-9);
    EXPECT_NEAR(out.z, 30.0, 1e-9);

    const Welkara::ViewPositionSource given(Vector3(-1, -2, -3));
    given.Get(&out);
    // Exact here, where the camera's position above is allowed 1e-9 for rounding.
    EXPECT_EQ(out.x, -1.0);
    EXPECT_EQ(out.y, -2.0);
    EXPECT_EQ(out.z, -3.0);
}

// The source keeps the camera's position as it was when the draw began.
TEST_F(DrawSourcesTest, PositionFromACameraIsTakenAtConstruction)
{
    const Welkara::ViewPositionSource source(&camera_);
    // The eye's z goes from 30 to 0, so a source reading the camera at Get would give 0 below.
    camera_.LookAt(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    Vector3 out;
    source.Get(&out);
    EXPECT_NEAR(out.z, 30.0, 1e-9);
}

} // namespace
