// The fly-through path: the look-ahead, the trailing eye and when it ends.
#include "scene/CameraPath.h"

#include <gtest/gtest.h>

namespace {

Welkara::Vector3 ViewPoint(const Welkara::Matrix4& view, const Welkara::Vector3& p)
{
    return view.MultiplyVector3(p);
}

TEST(CameraPath, OnePointEndsAtOnce)
{
    CameraPath path;
    path.AddPoint(Welkara::Vector3(10, 20, 30));
    Welkara::Matrix4 view;
    Welkara::Vector3 eye;
    EXPECT_TRUE(path.Evaluate(0.0, view, eye));
    EXPECT_DOUBLE_EQ(eye.x, 10.0);
    EXPECT_DOUBLE_EQ(eye.z, 30.0);
}

TEST(CameraPath, EyeTrailsTheLookAheadByOneSecondOfTravelAndLooksAtIt)
{
    // 6000 m east at 600 per second: ten seconds of path.
    CameraPath path;
    path.AddPoint(Welkara::Vector3(0, 100, 0));
    path.AddPoint(Welkara::Vector3(6000, 100, 0));
    path.SetSpeed(600);
    Welkara::Matrix4 view;
    Welkara::Vector3 eye;
    EXPECT_FALSE(path.Evaluate(2000.0, view, eye));
    // The look-ahead runs 1000 ms ahead: at x 1800; the eye 600 behind it.
    EXPECT_NEAR(eye.x, 1200.0, 1e-9);
    EXPECT_NEAR(eye.y, 100.0, 1e-9);
    const Welkara::Vector3 ahead = ViewPoint(view, Welkara::Vector3(1800, 100, 0));
    EXPECT_NEAR(ahead.x, 0.0, 1e-9);
    EXPECT_NEAR(ahead.y, 0.0, 1e-9);
    EXPECT_NEAR(ahead.z, -600.0, 1e-9); // straight ahead, up stays up
    const Welkara::Vector3 above = ViewPoint(view, Welkara::Vector3(1200, 200, 0));
    EXPECT_NEAR(above.y, 100.0, 1e-9);

    // The look-ahead reaches the end at 9000 ms; the path ends at 10000.
    EXPECT_FALSE(path.Evaluate(9500.0, view, eye));
    EXPECT_NEAR(eye.x, 5400.0, 1e-9);
    EXPECT_FALSE(path.Evaluate(9999.0, view, eye));
    EXPECT_TRUE(path.Evaluate(10000.0, view, eye));
}

TEST(CameraPath, LookAheadTurnsTheCornersOfThePolyline)
{
    CameraPath path;
    path.AddPoint(Welkara::Vector3(0, 0, 0));
    path.AddPoint(Welkara::Vector3(1000, 0, 0));
    path.AddPoint(Welkara::Vector3(1000, 0, -1000));
    path.SetSpeed(1000);
    Welkara::Matrix4 view;
    Welkara::Vector3 eye;
    // Look-ahead at 1500 ms: half-way along the second segment.
    EXPECT_FALSE(path.Evaluate(500.0, view, eye));
    const Welkara::Vector3 ahead = ViewPoint(view, Welkara::Vector3(1000, 0, -500));
    EXPECT_NEAR(ahead.x, 0.0, 1e-9);
    EXPECT_NEAR(ahead.z, -1000.0, 1e-9);
    EXPECT_TRUE(path.Evaluate(2000.0, view, eye));
}

} // namespace
