#pragma once
// What the demo scene is made of: the two libraries and the scene's own
// objects. The scene (Environment) starts and owns them; each stays null
// until it has started, and for good when it cannot start (without the ocean
// there is no water and no scene object). The scene's pieces drive them
// through here.
#include <Marova/BreakingWavesParameters.h>
#include <Marova/Lazy.h>

#include <array>
#include <memory>

namespace Marova {
class Environment;
class Ocean;
class ResourceLoader;
} // namespace Marova

namespace Welkara {
class Atmosphere;
} // namespace Welkara

class Buoy;
class ContainerShip;
class CruiseShip;
class Helicopter;
class JobPool;
class Model3D;
class ReflectionManager;
class SkyFileNotices;
class TerrainManager;

struct SceneParts {
    SceneParts();
    SceneParts(const SceneParts&) = delete;
    SceneParts& operator=(const SceneParts&) = delete;
    ~SceneParts();

    // Both the ocean and its environment: the scene has water.
    bool HasWater() const { return ocean && oceanEnvironment; }
    // The scene objects in the order they are offered the camera: cruise
    // ship, container ship, buoy, helicopter (null where there is none).
    std::array<Model3D*, 4> Models() const;
    // Deletes the ocean, its environment and its loader, in that order.
    void ReleaseOcean();

    Welkara::Atmosphere* atmosphere = nullptr;
    // The threads the sky runs its jobs on, started with it; they outlive it.
    std::unique_ptr<JobPool> skyJobs;
    Marova::ResourceLoader* oceanLoader = nullptr;
    Marova::Environment* oceanEnvironment = nullptr;
    Marova::Ocean* ocean = nullptr;
    std::unique_ptr<TerrainManager> terrain;
    std::unique_ptr<ReflectionManager> reflection; // null without framebuffer objects
    std::unique_ptr<CruiseShip> cruiseShip;
    std::unique_ptr<ContainerShip> containerShip;
    std::unique_ptr<Buoy> buoy;
    std::unique_ptr<Helicopter> helicopter;
    // What the scene says of the sky's files it went without.
    std::unique_ptr<SkyFileNotices> skyNotices;
};

// The breaking-wave settings the scene gives its ocean environment, held
// while the tour calms the sea.
extern Marova::MAROVA_LAZY<Marova::BreakingWavesParameters> g_breakingWaves;
