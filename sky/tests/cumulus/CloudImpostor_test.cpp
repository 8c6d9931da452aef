// Framing a cloud's card: the pixels its box covers in the view.
#include "clouds/cumulus/CloudImpostor.h"

#include <Welkara/Camera.h>

#include <gtest/gtest.h>

namespace {

using Welkara::CloudImpostor;
using Welkara::Vector3;

TEST(CloudImpostorTest, ABoxWithACornerJustInFrontOfTheEyeGetsNoCard)
{
    Welkara::Camera camera(true);
    camera.LookAt(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    camera.SetPerspective(1.0, 100000.0, 1.5, 1.5, 0.0f, 1.0f, false);
    const Vector3 centre(0, 0, -1000);
    Vector3 box[8];
    for (int i = 0; i < 8; ++i)
        box[i] = centre + Vector3(i & 1 ? 10 : -10, i & 2 ? 10 : -10, i & 4 ? 10 : -10);
    CloudImpostor impostor(nullptr);
    ASSERT_TRUE(impostor.Frame(camera, centre, box, centre, 20.0, 640, 480)) << "a box well in view";

    // Every corner 2e-9 in front of the eye, a kilometre aside: some 1e14
    // pixels off the target, a count no int holds.
    for (Vector3& corner : box) corner = Vector3(1000, 0, -2e-9);
    EXPECT_FALSE(impostor.Frame(camera, centre, box, centre, 20.0, 640, 480));
    for (Vector3& corner : box) corner = Vector3(-1000, 0, -2e-9);
    EXPECT_FALSE(impostor.Frame(camera, centre, box, centre, 20.0, 640, 480));
}

} // namespace
