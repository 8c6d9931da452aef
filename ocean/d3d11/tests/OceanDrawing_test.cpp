// The whole ocean drawn on a headless Direct3D 11 device: what the draws
// see, and the host's pipeline left as it was.
#include "support/DirectX11Ocean.h"

#include <Marova/Configuration.h>

using namespace MarovaTest;

using OceanDrawingTest = DirectX11OceanTest;

// The state is captured after the host's targets are bound and before the ocean draws. Captured
// earlier, the binding itself would show up as a difference at the end.
TEST_F(OceanDrawingTest, TheSeaIsDrawnWithTheGridEffectAndTheHostStateIsPutBack)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean()) << messages.DebugText();
    BindHostTargets();
    const D3D11Test::PipelineState before = D3D11Test::CaptureState(context);

    DrawOcean(1.0);

    const std::vector<D3D11Test::DrawCall> grid = DrawsWith("flat-fft.fx");
    ASSERT_EQ(grid.size(), 1u) << messages.DebugText();
    EXPECT_EQ(grid[0].kind, D3D11Test::CallKind::DrawIndexed);
    // One strip of 2 * 17 * 15 = 510 indices, for the grid whose gridSize is checked as 16 below.
    // A different grid size needs a different count here.
    EXPECT_EQ(grid[0].indexCount, 2u * 17 * 15);
    EXPECT_EQ(grid[0].state.topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    EXPECT_EQ(grid[0].state.renderTargets[0], colorView);
    EXPECT_FALSE(grid[0].effect->Bool("depthOnly"));
    EXPECT_FALSE(grid[0].effect->Bool("underwater"));
    EXPECT_EQ(grid[0].effect->Float("gridSize"), 16.0f);
    EXPECT_THAT(D3D11Test::Differences(before, D3D11Test::CaptureState(context)), ::testing::IsEmpty());
}
