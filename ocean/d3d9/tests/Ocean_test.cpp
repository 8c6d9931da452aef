// The ocean on the headless Direct3D 9 device: every part built for
// DIRECTX9, a frame drawn with the grid effect's values in force, and the
// device state left as the host had it, row by row.
#include "support/DX9OceanScene.h"

#include "grid/ProjectedGrid.h"

using namespace Marova;
using MarovaTest::EffectOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using DX9OceanTest = MarovaTest::DX9OceanScene;

TEST_F(DX9OceanTest, BuildsEveryPartAndDrawsTheGridWithItsValues)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean()) << messages->DebugText();
    EXPECT_NE(ocean->GetWakeManager(), nullptr);
    EXPECT_NE(ocean->GetSprayManager(), nullptr);
    EXPECT_NE(ocean->GetDecalManager(), nullptr);
    EXPECT_NE(ocean->GetGodRays(), nullptr);
    ID3DXEffect* grid = EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr));
    ASSERT_NE(grid, nullptr);

    DrawFrame(1.0);
    const std::vector<D3D9Test::DrawCall> draws = DrawsWith(grid);
    ASSERT_EQ(draws.size(), 2u) << messages->DebugText();  // two bands
    const D3D9Test::EffectValues& values = *draws[0].effect;
    EXPECT_THAT(values.Values("zNearFar"), ElementsAre(-1.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_FALSE(values.Bool("underwater"));
    EXPECT_FALSE(values.Bool("depthOnly"));
    EXPECT_FLOAT_EQ(values.Float("fogDensity"), static_cast<float>(3.912 / environment->GetAboveWaterVisibility()));
    EXPECT_THAT(values.Values("plane"), ElementsAre(0.0f, 1.0f, 0.0f, -0.0f));
    EXPECT_THAT(values.Values("cameraPos"), ElementsAre(0.0f, 20.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(values.Float("gridSize"), 128.0f);
    EXPECT_NE(values.Texture("displacementMap"), nullptr);
    EXPECT_NE(values.Texture("foamTex"), nullptr);
    EXPECT_EQ(values.Int("numKelvinWakes"), 0);
    EXPECT_THAT(OceanMessages(), IsEmpty());
}
