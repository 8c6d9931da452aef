// The host's device-context state around the ocean's drawing: captured,
// replaced by the neutral state, and put back binding for binding with the
// references it held.
#include "support/DirectX11Ocean.h"
#include "support/HostPipeline.h"

#include <Marova/Configuration.h>

#include "grid/ProjectedGrid.h"

using namespace MarovaTest;

namespace {

// Runs the ocean beside a host pipeline with its own bindings, so that a binding left changed, or
// a reference gained or lost, can be traced to the snapshot code.
class StateSnapshotTest : public DirectX11OceanTest {
protected:
    void SetUp() override
    {
        DirectX11OceanTest::SetUp();
        D3D11Test::DeviceOptions options;
        options.recordComputeWork = true;  // compute shaders and unordered-access views in the host's pipeline
        // Replaces the device that the base class set up, since the recording option is given when
        // a device is created.
        Recreate(options);
    }

    void TearDown() override
    {
        // The host's objects were made on the device, so they are released before the base class
        // tears its side down.
        host.Release();
        DirectX11OceanTest::TearDown();
    }

    // The counts keep the order of host.Objects(), so two results can be compared entry by entry.
    // A snapshot that forgets a Release() after reading a binding shows up as one count too high.
    std::vector<ULONG> RefCounts() const
    {
        std::vector<ULONG> counts;
        for (IUnknown* object : host.Objects()) counts.push_back(D3D11Test::RefCount(object));
        return counts;
    }

    Marova::Stream* Immediate() const { return reinterpret_cast<Marova::Stream*>(context); }

    HostPipeline host;
};

} // namespace

TEST_F(StateSnapshotTest, AfterTheOceanDrawsEveryBindingAndReferenceIsTheHostsAgain)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    // Bound after the ocean is made, so that the set-up cannot disturb the state captured next.
    host.Build(device, context, true);
    const D3D11Test::PipelineState before = D3D11Test::CaptureState(context);
    const std::vector<ULONG> counts = RefCounts();

    DrawOcean(1.0);

    // Without a draw the comparisons below would hold trivially.
    ASSERT_EQ(DrawsWith("flat-fft.fx").size(), 1u) << "the ocean drew";
    EXPECT_THAT(D3D11Test::Differences(before, D3D11Test::CaptureState(context)), ::testing::IsEmpty());
    EXPECT_EQ(RefCounts(), counts);
}

TEST_F(StateSnapshotTest, NestedSnapshotsComeBackInReverseOrder)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    Marova::ProjectedGrid* grid = ocean->GetProjectedGrid();
    host.Build(device, context, true);
    const D3D11Test::PipelineState outer = D3D11Test::CaptureState(context);
    ASSERT_TRUE(grid->PushState(Immediate()));

    // A tiny viewport and a missing pixel shader set the inner state apart from the outer one, so
    // popping the wrong snapshot would show as a difference.
    const D3D11_VIEWPORT viewport = {0, 0, 3, 3, 0, 1};
    context->RSSetViewports(1, &viewport);
    context->PSSetShader(nullptr, nullptr, 0);
    const D3D11Test::PipelineState inner = D3D11Test::CaptureState(context);
    ASSERT_TRUE(grid->PushState(Immediate()));

    // Changes the pipeline after the second push, so the first pop has something to undo.
    ASSERT_TRUE(grid->SetDefaultState(Immediate()));
    ASSERT_TRUE(grid->PopState(Immediate()));
    EXPECT_THAT(D3D11Test::Differences(inner, D3D11Test::CaptureState(context)), ::testing::IsEmpty());
    ASSERT_TRUE(grid->PopState(Immediate()));
    EXPECT_THAT(D3D11Test::Differences(outer, D3D11Test::CaptureState(context)), ::testing::IsEmpty());
    // Nothing left to pop: the state stays.
    context->RSSetViewports(1, &viewport);
    const D3D11Test::PipelineState changed = D3D11Test::CaptureState(context);
    // Popping with no snapshot left counts as success and must not touch the context.
    EXPECT_TRUE(grid->PopState(Immediate()));
    EXPECT_EQ(D3D11Test::CaptureState(context), changed);
}

TEST_F(StateSnapshotTest, TheDefaultStateUnbindsShadersScissorsAndBlendingOnly)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    host.Build(device, context, true);
    D3D11Test::PipelineState expected = D3D11Test::CaptureState(context);
    // Starting from the host's own state and changing only what should change makes the test
    // strict both ways. The geometry stage is not in the list, so its shader is expected to stay
    // bound.
    for (D3D11Test::Stage stage : {D3D11Test::Stage::Vertex, D3D11Test::Stage::Hull, D3D11Test::Stage::Domain,
                                   D3D11Test::Stage::Pixel, D3D11Test::Stage::Compute})
        expected.StageOf(stage).shader = nullptr;
    expected.scissorRects.clear();
    expected.blendState = nullptr;
    for (FLOAT& factor : expected.blendFactor) factor = 0.0f;
    expected.sampleMask = 0xffffffff;

    // A null stream means the immediate context here, which is where the result is read back.
    ASSERT_TRUE(ocean->GetProjectedGrid()->SetDefaultState(nullptr));
    EXPECT_THAT(D3D11Test::Differences(expected, D3D11Test::CaptureState(context)), ::testing::IsEmpty());
}

TEST_F(StateSnapshotTest, AvoidingStallsNeitherCapturesNorRestores)
{
    ASSERT_TRUE(InitializeEnvironment());
    Marova::Configuration::Set("avoid-dx11-stalls", "yes");
    ASSERT_TRUE(CreateOcean());
    Marova::ProjectedGrid* grid = ocean->GetProjectedGrid();
    host.Build(device, context, true);
    ASSERT_TRUE(grid->PushState(Immediate()));
    // Wipes the host's pipeline between push and pop. Had the push captured anything, the pop
    // would bring it back and the state would no longer equal the cleared one. Both calls still
    // report success.
    context->ClearState();
    const D3D11Test::PipelineState cleared = D3D11Test::CaptureState(context);
    ASSERT_TRUE(grid->PopState(Immediate()));
    EXPECT_EQ(D3D11Test::CaptureState(context), cleared);
}
