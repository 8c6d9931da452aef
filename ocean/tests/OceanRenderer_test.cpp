// The ocean through a registered renderer factory whose parts record what
// the ocean asks of them: the draw and patch roads, shader reloads, decals,
// partial failures and the water model's rebuild after a failed GPU update.
#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Decal.h>
#include <Marova/Ocean.h>
#include <Marova/SprayBounds.h>

#include "decals/DecalManager.h"
#include "base/EnvironmentRendererHelper.h"
#include "godrays/GodRays.h"
#include "environment/OceanRendererFactory.h"
#include "environment/OceanRendererRegistry.h"
#include "particles/ParticleSystemManager.h"
#include "grid/ProjectedGrid.h"
#include "environment/RendererHelperRegistry.h"
#include "particles/SprayManager.h"
#include "wakes/WakeManager.h"
#include "water/WaterModel.h"
#include "support/InitializedEnvironment.h"
#include "support/ViewMatrices.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Marova;

namespace {

// A log in call order that all the fakes share. Tests compare it as a whole, so an extra, missing
// or reordered call fails just as a wrong one does.
std::vector<std::string> g_calls;
void Call(const std::string& what) { g_calls.push_back(what); }

// What the fakes do, reset by the fixture.
struct Behaviour {
    bool waterInitializes = true;       // every water model made from now on
    bool waterUpdates = true;
    bool decalsInitialize = true;
    bool godRaysInitialize = true;
    bool decalsVisible = true;
    // The alive counts go up in the fakes' constructors and down in their destructors, which lets
    // a test see a leaked part or one deleted too early.
    int waterModelsAlive = 0;
    int decalsAlive = 0;
    int waterUpdatesSeen = 0;
} g_behaviour;

class FakeHelper : public EnvironmentRendererHelper {
public:
    bool Initialize() override { return true; }
};
EnvironmentRendererHelper* MakeHelper(Environment&) { return new FakeHelper; }

// Stands in for the wave computation with a flat sea at height 0. It reads its results from
// g_behaviour at the time of each call, so a test can let the first model succeed and make a later
// step fail.
class FakeWaterModel : public WaterModel {
public:
    explicit FakeWaterModel(Environment* environment) : WaterModel(environment) { ++g_behaviour.waterModelsAlive; }
    ~FakeWaterModel() override { --g_behaviour.waterModelsAlive; }
    bool Initialize(const WaterModelInitRecord& record, bool) override
    {
        // Kept so that a test can tell a first model from one rebuilt without GPGPU.
        noGPGPU = record.noGPGPU;
        return g_behaviour.waterInitializes;
    }
    bool Update(double, const SeaFrame&) override
    {
        // Counted before the result is decided, so an update that reports failure is included.
        ++g_behaviour.waterUpdatesSeen;
        return g_behaviour.waterUpdates;
    }
    float GetHeight(const Vector3&, ProjectedGrid*, Vector3& normal, bool, Camera*) override
    {
        normal = Vector3(0, 0, 1);
        return 0.0f;
    }
    void GetBreakingWaveDirection(Vector3&, Environment*, Camera*) override {}
    void GetTextures(void*& slopeFoam, void*& displacement) override
    {
        // Addresses of this object's own members serve as texture handles. They differ between
        // live models, which lets a test check whose textures were passed on.
        slopeFoam = &slopeFoamTexture;
        displacement = &displacementTexture;
    }
    bool noGPGPU = false;
    int slopeFoamTexture = 0;
    int displacementTexture = 0;
};

// Turns the grid's calls into log entries that carry the flags worth checking. The flags are
// bools, which std::to_string prints as 0 or 1, so a surface patch reads "grid patch above=1
// depth=0 decals=0".
class FakeGrid : public ProjectedGrid {
public:
    FakeGrid() : ProjectedGrid(false) {}
    bool SetupContext(Stream*, Camera*) override { return Record("grid setup"); }
    bool SetPatchShader(double, int, int, bool, const Matrix4*, bool above, bool depthPass, bool decalPass, Stream*,
                        Camera*) override
    {
        return Record("grid patch above=" + std::to_string(above) + " depth=" + std::to_string(depthPass) +
                      " decals=" + std::to_string(decalPass));
    }
    bool UnsetPatchShader(bool depthPass, bool, Stream*, Camera*) override
    {
        return Record("grid unset depth=" + std::to_string(depthPass));
    }
    void Draw(double, bool, bool above, bool decals, Stream*, Camera*) override
    {
        Record("grid draw above=" + std::to_string(above) + " decals=" + std::to_string(decals));
    }
    bool PushState(Stream*) override { return Record("push"); }
    bool PopState(Stream*) override { return Record("pop"); }
    bool SetDefaultState(Stream*) override { return Record("default state"); }
    bool ReloadShaders(const UserShaderList&, bool) override { return Record("grid reload"); }
    // A recognisable value: it comes back in "decals draw depth=42", which shows that the decals
    // were given the grid's depth texture.
    std::uint64_t GetDepthTexture(Stream*, Camera*) override { return 42; }

private:
    // Returns true so that an override can log its call and report success in one statement.
    bool Record(const std::string& what)
    {
        Call(what);
        return true;
    }
};

class FakeParticles : public ParticleSystemManager {
public:
    void Draw(double, const SeaFrame&, void*, Camera*) override { Call("wake particles draw"); }
};

class FakeWakeManager : public WakeManager {
public:
    using WakeManager::WakeManager;
    void DrawSprays(double, const SeaFrame&, Stream*, Camera*) override { Call("wake sprays"); }
    void ClearSprays() override { Call("clear sprays"); }
    // Hands out a member, so the manager keeps ownership and each camera gets the same particles.
    ParticleSystemManager* GetParticleManager(Camera*) override { return &particles; }
    FakeParticles particles;
};

class FakeSprayManager : public SprayManager {
public:
    using SprayManager::SprayManager;
    bool DrawSprays(double, const SeaFrame&, const SprayBounds* bounds, Stream*, Camera*) override
    {
        // Logs only whether bounds were passed, which separates a patch drawn with bounds from a
        // full draw.
        Call(bounds ? "spray draw bounded" : "spray draw");
        return true;
    }
    std::uint64_t GetParticleShader(Stream*, Camera*) override { return 0; }
    bool ReloadShaders(const UserShaderList&) override
    {
        Call("spray reload");
        return true;
    }
    void SetupContext(Stream*, Camera*) override { Call("spray setup"); }
};

// Counts itself alive so the tests can follow who deletes a decal. Its buffer creation is logged
// because that is the one call expected when a decal is added.
class FakeDecal : public Decal {
public:
    FakeDecal(Environment* environment, std::uint64_t texture, double size) : Decal(environment, texture, size)
    {
        ++g_behaviour.decalsAlive;
    }
    ~FakeDecal() override { --g_behaviour.decalsAlive; }
    bool CreateBuffers() override
    {
        Call("decal buffers");
        return true;
    }
    bool Draw(bool, Stream*) override { return true; }
};

class FakeDecalManager : public DecalManager {
public:
    using DecalManager::DecalManager;
    Decal* CreateDecal(std::uint64_t texture, double size) override
    {
        // The new decal belongs to the caller; this manager does not add it to its own list here.
        return new FakeDecal(environment_, texture, size);
    }
    void Draw(std::uint64_t depthTexture, Stream*, Camera*) override
    {
        Call("decals draw depth=" + std::to_string(depthTexture));
    }
    // Asking leaves no trace in the log, while the update below does. Both give the same answer,
    // so the log shows updates without the queries between them.
    bool HasVisibleDecals(Stream*, Camera*) override { return g_behaviour.decalsVisible; }
    bool UpdateVisibleDecals(Stream*, Camera*) override
    {
        Call("decals update");
        return g_behaviour.decalsVisible;
    }
    bool Initialize(Stream*) override { return g_behaviour.decalsInitialize; }
    bool ReloadShaders(const UserShaderList&) override
    {
        Call("decals reload");
        return true;
    }
    std::uint64_t GetShader(Stream*, Camera*) override { return 0; }
    void SetupContext(Stream*, Camera*) override { Call("decals setup"); }
};

class FakeGodRays : public GodRays {
public:
    using GodRays::GodRays;
    std::uint64_t GetShader(Stream*, Camera*) override { return 0; }
    bool Draw(ProjectedGrid*, Stream*, Camera*) override
    {
        Call("god rays");
        return true;
    }
    // This is where the fixture makes god rays fail: a false result here has to end in an ocean
    // without them.
    bool CreateBuffers(const GodRaysParameters&) override { return g_behaviour.godRaysInitialize; }
    bool DrawRays(const GodRaysParameters&, Stream*, Camera*) override { return true; }
    void ReleaseBuffers() override {}
    bool ReloadShaders(const UserShaderList&) override
    {
        Call("god rays reload");
        return true;
    }
    void SetupContext(Stream*, Camera*) override { Call("god rays setup"); }
};

// The entries are matched by position, so their order must follow the fields of
// OceanRendererFactory. The lambdas capture nothing, which is what allows them to become plain
// function pointers. The last slot is left null.
const OceanRendererFactory kFakeFactory = {
    [](bool, const UserShaderList&) -> ProjectedGrid* { return new FakeGrid; },
    [](Environment* e, double scale, const UserShaderList&) -> WakeManager* { return new FakeWakeManager(e, scale); },
    [](Environment* e, const UserShaderList&) -> SprayManager* { return new FakeSprayManager(e); },
    [](Environment* e, const UserShaderList&) -> DecalManager* { return new FakeDecalManager(e); },
    [](Environment* e) -> GodRays* { return new FakeGodRays(e); },
    [](Environment* e, WaterModelType, int) -> WaterModel* { return new FakeWaterModel(e); },
    nullptr,
};

} // namespace

// Builds an environment whose OpenGL legacy renderer consists of the fakes above. Registrations
// are global to the process, so the earlier ones are saved and put back afterwards; otherwise
// later tests in the same program would get these fakes.
class FakeRendererOcean : public testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        // A fresh value restores the switches and zeroes the counts, whatever the previous test
        // left in them.
        g_behaviour = Behaviour();
        // Both registrations come before the environment is initialised for this renderer, so the
        // fakes are already in place when it looks for its parts.
        previousHelper_ = RendererHelperRegistry::Register(OPENGL_LEGACY, MakeHelper);
        previousFactory_ = OceanRendererRegistry::Register(OPENGL_LEGACY, &kFakeFactory);
        environment_ = new MarovaTest::InitializedEnvironment(FLAT_ZUP, OPENGL_LEGACY);
        ASSERT_EQ(environment_->GetInitializeResult(), SUCCEEDED);
        Place(environment_->Get()->GetDefaultCamera(), Vector3(0, 0, 20));
    }

    void TearDown() override
    {
        // The ocean goes before the environment it was created on. It is null when a test made
        // none or deleted its own, and deleting null does nothing.
        delete ocean;
        delete environment_;
        RendererHelperRegistry::Register(OPENGL_LEGACY, previousHelper_);
        OceanRendererRegistry::Register(OPENGL_LEGACY, previousFactory_);
    }

    // Aims the camera along +x and slightly down. The sea lies at z = 0, so the sign of the eye's
    // z puts the camera above or under the water.
    void Place(Camera* camera, const Vector3& eye)
    {
        const Matrix4 view = MarovaTest::LookAlong(eye, Vector3(1, 0, -0.1), Vector3(0, 0, 1));
        const Matrix4 projection = MarovaTest::Perspective(1.0, 1.5, 1.0, 10000.0);
        camera->SetCameraMatrix(&view.elem[0][0]);
        camera->SetProjectionMatrix(&projection.elem[0][0]);
    }

    void MakeOcean()
    {
        ocean = Ocean::Create(environment_->Get(), PHILLIPS, true, false, 0);
        ASSERT_NE(ocean, nullptr);
        // Drops whatever the parts logged while being built, so each test's log starts with its
        // own first call.
        g_calls.clear();
    }

    TestSupport::MessageCapture messages;
    MarovaTest::InitializedEnvironment* environment_ = nullptr;
    Ocean* ocean = nullptr;

private:
    RendererHelperRegistry::Factory previousHelper_ = nullptr;
    const OceanRendererFactory* previousFactory_ = nullptr;
};

TEST_F(FakeRendererOcean, BuildsEveryPartAndHandsTheGodRaysTheTextures)
{
    MakeOcean();
    EXPECT_NE(ocean->GetSprayManager(), nullptr);
    EXPECT_NE(ocean->GetDecalManager(), nullptr);
    ASSERT_NE(ocean->GetGodRays(), nullptr);
    auto* model = dynamic_cast<FakeWaterModel*>(ocean->GetWaterModel());
    ASSERT_NE(model, nullptr);
    // The first model is built with GPGPU allowed; it is given up only after a failed update.
    EXPECT_FALSE(model->noGPGPU);
    EXPECT_EQ(ocean->GetGodRays()->GetSlopeFoamTexture(), &model->slopeFoamTexture);
    EXPECT_EQ(ocean->GetGodRays()->GetDisplacementTexture(), &model->displacementTexture);
    EXPECT_EQ(ocean->GetSprayManager()->GetGrid(), ocean->GetProjectedGrid());
}

TEST_F(FakeRendererOcean, DrawRunsTheRoadInOrder)
{
    MakeOcean();
    ocean->Draw(1.0, true, true, true, nullptr, nullptr);
    // The decals are updated before the grid is drawn because the grid needs to know whether there
    // are any, and they are drawn after it with the grid's depth texture. The sprays are cleared
    // last, once the saved state has been restored.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"push", "default state", "decals update",
                                                 "grid draw above=1 decals=1", "decals draw depth=42", "wake sprays",
                                                 "spray draw", "pop", "clear sprays"}));

    g_calls.clear();
    ocean->DrawRaw(2.0, true, true, true, nullptr, nullptr);
    // The raw draw runs the same middle part but leaves saving and restoring the state to the
    // host, and it does not clear the sprays.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"default state", "decals update", "grid draw above=1 decals=1",
                                                 "decals draw depth=42", "wake sprays", "spray draw"}));

    g_calls.clear();
    ocean->EnableSpray(false);
    ocean->Draw(3.0, true, false, true, nullptr, nullptr);
    // Two things are off here. Leaving out the water removes the grid and decal steps, and
    // disabling spray removes "spray draw"; the wake sprays are governed by neither and remain.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"push", "default state", "wake sprays", "pop", "clear sprays"}));
}

TEST_F(FakeRendererOcean, UnderWaterDrawsGodRaysOnlyWhenSwitchedOn)
{
    MakeOcean();
    Place(environment_->Get()->GetDefaultCamera(), Vector3(0, 0, -20));
    ocean->Draw(1.0, false, true, true, nullptr, nullptr);
    // Under water the grid is drawn with above=0 and both kinds of spray drop out. The god rays
    // are missing because they have not been enabled yet.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"push", "default state", "decals update",
                                                 "grid draw above=0 decals=1", "decals draw depth=42", "pop",
                                                 "clear sprays"}));
    g_calls.clear();
    ocean->EnableGodRays(true);
    // With the water left out the rays are still drawn, so they do not depend on the surface being
    // drawn in the same call.
    ocean->DrawRaw(2.0, false, false, true, nullptr, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"default state", "god rays"}));
}

TEST_F(FakeRendererOcean, DrawingAdvancesTheSimulationUntilTheHostDoes)
{
    MakeOcean();
    ocean->Draw(1.0, true, false, false, nullptr, nullptr);   // without water: never
    EXPECT_EQ(g_behaviour.waterUpdatesSeen, 0);
    ocean->Draw(1.0, true, true, false, nullptr, nullptr);
    ocean->Draw(2.0, true, true, false, nullptr, nullptr);
    EXPECT_EQ(g_behaviour.waterUpdatesSeen, 2);

    // Once the host has updated the simulation itself, drawing stops doing so: this call brings
    // the count to 3, and the draw at time 4 leaves it there.
    ocean->UpdateSimulation(3.0, nullptr);
    EXPECT_EQ(g_behaviour.waterUpdatesSeen, 3);
    ocean->Draw(4.0, true, true, false, nullptr, nullptr);
    EXPECT_EQ(g_behaviour.waterUpdatesSeen, 3);

    // The same time and camera update once; another camera far enough away
    // updates again.
    Camera* camera = environment_->Get()->GetDefaultCamera();
    // The first call counts because the time is new, giving 4; the second repeats both time and
    // camera and is skipped.
    ocean->UpdateSimulation(5.0, camera);
    ocean->UpdateSimulation(5.0, camera);
    EXPECT_EQ(g_behaviour.waterUpdatesSeen, 4);
    Camera* near = environment_->Get()->CreateCamera();
    // Ten units from the default camera at the same height, which has to lie within the motion
    // threshold for the count to stay at 4.
    Place(near, Vector3(10, 0, 20));
    ocean->UpdateSimulation(5.0, near);
    EXPECT_EQ(g_behaviour.waterUpdatesSeen, 4);
    Camera* far = environment_->Get()->CreateCamera();
    // Measured from the threshold itself, so the camera stays 50 units beyond it even if the
    // threshold changes.
    Place(far, Vector3(ocean->GetCameraMotionThreshold() + 50.0, 0, 20));
    ocean->UpdateSimulation(5.0, far);
    EXPECT_EQ(g_behaviour.waterUpdatesSeen, 5);
}

TEST_F(FakeRendererOcean, PatchRoad)
{
    MakeOcean();
    ocean->UpdateSimulation(1.0, nullptr);
    g_calls.clear();
    // Setting the patch shader pushes the state and unsetting it pops the state, so the two calls
    // must come in pairs. The matrix call between them adds nothing to the log.
    EXPECT_TRUE(ocean->SetPatchShader(1.0, 12, 0, false, nullptr, false, nullptr, nullptr));
    EXPECT_TRUE(ocean->SetPatchMatrix(Matrix4(), nullptr, nullptr));
    SprayBounds bounds;
    // Passing bounds is what turns the spray entry into "spray draw bounded". The wake particles
    // and the spray are drawn after the grid's shader is unset and before the state is popped.
    ocean->UnsetPatchShader(1.0, &bounds, false, nullptr, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"push", "grid patch above=1 depth=0 decals=0", "grid unset depth=0",
                                                 "wake particles draw", "spray draw bounded", "pop"}));

    g_calls.clear();
    // With this flag set the patch is drawn as a depth pass with decals: the decals are updated
    // before the state is pushed and drawn against the depth texture after the unset. No spray or
    // wake particles are drawn in this pass.
    ocean->SetPatchShader(1.0, 12, 0, false, nullptr, true, nullptr, nullptr);
    ocean->UnsetPatchShader(1.0, nullptr, true, nullptr, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"decals update", "push", "grid patch above=1 depth=1 decals=1",
                                                 "grid unset depth=1", "decals draw depth=42", "pop"}));
}

TEST_F(FakeRendererOcean, ReloadShadersAndSetupContext)
{
    MakeOcean();
    // Differs from the call below only in the first flag. With that off the reload is refused as a
    // whole, although two of the other flags are set, and no part is asked to do anything.
    EXPECT_FALSE(ocean->ReloadShaders(UserShaderList(), false, false, false, true, true));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(ocean->ReloadShaders(UserShaderList(), true, false, false, true, true));
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"grid reload", "spray reload", "decals reload", "god rays reload"}));
    g_calls.clear();
    EXPECT_TRUE(ocean->SetupContext(nullptr, nullptr));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"grid setup", "spray setup", "decals setup", "god rays setup"}));
}

TEST_F(FakeRendererOcean, DecalsStillOnTheWaterGoWithTheOcean)
{
    MakeOcean();
    Decal* kept = ocean->AddDecal(5, 10.0, Vector3(1, 2, 0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"decal buffers"}));
    EXPECT_NEAR(kept->GetPosition().y, 2.0, 1e-12);
    Decal* removed = ocean->AddDecal(6, 10.0, Vector3());
    EXPECT_EQ(ocean->GetDecalManager()->GetDecals().size(), 2u);
    EXPECT_EQ(g_behaviour.decalsAlive, 2);

    // Takes the decal off the manager's list and deletes it, so both counts fall from 2 to 1. Null
    // is accepted and changes neither.
    ocean->RemoveDecal(removed);
    ocean->RemoveDecal(nullptr);
    EXPECT_EQ(g_behaviour.decalsAlive, 1);
    EXPECT_EQ(ocean->GetDecalManager()->GetDecals().size(), 1u);

    delete ocean;
    // Cleared so that TearDown does not delete the ocean a second time.
    ocean = nullptr;
    EXPECT_EQ(g_behaviour.decalsAlive, 0);
}

TEST_F(FakeRendererOcean, FailedDecalsAndGodRaysAreLeftOut)
{
    // Set before the ocean is made, since the parts are initialised during its creation. Neither
    // failure is fatal: creation still succeeds and the part is simply absent.
    g_behaviour.decalsInitialize = false;
    g_behaviour.godRaysInitialize = false;
    MakeOcean();
    EXPECT_EQ(ocean->GetDecalManager(), nullptr);
    EXPECT_EQ(ocean->GetGodRays(), nullptr);
    EXPECT_TRUE(messages.DebugContains("Failed to initialize the decal manager."));
    EXPECT_TRUE(messages.DebugContains("Failed to initialize the god rays."));

    // Without a decal manager a decal is still deleted.
    FakeDecal* decal = new FakeDecal(environment_->Get(), 1, 1.0);
    // The count drops to 0, so the deletion is done by the ocean itself and does not rely on the
    // manager.
    ocean->RemoveDecal(decal);
    EXPECT_EQ(g_behaviour.decalsAlive, 0);
    ocean->EnableGodRays(true);
    ocean->Draw(1.0, true, true, true, nullptr, nullptr);
    // The missing manager shows as decals=0 and no decal entries, although decals are visible as
    // far as g_behaviour is concerned. Enabling god rays that do not exist is harmless.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"push", "default state", "grid draw above=1 decals=0",
                                                 "wake sprays", "spray draw", "pop", "clear sprays"}));
}

TEST_F(FakeRendererOcean, FailedWaterModelMeansNoOcean)
{
    g_behaviour.waterInitializes = false;
    // A failed water model, unlike failed decals, ends the creation. The count of 0 below shows
    // that the half-built model was deleted along with the ocean.
    EXPECT_EQ(Ocean::Create(environment_->Get(), PHILLIPS, false, false, 0), nullptr);
    EXPECT_TRUE(messages.DebugContains("Water model failed to initialize."));
    EXPECT_EQ(g_behaviour.waterModelsAlive, 0);
}

TEST_F(FakeRendererOcean, FailedUpdateRebuildsWithoutGPGPU)
{
    MakeOcean();
    // Used only as an address to compare with later, because the model it points to is deleted
    // during the rebuild.
    WaterModel* original = ocean->GetWaterModel();
    g_behaviour.waterUpdates = false;
    ocean->UpdateSimulation(1.0, nullptr);
    auto* replacement = dynamic_cast<FakeWaterModel*>(ocean->GetWaterModel());
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, original);
    EXPECT_TRUE(replacement->noGPGPU);
    // One model alive means the old one was deleted when the replacement took its place.
    EXPECT_EQ(g_behaviour.waterModelsAlive, 1);
    EXPECT_TRUE(messages.DebugContains("Original FFT implementation failed; recreating water model class without "
                                       "GPGPU support."));
    EXPECT_TRUE(messages.DebugContains("Water model successfully recreated."));
    // The god rays must be given the new textures, since the handles they held belonged to the
    // deleted model.
    EXPECT_EQ(ocean->GetGodRays()->GetSlopeFoamTexture(), &replacement->slopeFoamTexture);
}

TEST_F(FakeRendererOcean, FailedRebuildLeavesNoModelBehind)
{
    MakeOcean();
    // Both switches are turned only after the ocean exists, so its first model is sound. The
    // update then fails, and the replacement fails to initialise in turn.
    g_behaviour.waterUpdates = false;
    g_behaviour.waterInitializes = false;
    ocean->UpdateSimulation(1.0, nullptr);
    EXPECT_EQ(ocean->GetWaterModel(), nullptr);
    EXPECT_EQ(g_behaviour.waterModelsAlive, 0);
    EXPECT_FALSE(messages.DebugContains("Water model successfully recreated."));

    // Everything that reached the model before now does without it.
    float height = 0.0f;
    Vector3 normal;
    EXPECT_FALSE(ocean->GetHeight(Vector3(0, 0, 10), Vector3(0, 0, -1), height, normal, false, true, true, true,
                                  nullptr, false, nullptr));
    ocean->UpdateSimulation(2.0, nullptr);
    ocean->EnableGodRays(true);
    ocean->Draw(3.0, true, true, true, nullptr, nullptr);
    // Still 1, from the failed update that started the rebuild. The later update and draw find no
    // model to call and do not try to build another.
    EXPECT_EQ(g_behaviour.waterUpdatesSeen, 1);
}
