// The values every renderer's grid programs take, filled once in core: which
// of the list's groups are written, and where the renderers' programs differ.
#include <Marova/BreakingWavesParameters.h>
#include <Marova/Camera.h>

#include "grid/GridConstants.h"
#include "grid/GridFrame.h"
#include "grid/ProjectedGrid.h"
#include "support/InitializedEnvironment.h"
#include "support/ViewMatrices.h"

#include <gtest/gtest.h>

using namespace Marova;
using MarovaTest::InitializedEnvironment;

namespace {

constexpr GridConventions kShapesPole{false, 0.01, 0.0};
constexpr GridConventions kAxisPole{false, 0.01, 0.0, true};

// A grid over a world of the given shape, seen from 100 units above the sea
// at the given foot, looking along the local north and down.
struct World {
    explicit World(CoordinateSystem coordinates, const Vector3& foot) : environment(coordinates), grid(false)
    {
        grid.Initialize(environment.Get(), PHILLIPS, 16, 16);
        Vector3 up, east, north;
        environment->GetLocalBasis(foot, up, east, north);
        camera = environment.SetDefaultCamera(MarovaTest::LookAlong(foot + up * 100.0, north - up, up),
                                              MarovaTest::Perspective(1.0, 1.0, 1.0, 10000.0));
    }

    InitializedEnvironment environment;
    ProjectedGrid grid;
    Camera* camera = nullptr;
};

} // namespace

TEST(GridConstants, TheGridProgramsPoleIsTheWorldsAxisOnlyWhereItsRendererTakesIt)
{
    // Over the pole, where the pole the grid finds at the camera leaves the
    // world's axis.
    World world(SPHERICAL_ZUP, Vector3(0.0, 0.0, 6371009.0));
    const Vector3 shapes = ComputeGridWorldShape(world.grid, *world.camera, kShapesPole, false, true).northPole;
    const Vector3 axis = world.grid.GetPolarAxis();
    ASSERT_GT((shapes - axis).Length(), 1e-3);

    struct Case {
        const GridConventions* conventions;
        bool patch;
        Vector3 pole;
    };
    const Case cases[] = {
        {&kShapesPole, false, shapes}, {&kShapesPole, true, shapes}, {&kAxisPole, false, axis},
        {&kAxisPole, true, shapes},
    };
    const GridFrame frame = ComputeGridFrame(world.grid, world.camera, false);
    for (const Case& c : cases) {
        const GridConstants constants =
            ComputeGridConstants(world.grid, *world.camera, frame, *c.conventions, c.patch, true, nullptr, false);
        EXPECT_TRUE(constants.Writes(GridParameterGroup::Round));
        EXPECT_LT((constants.northPole - c.pole).Length(), 1e-9) << c.conventions->gridPoleIsWorldAxis << c.patch;
    }
}

TEST(GridConstants, TheModelMatrixGoesToThePatchAndTheBreakersOnlyWhenDrawn)
{
    World world(FLAT_ZUP, Vector3());
    BreakingWavesParameters breakers;
    breakers.amplitude = 2.0f;
    breakers.direction = Vector3(0.0, 1.0, 0.0);
    breakers.ComputeDerivedValues();
    world.environment->SetBreakingWavesParameters(breakers);
    const Matrix4 model(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1);

    const GridFrame frame = ComputeGridFrame(world.grid, world.camera, false);
    const GridConstants grid =
        ComputeGridConstants(world.grid, *world.camera, frame, kShapesPole, false, true, &model, false);
    EXPECT_TRUE(grid.Writes(GridParameterGroup::Always));
    EXPECT_FALSE(grid.Writes(GridParameterGroup::Model));
    EXPECT_FALSE(grid.Writes(GridParameterGroup::Round));
    EXPECT_FALSE(grid.Writes(GridParameterGroup::Breakers));

    const GridConstants patch =
        ComputeGridConstants(world.grid, *world.camera, frame, kShapesPole, true, true, &model, true);
    EXPECT_TRUE(patch.Writes(GridParameterGroup::Model));
    EXPECT_TRUE(patch.modelMatrix == model);
    ASSERT_TRUE(patch.Writes(GridParameterGroup::Breakers));
    const BreakingWavesParameters& set = world.environment->GetBreakingWavesParameters();
    EXPECT_DOUBLE_EQ(patch.breakers.amplitude, set.amplitude);
    EXPECT_DOUBLE_EQ(patch.breakers.kexp, set.kexp);
    EXPECT_DOUBLE_EQ(patch.breakers.phaseConstant, set.phaseConstant);
    // Without a water model the breakers travel as set.
    EXPECT_LT((patch.breakers.direction - set.direction).Length(), 1e-12);
}
