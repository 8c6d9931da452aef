// The scene's start, in the order its parts need each other, its frame and
// its end.
#include "Environment.h"

#include "FrameLimit.h"
#include "JobPool.h"
#include "LightningFlash.h"
#include "OceanSettings.h"
#include "ReflectionManager.h"
#include "SkyFileNotices.h"
#include "base/DemoClock.h"
#include "base/SceneFlags.h"
#include "models/Buoy.h"
#include "models/ContainerShip.h"
#include "models/CruiseShip.h"
#include "models/Helicopter.h"
#include "terrain/TerrainGL.h"
#include "terrain/TerrainManager.h"
#include "gl/CompressedTexture.h"
#include "ui/GlutText.h"
#include "ui/WaitCursor.h"

#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>
#include <HalvanePlatform/CRandom.h>
#include <HalvanePlatform/Clock.h>
#include <HalvanePlatform/DebugOutput.h>
#include <Welkara/Allocator.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/ResourceLoader.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

namespace {

// The ocean library's default generator draws from the C run-time sequence,
// so this seed gives the same waves on every run.
constexpr std::uint32_t kRandomSeed = 1214756010;

} // namespace

Environment::Environment()
{
    m_camera.x = g_layerCenter[0];
    m_camera.y = 200.0;
    m_camera.z = g_layerCenter[1];
    m_camera.yaw = 108.0;
    m_camera.pitch = -7.0;
    m_startTime = Platform::SecondsSinceEpoch();
}

bool Environment::SetUp(const SceneSetup& setup)
{
    auto progress = [&setup](double share) {
        if (setup.progress)
            setup.progress(share);
    };
    m_decks.SetChoice(setup.decks);
    if (setup.clock)
        m_clock.SetSource(setup.clock);
    // The waves and the models move on the scene's clock too.
    SetDemoClockSource([this] { return m_clock.Now(); });
    Platform::CSRand(kRandomSeed);
    StartGlutText();

    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%u", static_cast<unsigned>(m_startTime));
    SDL_SetClipboardText(stamp);

    // Without water the scene still runs: the ocean reports its own failures.
    if (!StartOcean(setup))
        m_parts.ReleaseOcean();
    progress(0.3);

    const int skyResult = StartSky(setup.skyResourceFolder);
    if (skyResult != Welkara::Atmosphere::kOk) {
        const Welkara::ResourceLoader* loader = Welkara::GetProcessResourceLoader();
        Platform::ShowAlert("Halvane", SkyStartFailureMessage(skyResult, setup.skyResourceFolder,
            loader ? loader->GetUnusableResources() : std::vector<std::string>()));
        return false;
    }
    m_parts.skyNotices->SetFolder(setup.skyResourceFolder);
    // Before any deck is made: a deck's growth counts from the clock's reading.
    m_world.StartSkyClock();
    m_parts.atmosphere->EnableLensFlare(true);
    m_parts.atmosphere->SetConfigOption("cloud-light-change-angle", "0.1");
    m_parts.atmosphere->SetConfigOption("enable-precipitation-visibility-effects", "no");
    m_parts.atmosphere->GetConditions()->SetTurbidity(3.0);

    // Every overlay button is a compressed texture.
    if (!HasCompressedTextures()) {
        Platform::ShowAlert("ERROR", kNoCompressedTextures);
        return false;
    }
    progress(0.5);
    {
        WaitCursor wait;
        BuildTourScene();
        progress(0.55);
        StartTerrain();
    }
    progress(0.95);

    if (m_parts.oceanEnvironment) {
        Marova::BreakingWavesParameters& waves = g_breakingWaves.Get();
        waves.direction = Marova::Vector3(0.0, 0.0, -1.0);
        waves.direction.Normalize();
        waves.surgeDepth = 1.0f;
        waves.depthFalloff = 5.0f;
        waves.amplitude = 10.0f;
        waves.ComputeDerivedValues();
        m_parts.oceanEnvironment->SetBreakingWavesParameters(waves);

        // Without framebuffer objects the water shows no planar reflection.
        m_parts.reflection = std::make_unique<ReflectionManager>();
        if (!m_parts.reflection->Init())
            m_parts.reflection.reset();
    }
    if (m_parts.ocean) {
        m_parts.ocean->SetChoppiness(1.3f);
        CreateSceneObjects();
    }

    // The tour switches them on when it shows the water.
    g_reflectionsOn = false;
    g_drawOcean = false;
    g_oceanHeightMapOn = false;
    g_scene = this;
    if (setup.interactive)
        SetInteractiveMode(true);
    ReportSkyFiles();
    progress(1.0);
    return true;
}

bool Environment::Render()
{
    // Decks the worker has grown go to the sky as soon as they can.
    m_decks.Growth().Poll();
    // Files the sky read since (a deck's finish, a first draw) may be missing.
    ReportSkyFiles();
    // A frame in which a tour step fires draws nothing.
    if (AdvanceTour())
        return false;
    m_frame.Draw();
    // The frame limit may end the process here: the worker that grows the
    // decks would go on reading the sky's settings as the end destroys them.
    CountDrawnFrame([this] { m_decks.StopGrowth(); });
    // The first picture is out: the decks not shown yet grow meanwhile.
    if (m_growDecksInBackground)
        m_decks.Growth().StartWorker();
    return true;
}

bool Environment::StartOcean(const SceneSetup& setup)
{
    const std::string& folder = setup.oceanResourceFolder;
    if (folder.empty())
        return false;
    m_parts.oceanLoader = new Marova::ResourceLoader(folder.c_str(), false);
    m_parts.oceanEnvironment = new Marova::Environment();
    if (!m_parts.oceanLoader || !m_parts.oceanEnvironment)
        return false;
    if (m_parts.oceanEnvironment->Initialize(
            Marova::FLAT_YUP, Marova::OPENGL_LEGACY, m_parts.oceanLoader, nullptr, false) != Marova::SUCCEEDED)
        return false;
    ConfigureDemoOcean(setup.width, setup.height, static_cast<bool>(setup.clock));
    m_parts.ocean = Marova::Ocean::Create(m_parts.oceanEnvironment, Marova::JONSWAP, true, true, 1);
    return m_parts.ocean != nullptr;
}

void Environment::StartTerrain()
{
    // Without multitexturing (reported by InitTerrainGL) there is no terrain.
    if (!InitTerrainGL())
        return;
    m_parts.terrain = std::make_unique<TerrainManager>();
    m_parts.terrain->LoadTiles();
    // Drawn before the sea, the terrain hides the sea under it.
    const std::vector<float>& heights = m_parts.terrain->HeightMap();
    if (m_parts.ocean && heights.size() == static_cast<std::size_t>(TerrainManager::kHeightMapSize) *
                                              TerrainManager::kHeightMapSize) {
        double m[16];
        m_parts.terrain->GetHeightMap(m);
        // OpenGL's column order is the ocean's row-vector layout.
        const Marova::Matrix4 worldToMap(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11],
                                         m[12], m[13], m[14], m[15]);
        m_parts.ocean->SetHidingTerrain(heights.data(), TerrainManager::kHeightMapSize,
                                        TerrainManager::kHeightMapSize, worldToMap);
    }
}

void Environment::CreateSceneObjects()
{
    // Each starts hidden; the tour shows them.
    m_parts.cruiseShip = std::make_unique<CruiseShip>(m_parts.ocean);
    m_parts.cruiseShip->SetPosition(52706, 0, -77350);
    m_parts.cruiseShip->SetSpeed(15.0);
    m_parts.cruiseShip->SetDirection(0, 0, -1);
    m_parts.containerShip = std::make_unique<ContainerShip>();
    m_parts.containerShip->SetPosition(54000, 0, -78000);
    m_parts.buoy = std::make_unique<Buoy>(m_parts.ocean);
    m_parts.buoy->SetPosition(55000, 0, -79000);
    m_parts.helicopter = std::make_unique<Helicopter>(m_parts.ocean);
    m_parts.helicopter->SetPosition(54000, 70, -80000);
    for (Model3D* model : m_parts.Models())
        model->SetVisible(false);
}

int Environment::StartSky(const std::string& folder)
{
    void* block = Welkara::GetDefaultAllocator()->Allocate(sizeof(Welkara::Atmosphere));
    if (!block)
        return -1;
    m_parts.atmosphere = new (block) Welkara::Atmosphere();
    // The libraries start no thread: the dawn deck's relight, a thousand
    // clouds in a frame, runs on the scene's own.
    m_parts.skyJobs = std::make_unique<JobPool>(JobPool::WorkersForThisMachine());
    m_parts.atmosphere->SetJobRunner(m_parts.skyJobs.get());
    return m_parts.atmosphere->Initialize(0, folder.c_str(), true, nullptr);
}

void Environment::ReportSkyFiles()
{
    if (const Welkara::ResourceLoader* loader = Welkara::GetProcessResourceLoader())
        m_parts.skyNotices->ReportUnusableFiles(loader->GetUnusableResources());
}

Environment::~Environment()
{
    // Its worker may be growing a deck of the sky.
    m_decks.StopGrowth();
    ReleaseTerrainGL();
    m_parts.cruiseShip.reset();
    m_parts.helicopter.reset();
    m_parts.containerShip.reset();
    m_parts.buoy.reset();
    if (m_parts.atmosphere) {
        m_parts.atmosphere->~Atmosphere();
        Welkara::GetDefaultAllocator()->Free(m_parts.atmosphere);
        m_parts.atmosphere = nullptr;
    }
    m_parts.terrain.reset();
    // A pause between releasing the sky and releasing the ocean.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    m_parts.ReleaseOcean();
    m_parts.reflection.reset();
    m_buttons.List().DeleteAll();
    // The scene's clock may go with the scene.
    SetDemoClockSource(nullptr);
}

void Environment::ClampCamera(double& x, double& y, double& z) const
{
    // Under the interactive decks, not up into them: from above, a deck whose
    // base is 1500 m lies on the hills like smoke, and in it the view is grey.
    const double ceiling = m_decks.LowestInteractiveBase();
    if (m_parts.terrain)
        m_parts.terrain->ClampCamera(x, y, z, ceiling);
    else
        ClampCameraOverGround(0.0, x, y, z, ceiling);
}

void Environment::AdjustGamma(double delta)
{
    if (m_parts.atmosphere)
        m_parts.atmosphere->SetGamma(m_parts.atmosphere->GetGamma() + delta);
}

void Environment::AdjustTurbidity(double delta)
{
    if (!m_parts.atmosphere)
        return;
    Welkara::AtmosphericConditions* conditions = m_parts.atmosphere->GetConditions();
    conditions->SetTurbidity(std::min(8.0, std::max(1.8, conditions->GetTurbidity() + delta)));
}

void Environment::ForceRelight()
{
    if (m_parts.atmosphere)
        m_parts.atmosphere->ForceLightingRecompute();
}

