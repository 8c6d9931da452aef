// The projected grid's rows spreading toward the camera: the warp and its
// inverse, the fit to what each row may spread by, and the spread a grid
// takes over a level sea seen from low and from high up.
#include <Marova/Camera.h>

#include "water/FFTWaterModel.h"
#include "grid/GridRowWarp.h"
#include "grid/ProjectedGrid.h"
#include "support/InitializedEnvironment.h"
#include "support/ViewMatrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Marova;

namespace {

TEST(GridRowWarpTest, WarpAndUnwarpUndoEachOtherAndSpreadIsTheWarpsSlope)
{
    const GridRowWarp warp{0.2, 3.0};
    for (double g = -1.0; g <= 1.0; g += 0.05) {
        EXPECT_NEAR(warp.Unwarp(warp.Warp(g)), g, 1e-12) << g;
        EXPECT_LE(warp.Warp(g), g);
        const double y = warp.Warp(g);
        const double h = 1e-6;
        EXPECT_NEAR(warp.Spread(y), (warp.Warp(g + h) - warp.Warp(g - h)) / (2 * h), 1e-5) << g;
    }
    // Above the start nothing moves.
    EXPECT_EQ(warp.Warp(0.5), 0.5);
    EXPECT_EQ(warp.Spread(0.5), 1.0);
    EXPECT_EQ(GridRowWarp().Warp(-0.7), -0.7);
}

// Whatever the rows may spread by, the fitted rows never spread further, and
// they save rows where they may spread.
TEST(GridRowWarpTest, FittedRowsSpreadNoFurtherThanAllowed)
{
    struct Case {
        const char* name;
        std::function<double(double)> allowed;
        bool saves;
    };
    const Case cases[] = {
        {"nowhere", [](double) { return 1.0; }, false},
        {"everywhere twice", [](double) { return 2.0; }, true},
        {"rising below the middle", [](double y) { return std::clamp(1.0 - 2.0 * y, 1.0, 2.0); }, true},
        {"a step near the bottom", [](double y) { return y < -0.8 ? 2.0 : 1.0; }, true},
        {"a dip in a rise", [](double y) { return std::fabs(y + 0.5) < 0.05 ? 1.0 : std::max(1.0, 1.0 - y); }, true},
        {"below one", [](double) { return 0.5; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridRowWarp warp = FitGridRowWarp(-1.0, 0.6, c.allowed);
        for (double y = -1.0; y <= 0.6; y += 0.001)
            EXPECT_LE(warp.Spread(y), std::max(c.allowed(y), 1.0) * 1.02 + 1e-9) << y;
        // The grid rows the sea's rows take.
        EXPECT_EQ(warp.Unwarp(-1.0) > -1.0 + 0.01, c.saves);
        EXPECT_DOUBLE_EQ(warp.Unwarp(0.6), 0.6);
    }
    EXPECT_EQ(FitGridRowWarp(0.3, 0.3, [](double) { return 2.0; }).growth, 0.0);
}

// A grid of a vertex every two pixels across a 1280 x 720 view, 30 degrees
// high, over the water model's sea.
class GridOverSea : public testing::Test {
protected:
    GridOverSea() : environment_(FLAT_YUP), grid_(false)
    {
        grid_.Initialize(environment_.Get(), JONSWAP, 642, 16);
        grid_.SetWaterModel(new FFTWaterModel(environment_.Get(), JONSWAP, 0));
    }

    Camera* CameraAt(double height, double pitchDegrees)
    {
        const double pitch = pitchDegrees * 3.14159265358979 / 180.0;
        const Vector3 forward(0, std::sin(pitch), -std::cos(pitch));
        const Vector3 up(0, std::cos(pitch), std::sin(pitch));
        return environment_.SetDefaultCamera(MarovaTest::LookAlong(Vector3(0, height, 0), forward, up),
                                             MarovaTest::Perspective(30.0 * 3.14159265358979 / 180.0, 16.0 / 9.0,
                                                                     2.0, 100000.0));
    }

    // Where the middle of grid row g meets the sea, through the projector.
    Vector3 SeaUnderRow(const Matrix4& projector, const Camera* camera, double row)
    {
        const Vector4 screen = Vector4(0, row, 0, 1).MultiplyMatrix(projector);
        Matrix4 inverse;
        camera->GetModelviewMatrix().Multiply(camera->GetProjectionMatrix()).Inverse(inverse, 1e-12);
        const Vector4 far = Vector4(screen.x / screen.w, screen.y / screen.w, 1, 1).MultiplyMatrix(inverse);
        Vector3 direction = far.XYZ() / far.w - camera->GetPosition();
        direction.Normalize();
        Vector3 hit;
        EXPECT_TRUE(grid_.GetIntersection(camera->GetPosition(), direction, hit)) << row;
        return hit;
    }

    MarovaTest::InitializedEnvironment environment_;
    ProjectedGrid grid_;
};

// From low over the sea the rows near the camera fall a fraction of a texel
// apart: they spread, to no more than a texel and twice their spacing. From
// high up, or on a round world, they stay.
TEST_F(GridOverSea, RowsSpreadWhereTheyFallLessThanATexelApart)
{
    auto* water = static_cast<FFTWaterModel*>(grid_.GetWaterModel());
    float tileX = 0.0f, tileY = 0.0f;
    water->GetGridSize(tileX, tileY);
    const double texel = std::min(tileX, tileY) / water->GetDimensionX();
    ASSERT_GT(texel, 0.0);
    const double step = 2.0 / 641.0;
    struct View {
        double height, pitch;
        bool spreads;
    };
    for (const View& v : {View{30, -20, true}, View{175, -35, true}, View{4000, -30, false}}) {
        SCOPED_TRACE(testing::Message() << "height " << v.height << ", pitch " << v.pitch);
        Camera* camera = CameraAt(v.height, v.pitch);
        Matrix4 projector;
        ProjectedGrid::GridRows rows;
        grid_.ComputeProjectorMatrix(projector, camera, &rows);
        const GridRowWarp warp = grid_.ComputeRowWarp(projector, rows, camera);
        EXPECT_EQ(warp.Unwarp(rows.low) > rows.low + 0.05, v.spreads) << warp.Unwarp(rows.low);
        for (double g = warp.Unwarp(rows.low); g + step < warp.Unwarp(rows.high) - 0.05; g += 7 * step) {
            const double y = warp.Warp(g);
            const Vector3 here = SeaUnderRow(projector, camera, y);
            const double warped = (SeaUnderRow(projector, camera, warp.Warp(g + step)) - here).Length();
            const double own = (SeaUnderRow(projector, camera, y + step) - here).Length();
            EXPECT_LE(warped, std::max(own, texel) * 1.05) << y;
            EXPECT_LE(warped, 2.0 * own * 1.05) << y;
        }
    }

    MarovaTest::InitializedEnvironment round(SPHERICAL_ZUP);
    ProjectedGrid roundGrid(false);
    roundGrid.Initialize(round.Get(), JONSWAP, 642, 16);
    roundGrid.SetWaterModel(new FFTWaterModel(round.Get(), JONSWAP, 0));
    Camera* camera = round.SetDefaultCamera(
        MarovaTest::LookAlong(Vector3(6371009.0 + 30, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0)),
        MarovaTest::Perspective(0.5, 16.0 / 9.0, 2.0, 100000.0));
    Matrix4 projector;
    ProjectedGrid::GridRows rows;
    roundGrid.ComputeProjectorMatrix(projector, camera, &rows);
    EXPECT_EQ(roundGrid.ComputeRowWarp(projector, rows, camera).growth, 0.0);
}

} // namespace
