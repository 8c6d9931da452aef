// Wakes and spray on Direct3D 9: the visible disturbances written into the
// effects' arrays up to the limits (camera-relative on round worlds), the
// Kelvin foam, the wash length, the wake-spray systems per (context, camera),
// the particle ring and what a particle holds, and the blend each spray style
// draws with.
#include "d3d9/particles/ParticleSystemDirectX9.h"
#include "d3d9/wakes/WakeManagerDirectX9.h"
#include "support/DX9OceanScene.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/WakeGenerator.h>

#include "environment/SeaFrameAt.h"
#include "grid/ProjectedGrid.h"
#include "wakes/WakeSprayContextData.h"

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

using namespace Marova;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::IsEmpty;

namespace {

// The macro is joined to "/ocean/" as adjacent literals, so it must expand to a string literal. A
// missing file gives an empty string.
std::string Staged(const std::string& name)
{
    std::ifstream in(std::string(HALVANE_RESOURCE_DIR "/ocean/") + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

using DX9WakesAndSprayTest = MarovaTest::DX9OceanScene;

// Draws a calm frame, then a crowded one, then sets up the patch effect, reading the values from
// the effect each time. The calm frame shows that the counts start at zero and that the later ones
// come from the disturbances added here.
TEST_F(DX9WakesAndSprayTest, VisibleWakesFillTheArraysUpToTheLimit)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    WakeManager* wakes = ocean->GetWakeManager();
    ASSERT_NE(wakes, nullptr) << "the arrays hold the manager's limits of 25 with the default configuration";
    EXPECT_EQ(wakes->GetMaximumKelvinWakes(), 25);
    EXPECT_EQ(wakes->GetMaximumCircularWaves(), 25);
    ID3DXEffect* grid = MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr));
    DrawFrame(1.0);
    const D3D9Test::EffectValues calm = *DrawsWith(grid)[0].effect;
    EXPECT_EQ(calm.Int("numKelvinWakes"), 0);
    EXPECT_EQ(calm.Int("numCircularWaves"), 0);
    EXPECT_EQ(calm.Int("numPropWashes"), 0);
    EXPECT_FALSE(calm.Bool("doWakes"));
    // The default length; the wash length test below changes it through wake-wash-length.
    EXPECT_EQ(calm.Float("washLength"), 1000.0f);
    EXPECT_NE(calm.Texture("displacementTexture"), nullptr);

    // Five more than the limit of 25, so the surplus has to be dropped, not written past the
    // array. The x positions run from -15 to 14 while z is -100 for all of them.
    for (int i = 0; i < 30; ++i) wakes->AddKelvinWake(10.0, Vector3(i - 15.0, 0, -100.0), 1.0, 0.0, nullptr);
    wakes->AddCircularWave(5.0, Vector3(3, 0, -50), 1.0, Vector3(), 2.0, 0.0, nullptr);
    // Without this, the first logged grid draw would still be the one of the calm frame.
    D3D9Test::ClearLog(device);
    DrawFrame(1.5);
    const D3D9Test::EffectValues busy = *DrawsWith(grid)[0].effect;
    EXPECT_EQ(busy.Int("numKelvinWakes"), 25);
    EXPECT_EQ(busy.Int("numCircularWaves"), 1);
    EXPECT_TRUE(busy.Bool("doWakes"));
    // Flat worlds take positions in the local frame: (x, -z, y) for Y up.
    EXPECT_THAT(busy.Values("circularWaves[0].position"), ElementsAre(3.0f, 50.0f, 0.0f, 1.0f));
    EXPECT_GT(busy.Float("circularWaves[0].halfWavelength"), 0.0f);
    // The wave number is pi over half the wavelength, the same as two pi over the whole.
    EXPECT_FLOAT_EQ(busy.Float("circularWaves[0].k"), 3.14159265f / busy.Float("circularWaves[0].halfWavelength"));
    // Index 24 is the last slot. Only the second component is compared: it is 100 (minus the z of
    // -100) for all thirty wakes, so the check holds whichever 25 were kept.
    const std::vector<float> position = busy.Values("wakes[24].position");
    EXPECT_EQ(position[1], 100.0f);
    // These wakes were added with a null generator, so there is no ship to take a position from
    // and the slot holds the origin with w at 1.
    EXPECT_THAT(busy.Values("wakes[24].shipPosition"), ElementsAre(0.0f, 0.0f, 0.0f, 1.0f));
    // The patch effect gets the same.
    Matrix4 model;
    // The values are read between SetPatchShader and UnsetPatchShader, while the patch effect is
    // set up.
    ASSERT_TRUE(ocean->SetPatchShader(1.5, 16, 0, false, &model, false, nullptr, nullptr));
    EXPECT_EQ(D3D9Test::CurrentValues(MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetPatchShader(nullptr, nullptr)))
                  .Int("numKelvinWakes"),
              25);
    ocean->UnsetPatchShader(1.5, nullptr, false, nullptr, nullptr);
    EXPECT_THAT(OceanMessages(), IsEmpty());
}

// A ship's foam grows from none at the minimum foam speed (8 m/s here) to
// full at the maximum (15 m/s), as on the other renderers: a slower ship
// makes none, not full foam.
TEST_F(DX9WakesAndSprayTest, KelvinFoamFollowsTheShipsSpeedBetweenTheFoamSpeeds)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    WakeManager* wakes = ocean->GetWakeManager();
    ASSERT_NE(wakes, nullptr);
    WakeGeneratorParameters parameters;
    parameters.minFoamSpeed = 8.0f;
    parameters.maxFoamSpeed = 15.0f;
    WakeGenerator ship(ocean, parameters);
    ship.Update(Vector3(0, 0, -120), Vector3(0, 0, -1), 0.0, 0.0);
    // The span between the foam speeds is 7 m/s. Speed 4 lies below it and expects no foam, 11.5
    // is 3.5 above the minimum and expects half, and 20 is past the maximum and expects full. The
    // wakes are read back in the order they are added.
    for (const double speed : {4.0, 11.5, 20.0}) wakes->AddKelvinWake(speed, Vector3(0, 0, -100), 1.0, 0.0, &ship);
    DrawFrame(1.5);
    const D3D9Test::EffectValues values = *DrawsWith(MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr)))[0].effect;
    ASSERT_EQ(values.Int("numKelvinWakes"), 3);
    // The full amount is taken from the fastest wake instead of a fixed number, so the test checks
    // the proportions and not the absolute strength. It must be above zero, or the half-way check
    // would pass on zeros.
    const float full = values.Float("wakes[2].foamAmount");
    EXPECT_GT(full, 0.0f);
    EXPECT_EQ(values.Float("wakes[0].foamAmount"), 0.0f);
    EXPECT_NEAR(values.Float("wakes[1].foamAmount"), 0.5f * full, 1e-5f);
}

// On a round world the effects work camera-relative: every position is the
// disturbance's world position less the camera's.
TEST_F(DX9WakesAndSprayTest, RoundWorldsTakePositionsRelativeToTheCamera)
{
    ASSERT_TRUE(InitializeEnvironment(DIRECTX9, WGS84_ZUP));
    ASSERT_TRUE(CreateOcean());
    const double radius = 6378137.0;
    // The eye is close to the +x axis, where +x points up, so it stands about 50 metres above the
    // surface. The disturbances below have x equal to the radius and come out 50 lower.
    const Vector3 eye(radius + 50.0, 1000.0, -2000.0);
    LookFrom(eye, Vector3(-0.05, 1, 0), Vector3(1, 0, 0));
    // The subtraction is done in double and only the small difference becomes a float. At 6.4
    // million a float moves in steps of 0.5, so converting first would lose precision. The
    // circular wave gives (-50, 1300 - 1000, -1990 + 2000), that is (-50, 300, 10), with w at 1.
    auto relative = [&](const Vector3& p) {
        const Vector3 r = p - eye;
        return std::vector<float>{float(r.x), float(r.y), float(r.z), 1.0f};
    };
    WakeManager* wakes = ocean->GetWakeManager();
    ASSERT_NE(wakes, nullptr);
    WakeGenerator ship(ocean, WakeGeneratorParameters());
    // 60 metres further along y than the wake, so the wake's own position and its ship's position
    // cannot be mistaken for each other in the checks.
    const Vector3 shipPosition(radius, 1460.0, -2020.0);
    ship.Update(shipPosition, Vector3(0, 1, 0), 0.0, 0.0);
    const Vector3 wave(radius, 1300.0, -1990.0), wake(radius, 1400.0, -2020.0), wash(radius, 1350.0, -1995.0);
    wakes->AddCircularWave(5.0, wave, 1.0, Vector3(), 2.0, 0.0, nullptr);
    wakes->AddKelvinWake(10.0, wake, 1.0, 0.0, &ship);
    wakes->AddPropWash(0, wash, Vector3(0, 10, 0), 50.0, 10.0, 1.0, 100.0, &ship);
    DrawFrame(1.5);
    const D3D9Test::EffectValues values =
        *DrawsWith(MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr)))[0].effect;
    ASSERT_EQ(values.Int("numCircularWaves"), 1);
    ASSERT_EQ(values.Int("numKelvinWakes"), 1);
    ASSERT_EQ(values.Int("numPropWashes"), 1);
    // Exact comparison works because the offsets are small whole numbers, which a float holds
    // without rounding.
    EXPECT_EQ(values.Values("circularWaves[0].position"), relative(wave));
    EXPECT_EQ(values.Values("wakes[0].position"), relative(wake));
    EXPECT_EQ(values.Values("wakes[0].shipPosition"), relative(shipPosition));
    EXPECT_EQ(values.Values("washes[0].propPosition"), relative(wash));
    EXPECT_THAT(OceanMessages(), IsEmpty());
}

// Two values share the name washLength. The effect-wide one is the configured length as given; the
// one in each wash is the distance the ship has travelled, wrapped at that length converted to
// world units.
TEST_F(DX9WakesAndSprayTest, TheWashLengthIsTheConfiguredOneWhileWashesWrapInWorldUnits)
{
    ASSERT_TRUE(InitializeEnvironment());
    // Set before the ocean and the second manager are made, so that both are built with it.
    Configuration::Set("wake-wash-length", "500");
    ASSERT_TRUE(CreateOcean());
    ProjectedGrid* grid = ocean->GetProjectedGrid();
    // A manager of a world with 2 metres to the unit.
    WakeManagerDirectX9 wakes(environment.get(), 2.0);
    // The second manager works on the ocean's grid and writes into the same grid effect, so the
    // values read at the end are its own, written last.
    Matrix3 basis;
    grid->ComputeFlatBasis(basis);
    ASSERT_TRUE(wakes.Initialize(grid, basis));
    WakeGeneratorParameters parameters;
    WakeGenerator ship(ocean, parameters);
    // The first update sets the starting point and the second moves the ship 600 units along z in
    // 60 seconds, which matches its speed of 10.
    ship.Update(Vector3(0, 0, -1), Vector3(0, 0, -1), 10.0, 0.0);
    ship.Update(Vector3(0, 0, -601), Vector3(0, 0, -1), 10.0, 60.0);
    ASSERT_NEAR(ship.GetTotalDistance(), 600.0, 1e-9);
    wakes.AddPropWash(0, Vector3(0, 0, -80), Vector3(0, 0, 10), 50.0, 10.0, 60.0, 100.0, &ship);
    // Update comes before PrepShaders, which writes the values into the effect. They are then read
    // straight from the effect, so no frame has to be drawn.
    wakes.Update(60.0, SeaFrameAt(*environment, camera), camera);
    ASSERT_TRUE(wakes.PrepShaders(nullptr, camera));
    const D3D9Test::EffectValues values = D3D9Test::CurrentValues(MarovaTest::EffectOf(grid->GetShader(nullptr, nullptr)));
    EXPECT_EQ(values.Float("washLength"), 500.0f);
    EXPECT_EQ(values.Int("numPropWashes"), 1);
    // The configured 500 metres are 250 units at 2 metres to the unit, and 600 less two full
    // lengths of 250 leaves 100.
    EXPECT_FLOAT_EQ(values.Float("washes[0].washLength"), 100.0f) << "600 wraps at 250";
}

// Feeds altered copies of the grid effect to the ocean and expects creation to fail with a message
// that names the array at fault.
TEST_F(DX9WakesAndSprayTest, ArraysShorterThanTheLimitsFailTheManager)
{
    const std::string grid = Staged("flat-fft.fx");
    struct Case {
        const char* name;
        std::string source;
        const char* message;
    };
    // The first case keeps the array but makes it too short for 25 wakes. The second gives the
    // array another name, so a lookup by name finds nothing.
    const Case cases[] = {
        {"three Kelvin wakes", std::regex_replace(grid, std::regex("wakes\\[MAX_KELVIN_WAKES\\]"), "wakes[3]"),
         "Missing wake array element in DX9 wake shader."},
        {"no circular waves", std::regex_replace(grid, std::regex("circularWaves\\[MAX_CIRCULAR_WAVES\\]"), "ripples[MAX_CIRCULAR_WAVES]"),
         "Circular waves array not found in DX9 wake shader."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ocean goes before the environment it was built on, and its pointer is cleared so
        // that nothing deletes it twice. The messages are emptied too, or those of the previous
        // case could satisfy this one.
        delete ocean;
        ocean = nullptr;
        environment.reset();
        messages->debug.clear();
        // The altered source has to be in place before the environment and the ocean are built,
        // since the effect is loaded on the way.
        UseResources({}, {{"flat-fft.fx", c.source}});
        ASSERT_TRUE(InitializeEnvironment());
        EXPECT_FALSE(CreateOcean());
        EXPECT_THAT(OceanMessages(), Contains(c.message));
        EXPECT_THAT(OceanMessages(), Contains("Failed to initialize the wake manager."));
    }
    // Without prop washes the effects need no wash array.
    delete ocean;
    ocean = nullptr;
    environment.reset();
    messages->debug.clear();
    UseResources({}, {{"flat-fft.fx", std::regex_replace(grid, std::regex("washes\\[MAX_PROP_WASHES\\]"), "rinses[3]")}});
    ASSERT_TRUE(InitializeEnvironment());
    // With a limit of zero the renamed wash array is not missed, and creation succeeds without a
    // message.
    Configuration::Set("max-prop-wash-dx9", "0");
    EXPECT_TRUE(CreateOcean());
    EXPECT_THAT(OceanMessages(), IsEmpty());
}

// Spray systems are kept for each pair of context and camera. Two cameras draw the same spray, and
// then one is deleted to show that its systems go while the other camera's stay.
TEST_F(DX9WakesAndSprayTest, EachCameraDrawsWakeSpraysWithItsOwnSystems)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    auto* wakes = static_cast<WakeManagerDirectX9*>(ocean->GetWakeManager());
    auto* other = new Camera(FLAT_YUP);
    // The second camera gets the matrices of the first, so the two differ only in identity;
    // separate systems cannot come from a different view.
    other->SetCameraMatrix(&camera->GetModelviewMatrix().elem[0][0]);
    other->SetProjectionMatrix(&camera->GetProjectionMatrix().elem[0][0]);
    wakes->AddSprayAt(WAKE_SPRAY, 5.0, Vector3(0, 0, -50), 1.0, -1.0, 1.0);
    // The sprays are drawn directly here and not through DrawFrame, so the test opens and closes
    // the scene itself.
    device->BeginScene();
    wakes->DrawSprays(1.0, SeaFrameAt(*environment, nullptr), nullptr, camera);
    wakes->DrawSprays(1.0, SeaFrameAt(*environment, nullptr), nullptr, other);
    device->EndScene();
    WakeSprayContextData* first = wakes->FindSprayRecord(nullptr, camera);
    WakeSprayContextData* second = wakes->FindSprayRecord(nullptr, other);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->GetSystems()[0], second->GetSystems()[0]);
    EXPECT_EQ(first->GetCount(), 10);
    EXPECT_EQ(first->GetSystems()[0]->GetAlpha(), 0.5f) << "wake-spray-transparency";
    const std::vector<D3D9Test::DrawCall> draws =
        DrawsWith(MarovaTest::EffectOf(wakes->GetParticleShader(nullptr, nullptr)));
    ASSERT_EQ(draws.size(), 2u) << "one started system for each camera";
    EXPECT_EQ(draws[0].type, D3DPT_POINTLIST);
    EXPECT_EQ(draws[0].primitiveCount, 10u);
    // Fetched before the camera is deleted, because its record can no longer be asked for the
    // buffer afterwards.
    IDirect3DVertexBuffer9* buffer = static_cast<ParticleSystemDirectX9*>(second->GetSystems()[0])->GetVertexBuffer();
    ASSERT_NE(buffer, nullptr);
    delete other;
    EXPECT_EQ(D3D9Test::RefCount(buffer), 0u) << "the camera's systems go with it";
    EXPECT_NE(wakes->FindSprayRecord(nullptr, camera), nullptr);
}

// The ring has ten slots, of which nine are used. Seven particles fill slots 0 to 6, an empty
// start changes nothing, and five more find only slots 7 and 8 left before the cursor returns to
// 0.
TEST_F(DX9WakesAndSprayTest, StartMultipleWritesARingThatSkipsItsLastSlot)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    IDirect3DTexture9* spray = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &spray, nullptr), D3D_OK);
    {
        // The inner block destroys the system before the texture it was given is released at the
        // end.
        ParticleSystemDirectX9 system(environment.get());
        ASSERT_TRUE(system.Initialize(ocean->GetProjectedGrid(), 10, reinterpret_cast<std::uint64_t>(spray)));
        // The origin is static and so shared by all particle systems. Start times are stored
        // relative to it: a start at 42 with the origin at 40 is written as 2.
        EXPECT_EQ(ParticleSystemDirectX9::GetTimeOrigin(), 0.0);
        ParticleSystem::PositionList seven(7, Vector3(1, 2, 3));
        ASSERT_TRUE(system.StartMultiple(40.0, seven, Vector3(0, 1, 0), 0.0f, 2.0f, 0.0f, 0.0f, 0.5f, 0.0f, nullptr, camera));
        EXPECT_EQ(ParticleSystemDirectX9::GetTimeOrigin(), 40.0) << "the first start of the process";
        EXPECT_EQ(system.GetParticleCursor(), 7);
        D3D9Test::ClearLog(device);
        ASSERT_TRUE(system.StartMultiple(41.0, ParticleSystem::PositionList(), Vector3(0, 1, 0), 0.0f, 2.0f, 0.0f, 0.0f,
                                         0.5f, 0.0f, nullptr, camera));
        EXPECT_THAT(D3D9Test::CommandNames(device), IsEmpty()) << "an empty list changes nothing";
        EXPECT_EQ(system.GetParticleCursor(), 7);

        ParticleSystem::PositionList five(5, Vector3(4, 5, 6));
        ASSERT_TRUE(system.StartMultiple(42.0, five, Vector3(0, 1, 0), 0.0f, 2.0f, 0.0f, 0.0f, 0.5f, 0.0f, nullptr, camera));
        // Two of the five particles were written. The other three did not wrap round to the front,
        // since slot 0 still holds the first start's position below.
        EXPECT_EQ(system.GetParticleCursor(), 0);
        const std::vector<float> vertices = D3D9Test::ReadAs<float>(system.GetVertexBuffer());
        // Ten slots of eight floats. A slot holds the position, the start time, the velocity
        // (direction (0, 1, 0) times speed 2 gives (0, 2, 0)) and the size.
        ASSERT_EQ(vertices.size(), 80u);
        // Slot 0 from the first start: its start time counts from the origin.
        EXPECT_THAT(std::vector<float>(vertices.begin(), vertices.begin() + 8),
                    ElementsAre(1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 2.0f, 0.0f, 480.0f * 0.5f));
        // Slots 7 and 8 from the second; slot 9 was never written.
        EXPECT_THAT(std::vector<float>(vertices.begin() + 56, vertices.begin() + 60), ElementsAre(4.0f, 5.0f, 6.0f, 2.0f));
        // Float 64 is 8 x 8, the x of slot 8; float 72 below is 9 x 8, the start of slot 9.
        EXPECT_EQ(vertices[64], 4.0f);
        std::uint32_t unwritten;
        // Copies the raw bits, as the check is for a byte pattern and not for a float value.
        std::memcpy(&unwritten, &vertices[72], 4);
        EXPECT_EQ(unwritten, 0xCDCDCDCDu);
    }
    spray->Release();
}

TEST_F(DX9WakesAndSprayTest, EachSprayStyleDrawsWithItsBlendAndLight)
{
    struct Case {
        const char* name;
        const char* key;
        DWORD source;
        DWORD destination;
        bool directionalLight;
    };
    // A null key leaves the default style in force. Only the traditional style expects the
    // directional light to count.
    for (const Case& c : {Case{"soft additive", nullptr, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, false},
                          Case{"pure additive", "particles-pure-additive-blend", D3DBLEND_ONE, D3DBLEND_ONE, false},
                          Case{"traditional", "particles-traditional-blend", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true}}) {
        SCOPED_TRACE(c.name);
        // The ocean is rebuilt for each style, with the key set before CreateOcean.
        delete ocean;
        ocean = nullptr;
        environment.reset();
        ASSERT_TRUE(InitializeEnvironment());
        if (c.key) Configuration::Set(c.key, "yes");
        ASSERT_TRUE(CreateOcean());
        environment->SetDirectionalLight(Vector3(0, 1, 0), Vector3(0.5, 0.5, 0.5));
        environment->SetAmbientLight(0.25, 0.25, 0.25);
        auto* wakes = static_cast<WakeManagerDirectX9*>(ocean->GetWakeManager());
        wakes->AddSprayAt(WAKE_SPRAY, 5.0, Vector3(0, 0, -50), 1.0, -1.0, 1.0);
        D3D9Test::ClearLog(device);
        device->BeginScene();
        wakes->DrawSprays(1.0, SeaFrameAt(*environment, nullptr), nullptr, camera);
        device->EndScene();
        const std::vector<D3D9Test::DrawCall> draws =
            DrawsWith(MarovaTest::EffectOf(wakes->GetParticleShader(nullptr, nullptr)));
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].state.renderStates[D3DRS_SRCBLEND], c.source);
        EXPECT_EQ(draws[0].state.renderStates[D3DRS_DESTBLEND], c.destination);
        EXPECT_EQ(draws[0].state.renderStates[D3DRS_POINTSPRITEENABLE], static_cast<DWORD>(TRUE));
        // Ambient 0.25 plus directional 0.5 gives 0.75 where the directional light counts; the
        // additive styles get the ambient 0.25 alone.
        const float light = c.directionalLight ? 0.75f : 0.25f;
        EXPECT_THAT(draws[0].effect->Values("lightColor"), ElementsAre(light, light, light, 1.0f));
        EXPECT_FLOAT_EQ(draws[0].effect->Float("transparency"), 0.5f);
        EXPECT_THAT(draws[0].effect->Values("g"), ElementsAre(0.0f, FloatEq(-9.81f), 0.0f, 1.0f));
        // The states checked above were recorded with the draw. These are read after it, to show
        // that point sprites and blending are switched off again for the host.
        const D3D9Test::DeviceState after = D3D9Test::CaptureState(device);
        EXPECT_EQ(after.renderStates[D3DRS_POINTSPRITEENABLE], static_cast<DWORD>(FALSE));
        EXPECT_EQ(after.renderStates[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
    }
}
