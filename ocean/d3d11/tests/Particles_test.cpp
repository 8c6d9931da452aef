// Spray particles on Direct3D 11: the ring's bursts and appends, the
// particle vertex, the particle effect's values and states at the draw, and
// the crest spray manager.
#include "support/DirectX11Ocean.h"

#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/particles/PSFXContainerDirectX11.h"
#include "environment/SeaFrameAt.h"
#include "d3d11/particles/ParticleBuffersDirectX11.h"
#include "d3d11/particles/ParticleSystemDirectX11.h"
#include "d3d11/particles/SprayManagerDirectX11.h"

#include <Marova/Configuration.h>

#include "grid/ProjectedGrid.h"

#include <cmath>

using namespace MarovaTest;
using Marova::ParticleSystemDirectX11;
using Marova::PSFXContainerDirectX11;

namespace {

// Ring reads the vertex buffer's bytes straight into this struct, so the order and size of its
// fields must match the renderer's particle vertex: 3 + 1 + 3 + 1 floats, 32 bytes, the stride
// checked at the draw.
struct Vertex {
    float position[3];
    float startTime;
    float velocity[3];
    float size;
};

// Runs a particle system of its own beside the ocean's spray manager, borrowing the manager's
// texture and per-camera container. The camera, spray and container pointers are not owned here.
class ParticlesTest : public DirectX11OceanTest {
protected:
    // The ocean comes first because it supplies the rest: the grid and spray texture that the
    // system is initialized with, and the manager that hands out the container. The argument is
    // the number of slots in the ring.
    void SetUpSystem(int particles)
    {
        ASSERT_TRUE(InitializeEnvironment());
        ASSERT_TRUE(CreateOcean());
        camera = environment->GetDefaultCamera();
        spray = static_cast<Marova::SprayManagerDirectX11*>(ocean->GetSprayManager());
        system = std::make_unique<ParticleSystemDirectX11>(environment.get());
        ASSERT_TRUE(system->Initialize(ocean->GetProjectedGrid(), particles,
                                       Marova::AsTextureHandle(spray->GetSprayTexture().view)));
        container = spray->GetContainer(context, camera);
    }

    // The container keeps buffers per particle system, so this looks up the ones that belong to
    // the fixture's own system.
    std::vector<Vertex> Ring() { return D3D11Test::ReadAs<Vertex>(container->GetBuffers(system.get())->vertexBuffer); }

    // Puts the particles one unit apart along x, so a slot's x tells which append wrote it and
    // which position it took: 106 is position 6 of the append that began at 100.
    static Marova::ParticleSystem::PositionList Positions(int count, double x0)
    {
        Marova::ParticleSystem::PositionList positions;
        for (int i = 0; i < count; ++i) positions.push_back(Marova::Vector3(x0 + i, 200.0, 1.0));
        return positions;
    }

    // The zeros switch the random spread off, so the stored values can be compared exactly. The 3
    // comes back as the velocity along up, and the 2 as a stored size of 1, which is half of it.
    bool Append(int count, double x0)
    {
        return system->StartMultiple(5.0, Positions(count, x0), Marova::Vector3(0, 0, 1), 0, 3, 0, 0, 2, 0, container,
                                     camera);
    }

    // The system was set up with the ocean's grid and texture, so it is destroyed while the ocean
    // still exists.
    void TearDown() override
    {
        system.reset();
        DirectX11OceanTest::TearDown();
    }

    Marova::Camera* camera = nullptr;
    Marova::SprayManagerDirectX11* spray = nullptr;
    std::unique_ptr<ParticleSystemDirectX11> system;
    PSFXContainerDirectX11* container = nullptr;
};

} // namespace

// With 10 slots, appends use 0 to 8 and leave 9 alone. The cursor is the slot that the next append
// starts from.
TEST_F(ParticlesTest, AppendsFillTheRingUpToItsLastSlotThenStartOver)
{
    SetUpSystem(10);
    ASSERT_TRUE(Append(7, 100));
    EXPECT_EQ(system->GetParticleCursor(), 7);
    std::vector<Vertex> ring = Ring();
    ASSERT_EQ(ring.size(), 10u);
    EXPECT_EQ(ring[6].position[0], 106.0f);
    EXPECT_EQ(ring[6].position[2], 1.0f);
    // Start times are stored relative to the time origin and then narrowed to float, so the
    // expected value must be worked out in the same order.
    EXPECT_EQ(ring[6].startTime, float(5.0 - Marova::ParticleSystem::GetTimeOrigin()));
    EXPECT_EQ(ring[6].velocity[2], 3.0f);
    EXPECT_EQ(ring[6].size, 1.0f);

    // Next index 7 with 5 positions: slots 7 and 8, slot 9 is skipped.
    ASSERT_TRUE(Append(5, 200));
    // Two positions fitted, and the other three (202 to 204) are dropped rather than carried on to
    // the start. That is why slot 0 still holds 100 below.
    EXPECT_EQ(system->GetParticleCursor(), 0);
    ring = Ring();
    EXPECT_EQ(ring[7].position[0], 200.0f);
    EXPECT_EQ(ring[8].position[0], 201.0f);
    EXPECT_EQ(ring[9].position[0], 0.0f) << "the last slot keeps its particle at rest";
    EXPECT_EQ(ring[0].position[0], 100.0f);

    // From 9, nothing fits: the ring only wraps.
    ASSERT_TRUE(Append(9, 300));
    // Nine positions from slot 0 fill 0 to 8 exactly. The cursor stays at 9 and does not wrap yet.
    EXPECT_EQ(system->GetParticleCursor(), 9);
    // False means that nothing was written, not that nothing changed: the cursor has moved to 0,
    // so the next append succeeds. Slot 0 still shows 300, not 400.
    EXPECT_FALSE(Append(3, 400));
    EXPECT_EQ(system->GetParticleCursor(), 0);
    EXPECT_EQ(Ring()[0].position[0], 300.0f);
    // A list longer than the ring writes what the ring takes.
    ASSERT_TRUE(Append(25, 500));
    // Of the 25 positions, 500 to 508 go into slots 0 to 8 and the other 16 are dropped.
    ring = Ring();
    EXPECT_EQ(ring[8].position[0], 508.0f);
    EXPECT_EQ(ring[9].position[0], 0.0f) << "slot 9 is never written by appends";
}

// Unlike an append, Start fills all 64 slots, the last one included; the loop below checks each of
// them. The values are random, so the test checks ranges and not exact numbers.
TEST_F(ParticlesTest, ABurstReplacesTheRingJitteredAcrossTheSurfaceOnly)
{
    SetUpSystem(64);
    ASSERT_TRUE(system->Start(7.0, 3.0, Marova::Vector3(0, 0, 1), 0.2f, 5.0f, 1.0f, Marova::Vector3(10, 20, 3), 4.0f,
                              2.0f, 0.5f, container, camera));
    EXPECT_GT(system->GetExpiryTime(), 7.0);
    const std::vector<Vertex> ring = Ring();
    double spreadX = 0.0;
    for (const Vertex& v : ring) {
        // Up is the z axis here, so the position jitter may move a particle in x and y only, and z
        // must stay exactly at 3.
        EXPECT_EQ(v.position[2], 3.0f) << "no jitter along up";
        EXPECT_LE(std::fabs(v.position[0] - 10.0f), 4.0f);
        spreadX = std::max(spreadX, double(std::fabs(v.position[0] - 10.0f)));
        // The direction varies too, so the speed is taken as the vector's length. A velocity of 5
        // with a variance of 1 gives 4 to 6; the small margin is for float rounding.
        const double speed = std::sqrt(v.velocity[0] * v.velocity[0] + v.velocity[1] * v.velocity[1] +
                                       v.velocity[2] * v.velocity[2]);
        EXPECT_GE(speed, 4.0 - 1e-4);
        EXPECT_LE(speed, 6.0 + 1e-4);
        // A size of 2 with a variance of 0.5 runs from 1.5 to 2.5, and half of that is stored:
        // 0.75 to 1.25.
        EXPECT_GE(v.size, 0.75f - 1e-6f);
        EXPECT_LE(v.size, 1.25f + 1e-6f);
        EXPECT_EQ(v.startTime, float(7.0 - Marova::ParticleSystem::GetTimeOrigin()));
    }
    // The limits above would also hold if no particle moved at all. This asks that at least one of
    // the 64 lies more than 1 unit away, out of the 4 allowed.
    EXPECT_GT(spreadX, 1.0) << "the positions are jittered";
}

TEST_F(ParticlesTest, TheWholeRingIsDrawnWithTheParticleEffectsValuesAndStates)
{
    SetUpSystem(16);
    BindHostTargets();
    environment->SetAboveWaterVisibility(500.0, 0.5, 0.6, 0.7);
    system->SetAlpha(0.4f);
    ASSERT_TRUE(Append(4, 10));
    // SetupState, Draw and RestoreState belong together in this order. The draw's states and
    // effect values come from the first, and the checks at the end look at what the last one
    // leaves behind.
    ASSERT_TRUE(system->SetupState(9.0, Marova::SeaFrameAt(*environment, camera), container, camera));
    ASSERT_TRUE(system->Draw(container, camera));
    ASSERT_TRUE(system->RestoreState(container));

    const std::vector<D3D11Test::DrawCall> draws = DrawsWith("particle.fx");
    ASSERT_EQ(draws.size(), 1u);
    const D3D11Test::DrawCall& draw = draws[0];
    // All 16 slots are drawn although only 4 were appended; the draw does not follow the cursor.
    EXPECT_EQ(draw.vertexCount, 16u);
    EXPECT_EQ(draw.state.vertexStrides[0], 32u);
    EXPECT_EQ(draw.state.topology, D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    EXPECT_EQ(draw.state.depthStencilState, system->GetDepthState());
    EXPECT_EQ(draw.state.blendState, system->GetBlendState());
    const D3D11Test::EffectValues& values = *draw.effect;
    EXPECT_EQ(values.Values("g"), (std::vector<float>{0, 0, -9.81f, 1}));
    // The reference offset equals the camera position, so both read (0, 0, 20).
    EXPECT_EQ(values.Values("refOffset"), (std::vector<float>{0, 0, 20, 1}));
    EXPECT_EQ(values.Values("cameraPos"), (std::vector<float>{0, 0, 20, 1}));
    // The draw time uses the same origin as the start times in the ring, so their difference stays
    // 9 - 5 = 4.
    EXPECT_FLOAT_EQ(values.Float("time"), float(9.0 - Marova::ParticleSystem::GetTimeOrigin()));
    EXPECT_FLOAT_EQ(values.Float("transparency"), 0.4f);
    // Density is 3.912 divided by the visibility, here 3.912 / 500 = 0.007824, so a longer view
    // means thinner fog.
    EXPECT_FLOAT_EQ(values.Float("fogDensity"), 3.912f / 500.0f);
    EXPECT_EQ(values.Values("fogColor"), (std::vector<float>{0.5f, 0.6f, 0.7f, 1}));
    EXPECT_FALSE(values.Bool("hasHeightMap"));
    EXPECT_EQ(values.Resource("sprayTexture"), system->GetTextureView());

    // Captured after RestoreState, which must unbind the particle blend state, zero the blend
    // factor and open the sample mask fully.
    D3D11Test::PipelineState after = D3D11Test::CaptureState(context);
    EXPECT_EQ(after.blendState, nullptr);
    EXPECT_EQ(after.blendFactor[0], 0.0f);
    EXPECT_EQ(after.sampleMask, 0xffffffffu);
}

TEST_F(ParticlesTest, BlendsFollowTheParticleSettings)
{
    struct Case {
        const char* key;
        D3D11_BLEND source;
        D3D11_BLEND destination;
        UINT8 mask;
    };
    // Source and destination factors and the write mask for each setting on its own. The
    // alpha-mask row keeps the blend of the first row and leaves out only alpha writes: 1 | 2 | 4
    // = 7 where the full mask is 15.
    const Case cases[] = {
        {"", D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_COLOR, D3D11_COLOR_WRITE_ENABLE_ALL},
        {"particles-pure-additive-blend", D3D11_BLEND_ONE, D3D11_BLEND_ONE, D3D11_COLOR_WRITE_ENABLE_ALL},
        {"particles-traditional-blend", D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_COLOR_WRITE_ENABLE_ALL},
        {"alpha-mask", D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_COLOR,
         D3D11_COLOR_WRITE_ENABLE_RED | D3D11_COLOR_WRITE_ENABLE_GREEN | D3D11_COLOR_WRITE_ENABLE_BLUE},
    };
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Writes all three settings in each round, so the one switched on for the row before is
        // off again. This has to happen before the system below is initialized, where its blend
        // state is made.
        for (const char* key : {"particles-pure-additive-blend", "particles-traditional-blend", "alpha-mask"})
            Marova::Configuration::Set(key, std::string(key) == c.key ? "yes" : "no");
        ParticleSystemDirectX11 particles(environment.get());
        // Nothing is drawn here, so any handle other than 0 will do for the texture. The check
        // after the loop shows that 0 is refused.
        ASSERT_TRUE(particles.Initialize(ocean->GetProjectedGrid(), 4, 1));
        D3D11_BLEND_DESC blend;
        particles.GetBlendState()->GetDesc(&blend);
        EXPECT_EQ(blend.RenderTarget[0].SrcBlend, c.source);
        EXPECT_EQ(blend.RenderTarget[0].DestBlend, c.destination);
        EXPECT_EQ(blend.RenderTarget[0].RenderTargetWriteMask, c.mask);
    }
    ParticleSystemDirectX11 withoutTexture(environment.get());
    EXPECT_FALSE(withoutTexture.Initialize(ocean->GetProjectedGrid(), 4, 0));
}

// Follows spray from the simulation to the vertex buffer, this time with the manager's own
// particle system and not the fixture's.
TEST_F(ParticlesTest, TheSprayManagerThrowsCrestSprayWithTheWindsSpeedAndSize)
{
    ASSERT_TRUE(InitializeEnvironment());
    // With all four variances at 0, the speed and size below can be compared with one expected
    // number instead of a range.
    for (const char* key : {"fft-spray-direction-variance", "fft-spray-velocity-variance",
                            "fft-spray-position-variance", "fft-spray-particle-size-variance"})
        Marova::Configuration::Set(key, "0");
    Marova::Configuration::Set("fft-enable-spray", "yes");
    Marova::Configuration::Set("fft-spray-threshold", "-1000");
    // The maximum becomes the size of the manager's ring, which is why the draw below has 64
    // vertices. The spray settings are all made before CreateOcean, which brings the manager into
    // being.
    Marova::Configuration::Set("fft-max-sprays", "64");
    ASSERT_TRUE(CreateOcean());
    BindHostTargets();
    Marova::SprayManagerDirectX11* manager = static_cast<Marova::SprayManagerDirectX11*>(ocean->GetSprayManager());
    // The simulation is brought to the same time as the draw first, since the sprays are thrown
    // from its waves.
    ocean->UpdateSimulation(1.0, nullptr);
    ASSERT_TRUE(manager->DrawSprays(1.0, Marova::SeaFrameAt(*environment, nullptr), nullptr, nullptr,
                                   environment->GetDefaultCamera()));

    const std::vector<D3D11Test::DrawCall> draws = DrawsWith("particle.fx");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertexCount, 64u);
    // The same context and camera as in the draw, so this is the container that the draw filled.
    PSFXContainerDirectX11* sprays = manager->GetContainer(context, environment->GetDefaultCamera());
    ASSERT_FALSE(sprays->GetSprayPositions().empty());
    const std::vector<Vertex> ring = D3D11Test::ReadAs<Vertex>(
        sprays->GetBuffers(static_cast<ParticleSystemDirectX11*>(manager->GetParticleSystem()))->vertexBuffer);
    // The first spray of a new ring lands in slot 0, so this vertex was written even if only a few
    // crests threw spray.
    const Vertex& first = ring[0];
    const double speed = std::sqrt(first.velocity[0] * first.velocity[0] + first.velocity[1] * first.velocity[1] +
                                   first.velocity[2] * first.velocity[2]);
    EXPECT_NEAR(speed, 10.0 * manager->GetVelocity(), 1e-4) << "the wind's speed times the spray velocity";
    // The size grows with the wind: the particle size times 10 over the reference speed. The last
    // factor of 0.5 is the halving also seen in the appends, where a size of 2 is stored as 1.
    EXPECT_NEAR(first.size, manager->GetParticleSize() * 10.0 / manager->GetSizeReferenceSpeed() * 0.5, 1e-5);
}
