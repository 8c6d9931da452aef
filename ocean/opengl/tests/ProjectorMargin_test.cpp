// The projected grid's margin for the waves comes from the sea it draws: at
// the highest sea states, with the demo's choppiness, the water must still
// reach every edge of the screen below the horizon, from low and high
// cameras, while a moderate sea leaves a margin of its own size.
#include "support/OceanScene.h"

#include <Marova/Configuration.h>
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>

#include "grid/ProjectedGrid.h"
#include "water/WaterModel.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

constexpr double kPi = 3.14159265358979;

struct View {
    double altitude; // metres
    double pitch;    // degrees, negative looking down
    double fov;      // vertical, degrees
};

struct Sea {
    WaterModelType type;
    double beaufort;
    float choppiness;
};

struct Case {
    View view;
    Sea sea;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.view.altitude << " m, pitch " << c.view.pitch << ", fov " << c.view.fov << "; type " << c.sea.type
        << ", Beaufort " << c.sea.beaufort << ", choppiness " << c.sea.choppiness;
}

// A flat Y-up world, the camera over the origin looking along -Z, pitched;
// the demo's clip planes. Returns the horizon's row from the bottom edge.
double PlaceCamera(Environment& environment, const View& view)
{
    const double p = view.pitch * kPi / 180.0;
    const Vector3 eye(0.0, view.altitude, 0.0);
    const Vector3 right(1.0, 0.0, 0.0), up(0.0, std::cos(p), std::sin(p)), back(0.0, -std::sin(p), std::cos(p));
    const Matrix4 modelview(right.x, up.x, back.x, 0, right.y, up.y, back.y, 0, right.z, up.z, back.z, 0,
                            -right.Dot(eye), -up.Dot(eye), -back.Dot(eye), 1);
    const double zNear = 2.0, zFar = 100000.0;
    const double f = 1.0 / std::tan(0.5 * view.fov * kPi / 180.0);
    const double w = OceanScene::kWidth, h = OceanScene::kHeight;
    const Matrix4 projection(f * h / w, 0, 0, 0, 0, f, 0, 0, 0, 0, (zFar + zNear) / (zNear - zFar), -1, 0, 0,
                             2.0 * zFar * zNear / (zNear - zFar), 0);
    environment.SetCameraMatrix(&modelview.elem[0][0]);
    environment.SetProjectionMatrix(&projection.elem[0][0]);
    return (1.0 - f * std::tan(p)) * 0.5 * h;
}

bool IsBackground(const std::vector<std::uint8_t>& rgba, int x, int y)
{
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * OceanScene::kWidth + x) * 4];
    return p[0] == OceanScene::kBackground[0] && p[1] == OceanScene::kBackground[1] &&
           p[2] == OceanScene::kBackground[2];
}

class ProjectorMarginTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        ASSERT_TRUE(scene_.InitializeEnvironment());
    }
    OceanScene scene_;
};

// The bottom row and both side columns, up to three quarters of the way to
// the horizon, hold no background pixel at three instants.
TEST_P(ProjectorMarginTest, WaterReachesTheScreenEdgesAtTheHighestSeas)
{
    const Case c = GetParam();
    // A tile large enough for a storm's waves (their peak wavelength is
    // about 1 km at Beaufort 12).
    Configuration::Set("fft-grid-size-x", "4096");
    Configuration::Set("fft-grid-size-y", "4096");
    Environment& environment = *scene_.GetEnvironment();
    environment.SimulateSeaState(c.sea.beaufort, 0.3, false);
    const double horizon = PlaceCamera(environment, c.view);
    Ocean* ocean = Ocean::Create(&environment, c.sea.type, false, false, 0);
    ASSERT_NE(ocean, nullptr);
    ocean->SetChoppiness(c.sea.choppiness);

    const int top = static_cast<int>(0.75 * std::min(horizon, double(OceanScene::kHeight)));
    ASSERT_GT(top, 4);
    for (double time : {1.0, 23.7, 61.3}) {
        glClearColor(OceanScene::kBackground[0] / 255.0f, OceanScene::kBackground[1] / 255.0f,
                     OceanScene::kBackground[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ocean->Draw(time, true, true, false, nullptr, nullptr);
        const std::vector<std::uint8_t> pixels = scene_.Pixels();
        for (int x = 0; x < OceanScene::kWidth; ++x)
            ASSERT_FALSE(IsBackground(pixels, x, 0)) << "bottom row, x " << x << ", time " << time;
        for (int y = 0; y < top; ++y) {
            ASSERT_FALSE(IsBackground(pixels, 0, y)) << "left column, y " << y << ", time " << time;
            ASSERT_FALSE(IsBackground(pixels, OceanScene::kWidth - 1, y))
                << "right column, y " << y << ", time " << time;
        }
    }
    const double margin = ocean->GetProjectedGrid()->GetDisplacementMargin();
    EXPECT_DOUBLE_EQ(margin, ocean->GetWaterModel()->GetDisplacementBound());
    EXPECT_GT(margin, 0.0);
    delete ocean;
}

INSTANTIATE_TEST_SUITE_P(
    StormsAndViews, ProjectorMarginTest,
    // Low views with the horizon near the middle leave the grid little other
    // slack than the margin (all but the 50 m one show gaps without it); the
    // demo's view and a steep one for the rest. Lower still, the highest
    // crests reach the camera's height and no screen-space grid covers them.
    testing::Values(Case{{40.0, 0.0, 60.0}, {JONSWAP, 12, 1.3f}},
                    Case{{20.0, 0.0, 60.0}, {JONSWAP, 8, 1.3f}},
                    Case{{20.0, -2.0, 60.0}, {PIERSON_MOSKOWITZ, 10, 0.2f}},
                    Case{{50.0, -3.0, 45.0}, {JONSWAP, 7, 1.3f}},
                    Case{{30.0, -10.0, 60.0}, {PIERSON_MOSKOWITZ, 12, 0.2f}},
                    Case{{200.0, -7.0, 30.0}, {PIERSON_MOSKOWITZ, 12, 1.3f}}, // the demo's view
                    Case{{600.0, -40.0, 45.0}, {PIERSON_MOSKOWITZ, 12, 1.3f}}));

// A moderate sea gets a margin of its own waves' size, no longer four times
// the Beaufort table's height; without a water model the table still serves.
TEST(ProjectorMargin, FollowsTheSeaNotTheBeaufortTable)
{
    OceanScene scene;
    if (!scene.CreateContext()) GTEST_SKIP() << scene.Error();
    ASSERT_TRUE(scene.InitializeEnvironment());
    Environment& environment = *scene.GetEnvironment();
    environment.SimulateSeaState(5, 0.3, false); // JONSWAP over the default fetch: Hs about 1 m
    ASSERT_TRUE(scene.CreateOcean());
    Ocean* ocean = scene.GetOcean();
    scene.DrawFrame(1.0);

    ProjectedGrid* grid = ocean->GetProjectedGrid();
    const double margin = grid->GetDisplacementMargin();
    const double table = environment.GetMaximumWaveHeight() * 4.0;
    EXPECT_GT(margin, 0.0);
    EXPECT_LT(margin, 0.5 * table) << "margin " << margin << " m against the table's " << table << " m";

    // The grid without its water model falls back to the table.
    WaterModel* model = grid->GetWaterModel();
    grid->SetWaterModel(nullptr);
    EXPECT_DOUBLE_EQ(grid->GetDisplacementMargin(), table);
    grid->SetWaterModel(model);
}

} // namespace
