// The Direct3D 11 wake manager: the camera's visible disturbances written
// into the grid effects' structure arrays (limits, culling, the foam speed
// factor, wash lengths), its textures, and the wake sprays.
#include "support/DirectX11Ocean.h"

#include "d3d11/grid/ProjectedGridDirectX11.h"
#include "d3d11/grid/ProjectedGridContextFXDirectX11.h"
#include "d3d11/particles/PSFXContainerDirectX11.h"
#include "environment/SeaFrameAt.h"
#include "d3d11/wakes/WakeManagerDirectX11.h"

#include <Marova/Configuration.h>
#include <Marova/WakeGenerator.h>

#include "wakes/CircularWave.h"
#include "wakes/KelvinWake.h"
#include "wakes/PropWashSegment.h"
#include "wakes/WakeSprayContextData.h"

#include <cmath>

using namespace MarovaTest;
using Marova::WakeManagerDirectX11;

namespace {

// Tests put disturbances straight into the camera's visible list, upload them with PrepShaders()
// and read the values back from the grid effect, which leaves out the simulation that would
// normally fill the list.
class WakeManagerTest : public DirectX11OceanTest {
protected:
    // A wake manager of its own on the ocean's grid, and the grid effect it writes.
    void MakeWakes(double unitScale = 1.0, Marova::CoordinateSystem system = Marova::FLAT_ZUP)
    {
        ASSERT_TRUE(InitializeEnvironment(system));
        ASSERT_TRUE(CreateOcean());
        camera = environment->GetDefaultCamera();
        wakes = std::make_unique<WakeManagerDirectX11>(environment.get(), unitScale);
        ASSERT_TRUE(wakes->Initialize(ocean->GetProjectedGrid(), Marova::Matrix3()));
        // The effect container belongs to one context and camera, so the same camera must be used
        // for the upload. The fixture only borrows the pointer and does not release it.
        container = static_cast<Marova::ProjectedGridDirectX11*>(ocean->GetProjectedGrid())
                        ->GetEffectContainer(context, camera);
    }

    D3D11Test::EffectValues Upload()
    {
        // The stream passed here is the effect container, not a device context as in the calls for
        // sprays and state.
        EXPECT_TRUE(wakes->PrepShaders(reinterpret_cast<Marova::Stream*>(container), camera));
        return D3D11Test::CurrentValues(container->GetGridEffect());
    }

    Marova::WaterDisturbanceList& Visible() { return *wakes->GetVisibleLists(camera); }

    void TearDown() override
    {
        // Wakes in the list may point to the generator as their source, so the manager goes before
        // it. The generator in turn was made with the ocean, which the base class takes down last.
        wakes.reset();
        generator.reset();
        DirectX11OceanTest::TearDown();
    }

    std::unique_ptr<WakeManagerDirectX11> wakes;
    std::unique_ptr<Marova::WakeGenerator> generator;
    Marova::Camera* camera = nullptr;
    Marova::ProjectedGridDirectX11ContextFX* container = nullptr;
};

} // namespace

TEST_F(WakeManagerTest, OnlyTheFirstVisibleCircularWavesUpToTheLimitAreWritten)
{
    MakeWakes();
    // 36 waves, every sixth behind the camera (out of view): 30 visible.
    std::vector<int> visible;
    // Waves 2, 8, 14, 20, 26 and 32 are hidden, so the visible ones run 0, 1, 3, 4, 5, 6, 7, 9 and
    // so on.
    for (int i = 0; i < 36; ++i) {
        Marova::CircularWave* wave = new Marova::CircularWave();
        const bool seen = i % 6 != 2;
        if (seen) visible.push_back(i);
        wave->position = Marova::Vector3(i, seen ? 300.0 : -500.0, 0.0);
        // A different amplitude for each wave tells which one ended up in which array element.
        wave->amplitude = 0.5 + i;
        wave->wavelength = 8.0;
        wave->radius = 2.0;
        Visible().Append(wave);
    }
    const D3D11Test::EffectValues values = Upload();
    // 30 waves pass the culling and the limit is 25, so the last five visible ones are dropped.
    EXPECT_EQ(values.Int("numCircularWaves"), 25);
    EXPECT_EQ(values.Int("numKelvinWakes"), 0);
    EXPECT_TRUE(values.Bool("doWakes"));
    ASSERT_EQ(visible.size(), 30u);
    // Element 2 must hold wave 3 (amplitude 3.5), because wave 2 is culled and leaves no gap.
    // Element 24 holds wave 29 (29.5), which shows that hidden waves do not use up the limit.
    EXPECT_FLOAT_EQ(values.Float("circularWaves[2].amplitude"), 0.5f + visible[2]);
    EXPECT_FLOAT_EQ(values.Float("circularWaves[24].amplitude"), 0.5f + visible[24]);
    // The effect receives derived values: the wave number 2 pi / 8, about 0.785, and half the
    // wavelength, 4.
    EXPECT_FLOAT_EQ(values.Float("circularWaves[2].k"), 6.2831853f / 8.0f);
    EXPECT_FLOAT_EQ(values.Float("circularWaves[2].halfWavelength"), 4.0f);
    EXPECT_FLOAT_EQ(values.Float("circularWaves[2].radius"), 2.0f);
    // Flat worlds keep world positions (in the basis), not camera-relative ones.
    EXPECT_EQ(values.Values("circularWaves[2].position"), (std::vector<float>{3, 300, 0, 1}));
    EXPECT_FALSE(messages.DebugContains("Missing wake array element"));
}

TEST_F(WakeManagerTest, KelvinWakesBelowTheMinimumFoamSpeedGetNoFoam)
{
    MakeWakes();
    Marova::WakeGeneratorParameters parameters;
    parameters.minFoamSpeed = 8.0f;
    parameters.maxFoamSpeed = 15.0f;
    generator = std::make_unique<Marova::WakeGenerator>(ocean, parameters);
    // Puts the ship at y = 400, ahead of the wakes at y = 300. The wakes carry no ship position of
    // their own here, so the effect must take it from their source.
    generator->Update(Marova::Vector3(0, 400, 0), Marova::Vector3(0, 1, 0), 0.0, 0.0);
    struct Segment {
        double speed;  // the ship's, m/s
        float expectedFactor;
    };
    // The factor rises linearly from 8 to 15 and is clamped at both ends: 4 gives 0, 11.5 gives
    // 3.5 / 7 = 0.5, and 20 would give 1.71 but stops at 1.
    for (const Segment& segment : {Segment{4.0, 0.0f}, Segment{11.5, 0.5f}, Segment{20.0, 1.0f}}) {
        Marova::KelvinWake* wake = new Marova::KelvinWake();
        wake->position = Marova::Vector3(0, 300, 0);
        wake->source = generator.get();
        // A wake holds the ship's speed divided by 2.8286, and the foam limits apply to the
        // ship's. Compared directly, even the fastest wake, 20 / 2.8286 = 7.07, would fall below
        // the minimum of 8 and get no foam.
        wake->speed = segment.speed / 2.8286;
        wake->amplitude = 1.0;
        wake->foamScale = 2.0f;
        wake->hullWakeWidth = 6.0f;
        wake->hullWakeLength = segment.speed > 10.0 ? 50.0f : 0.0f;
        Visible().Append(wake);
    }
    const D3D11Test::EffectValues values = Upload();
    ASSERT_EQ(values.Int("numKelvinWakes"), 3);
    EXPECT_EQ(values.Float("wakes[0].foamAmount"), 0.0f);
    // The foam scale of 2 multiplies the speed factor, so half the factor gives an amount of 1.
    EXPECT_NEAR(values.Float("wakes[1].foamAmount"), 2.0f * 0.5f, 1e-5f);
    EXPECT_NEAR(values.Float("wakes[2].foamAmount"), 2.0f, 1e-5f);
    EXPECT_EQ(values.Values("wakes[0].shipPosition"), (std::vector<float>{0, 400, 0, 1}));
    // A hull wake of length zero must be written as a reciprocal of 0, not as the infinity a plain
    // division would give.
    EXPECT_EQ(values.Float("wakes[0].hullWakeLengthReciprocal"), 0.0f);
    EXPECT_FLOAT_EQ(values.Float("wakes[1].hullWakeLengthReciprocal"), 1.0f / 50.0f);
    EXPECT_FLOAT_EQ(values.Float("wakes[1].hullWakeWidth"), 6.0f);
}

// On a round world the effects work camera-relative: every position is the
// disturbance's world position less the camera's.
TEST_F(WakeManagerTest, RoundWorldsTakePositionsRelativeToTheCamera)
{
    MakeWakes(1.0, Marova::WGS84_ZUP);
    const double radius = 6378137.0;
    const Marova::Vector3 eye(radius + 50.0, 1000.0, -2000.0);
    // At this place on the globe up is the x axis, so it is passed explicitly.
    PlaceCamera(eye, Marova::Vector3(-0.05, 1, 0), Marova::Vector3(1, 0, 0));
    // Subtracts in double and only then narrows to float. Near 6.4 million a float moves in steps
    // of 0.5, so narrowing first would lose the detail. The circular wave below comes out as (-50,
    // 300, 10).
    auto relative = [&](const Marova::Vector3& p) {
        const Marova::Vector3 r = p - eye;
        return std::vector<float>{float(r.x), float(r.y), float(r.z), 1.0f};
    };
    Marova::CircularWave* wave = new Marova::CircularWave();
    wave->position = Marova::Vector3(radius, 1300.0, -1990.0);
    wave->wavelength = 8.0;
    wave->radius = 2.0;
    Visible().Append(wave);
    Marova::KelvinWake* wake = new Marova::KelvinWake();
    wake->position = Marova::Vector3(radius, 1400.0, -2020.0);
    // This wake has no source generator, so its ship position comes from the field set on the wake
    // itself.
    wake->isStatic = true;
    wake->shipPosition = Marova::Vector3(radius, 1460.0, -2020.0);
    Visible().Append(wake);
    Marova::PropWashSegment* wash = new Marova::PropWashSegment();
    wash->position = Marova::Vector3(radius, 1350.0, -1995.0);
    wash->deltaVector = Marova::Vector3(0, -10, 0);
    Visible().Append(wash);

    const D3D11Test::EffectValues values = Upload();
    ASSERT_EQ(values.Int("numCircularWaves"), 1);
    ASSERT_EQ(values.Int("numKelvinWakes"), 1);
    ASSERT_EQ(values.Int("numPropWashes"), 1);
    EXPECT_EQ(values.Values("circularWaves[0].position"), relative(wave->position));
    EXPECT_EQ(values.Values("wakes[0].position"), relative(wake->position));
    EXPECT_EQ(values.Values("wakes[0].shipPosition"), relative(wake->shipPosition));
    EXPECT_EQ(values.Values("washes[0].propPosition"), relative(wash->position));
    EXPECT_EQ(values.Values("washes[0].deltaPos"), (std::vector<float>{0, -10, 0, 1})) << "a direction, not moved";
}

TEST_F(WakeManagerTest, WashesAreWrittenUnculledAndTheirLengthWrapsAtTheScaledWashLength)
{
    Marova::Configuration::Set("wake-wash-length", "500");
    // The unit scale of 2 turns the configured wash length of 500 into 250 world units, the value
    // the wrap below uses.
    MakeWakes(2.0);
    Marova::Configuration::Set("wake-wash-length", "500");
    generator = std::make_unique<Marova::WakeGenerator>(ocean, Marova::WakeGeneratorParameters());
    generator->Update(Marova::Vector3(0, 10, 0), Marova::Vector3(0, 1, 0), 10.0, 0.0);
    // Moves the ship 640 units in 64 seconds, well past one wash length, so that the wrap has
    // something to do.
    generator->Update(Marova::Vector3(0, 650, 0), Marova::Vector3(0, 1, 0), 10.0, 64.0);
    // The distance is read from the generator, so the test does not depend on how it adds up its
    // steps. If it counts the full 640, the wrapped length is 640 - 2 * 250 = 140.
    const double travelled = generator->GetTotalDistance();
    ASSERT_GT(travelled, 250.0);
    Marova::PropWashSegment* wash = new Marova::PropWashSegment();
    // A circular wave placed behind the camera is culled, but a wash must still be counted from
    // here.
    wash->position = Marova::Vector3(0, -90000, 0);  // far behind the camera
    wash->deltaVector = Marova::Vector3(0, -10, 0);
    wash->source = generator.get();
    wash->width = 12.0;
    wash->alphaStart = 0.25;
    wash->alphaEnd = 0.75;
    Visible().Append(wash);

    const D3D11Test::EffectValues values = Upload();
    EXPECT_EQ(values.Int("numPropWashes"), 1);
    EXPECT_FLOAT_EQ(values.Float("washLength"), 500.0f) << "as configured, not scaled";
    EXPECT_FLOAT_EQ(values.Float("washes[0].washLength"), std::fmod(float(travelled), 250.0f));
    EXPECT_FLOAT_EQ(values.Float("washes[0].washWidth"), 12.0f);
    EXPECT_EQ(values.Values("washes[0].deltaPos"), (std::vector<float>{0, -10, 0, 1}));
    EXPECT_FLOAT_EQ(values.Float("washes[0].alphaEnd"), 0.75f);
    // The washes are textured from the wake texture, so the effect must hold the very view the
    // manager loaded.
    EXPECT_EQ(values.Resource("displacementTexture"), wakes->GetWakeTexture().view);
}

TEST_F(WakeManagerTest, TexturesAndArraysFollowTheirFiles)
{
    MakeWakes();
    EXPECT_NE(wakes->GetRotorWashTexture(), 0u);
    EXPECT_NE(wakes->GetTidalStreamTexture(), 0u);

    // The rotor wash texture is optional: without it the manager still initializes, logs a line
    // and reports a handle of 0.
    loader.Hide("rotor.dds");
    WakeManagerDirectX11 withoutRotor(environment.get(), 1.0);
    EXPECT_TRUE(withoutRotor.Initialize(ocean->GetProjectedGrid(), Marova::Matrix3()));
    EXPECT_TRUE(messages.DebugContains("Could not load rotor wash texture."));
    EXPECT_EQ(withoutRotor.GetRotorWashTexture(), 0u);

    // Brings the rotor file back, so that the wake texture is the one file missing in the next
    // case. That one is required, and Initialize() fails without it.
    loader.Reset();
    loader.Hide("wake-interference-normal-height.png");
    WakeManagerDirectX11 withoutWake(environment.get(), 1.0);
    EXPECT_FALSE(withoutWake.Initialize(ocean->GetProjectedGrid(), Marova::Matrix3()));
    EXPECT_TRUE(messages.DebugContains("Could not load wake texture."));

    // Arrays shorter than the limits are reported; the other effect is kept.
    loader.Reset();
    // Raises the wave limit of a new manager above the number of elements in the grid effect's
    // array, which stays as it was.
    Marova::Configuration::Set("max-wake-waves-dx11", "30");
    WakeManagerDirectX11 longer(environment.get(), 1.0);
    ASSERT_TRUE(longer.Initialize(ocean->GetProjectedGrid(), Marova::Matrix3()));
    // Clears the text so that the line found below can only come from this upload.
    messages.debug.clear();
    // The missing elements are reported, but the upload still succeeds.
    EXPECT_TRUE(longer.PrepShaders(reinterpret_cast<Marova::Stream*>(container), camera));
    EXPECT_TRUE(messages.DebugContains("Missing wake array element in DX11 wake model."));
}

TEST_F(WakeManagerTest, QueuedSpraysStartParticleSystemsDrawnWithTheParticleEffect)
{
    MakeWakes();
    BindHostTargets();
    // Adding a spray only queues it. The particle system is started and drawn by the DrawSprays()
    // call that follows.
    wakes->AddSprayAt(Marova::WAKE_SPRAY, 5.0, Marova::Vector3(0, 300, 0), 1.0, -1.0, 1.0);
    wakes->DrawSprays(1.0, SeaFrameAt(*environment, camera), nullptr, camera);

    const std::vector<D3D11Test::DrawCall> draws = DrawsWith("particle.fx");
    ASSERT_EQ(draws.size(), 1u) << messages.DebugText();
    // The particles are drawn as a plain, unindexed list of points, one vertex for each particle.
    EXPECT_EQ(draws[0].kind, D3D11Test::CallKind::Draw);
    EXPECT_EQ(draws[0].vertexCount, 10u) << "the whole ring of wake-spray-particles";
    EXPECT_EQ(draws[0].state.topology, D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    Marova::WakeSprayRecordDX11* record = wakes->GetSprayRecord(context, camera);
    // The pool has its full size of 10 systems from the start. One queued spray takes the first,
    // so the next index is 1.
    EXPECT_EQ(record->sprays->GetCount(), 10) << "wake-max-sprays systems";
    EXPECT_EQ(record->sprays->NextIndex(), 1);
    // The handle given to the host is the effect's pointer as an integer, and it must match the
    // container of the record for this context and camera.
    EXPECT_EQ(wakes->GetParticleShader(reinterpret_cast<Marova::Stream*>(context), camera),
              reinterpret_cast<std::uintptr_t>(record->container->GetEffect()));
    EXPECT_NE(wakes->GetParticleShader(nullptr, camera), wakes->GetParticleShader(reinterpret_cast<Marova::Stream*>(context), camera))
        << "a null context is a key of its own";
}
