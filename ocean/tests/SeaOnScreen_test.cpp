// The part of the view where a flat sea can show from above the waves: the
// rectangle holds every point of the view whose ray points below the
// horizontal, and no more than it must, however the camera is pitched and
// rolled, with depth either way round.
#include "grid/SeaOnScreen.h"
#include "support/ViewMatrices.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Marova;
using MarovaTest::LookAlong;
using MarovaTest::Perspective;
using MarovaTest::ReversedPerspective;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFov = 30.0 * kPi / 180.0;
constexpr double kAspect = 16.0 / 9.0;

struct View {
    const char* name;
    double pitchDegrees; // up from the horizontal
    double rollDegrees;
    bool reversedDepth;
};

// The camera's axes: looking north, pitched, then rolled about its forward.
void Axes(const View& view, Vector3& forward, Vector3& right, Vector3& up)
{
    const double pitch = view.pitchDegrees * kPi / 180.0, roll = view.rollDegrees * kPi / 180.0;
    forward = Vector3(0.0, std::sin(pitch), -std::cos(pitch));
    const Vector3 level(1.0, 0.0, 0.0);
    const Vector3 raised = level.Cross(forward);
    right = level * std::cos(roll) + raised * std::sin(roll);
    up = right.Cross(forward);
}

class SeaOnScreenTest : public testing::TestWithParam<View> {};

TEST_P(SeaOnScreenTest, RectangleHoldsEveryPointLookingDownAndNoMore)
{
    const View& view = GetParam();
    Vector3 forward, right, up;
    Axes(view, forward, right, up);
    const Matrix4 projection =
        view.reversedDepth ? ReversedPerspective(kFov, kAspect, 1.0, 1e5) : Perspective(kFov, kAspect, 1.0, 1e5);
    const Matrix4 viewProjection = LookAlong(Vector3(), forward, up).Multiply(projection);
    ScreenRect rect{9.0, 9.0, 9.0, 9.0};
    const bool found = RectBelowHorizon(viewProjection, Vector3(0.0, 1.0, 0.0), rect);

    // Each point's ray from the camera's own axes, not through the matrices.
    const double tanY = std::tan(kFov / 2.0), tanX = tanY * kAspect;
    constexpr int kSteps = 160;
    int below = 0;
    ScreenRect reached{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; j <= kSteps; ++j) {
            const double x = -1.0 + 2.0 * i / kSteps, y = -1.0 + 2.0 * j / kSteps;
            const Vector3 ray = forward + right * (x * tanX) + up * (y * tanY);
            if (ray.y > 0.0) continue;
            ++below;
            ASSERT_TRUE(found) << "(" << x << ", " << y << ") looks down";
            EXPECT_TRUE(x >= rect.left - 1e-9 && x <= rect.right + 1e-9 && y >= rect.bottom - 1e-9 &&
                        y <= rect.top + 1e-9)
                << "(" << x << ", " << y << ") looks down outside the rectangle";
            reached.left = std::min(reached.left, x);
            reached.right = std::max(reached.right, x);
            reached.bottom = std::min(reached.bottom, y);
            reached.top = std::max(reached.top, y);
        }
    }
    if (below == 0) {
        EXPECT_FALSE(found);
        return;
    }
    // No further than the points looking down (a step of the samples).
    const double step = 2.0 / kSteps;
    EXPECT_GT(rect.left, reached.left - step);
    EXPECT_LT(rect.right, reached.right + step);
    EXPECT_GT(rect.bottom, reached.bottom - step);
    EXPECT_LT(rect.top, reached.top + step);
}

INSTANTIATE_TEST_SUITE_P(Views, SeaOnScreenTest,
                         testing::Values(View{"Level", 0.0, 0.0, false}, View{"PitchedDown", -8.0, 0.0, false},
                                         View{"Rolled", -5.0, 30.0, false}, View{"RolledFar", 3.0, -70.0, false},
                                         View{"RolledReversedDepth", -5.0, 30.0, true},
                                         View{"StraightDown", -90.0, 0.0, false},
                                         View{"SkyOnly", 40.0, 0.0, false}),
                         [](const testing::TestParamInfo<View>& info) { return std::string(info.param.name); });

} // namespace
