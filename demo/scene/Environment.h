#pragma once
// The demo's scene controller (not Marova::Environment, which it holds): it
// starts both libraries on the view's OpenGL context, draws every frame of
// sky, water and overlay, and releases the libraries in a fixed order.
#include "Scene.h"

#include <Marova/BreakingWavesParameters.h>
#include <Marova/Lazy.h>
#include <Marova/Matrix3.h>
#include <Welkara/Matrix4.h>

#include <cstdint>
#include <memory>

namespace Marova {
class Environment;
class Ocean;
class ResourceLoader;
} // namespace Marova

namespace Welkara {
class Atmosphere;
}

class Buoy;
class ContainerShip;
class CruiseShip;
class FramePassTimes;
class Helicopter;
class Model3D;
class ReflectionManager;
class TerrainManager;

class Environment : public Scene {
public:
    static constexpr const char* kSkyStartFailure =
        "Couldn't initialize Welkara; please make sure you have the latest drivers installed from your 3D graphics "
        "card's manufacturer.";

    Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() override;

    // Starts the ocean (optional: without it the scene has no water) and the
    // sky (required: false after the message when it cannot start).
    bool SetUp(const SceneSetup& setup) override;
    void Render() override;
    void OnKeyUp(int virtualKey) override;
    void AdjustGamma(double delta) override;
    void AdjustTurbidity(double delta) override;
    void ForceRelight() override;
    void ClampCamera(double& x, double& y, double& z) const override;

    // The interactive cloud decks, made anew from their settings: the
    // previous deck goes, and a new one comes when the deck is enabled.
    void RebuildCirrusLayer();
    void RebuildStratusLayer();
    void SetCirrusSettings(double altitude, bool enabled);
    void GetCirrusSettings(double& altitude, bool& enabled) const;
    void SetStratusSettings(double altitude, double thickness, double coverage, bool enabled, int precipitationType,
                            double precipitationRate);
    void GetStratusSettings(double& altitude, double& thickness, double& coverage, bool& enabled,
                            int& precipitationType, double& precipitationRate) const;

    void SetupCamera();
    void RenderReflections();
    void UpdateLighting();
    void UpdateFog();
    void DrawModels(bool mirrored);
    void UpdateShadowsAndHeightMap();
    void DrawInfoBar();
    void DrawTitle();
    void DrawFade();

    Marova::Ocean* GetOcean() const { return m_ocean; }
    Marova::Environment* GetOceanEnvironment() const { return m_oceanEnvironment; }
    ReflectionManager* GetReflectionTarget() const { return m_reflection.get(); }
    // Two of the scene objects (null without the ocean).
    ContainerShip* GetContainerShip() const { return m_containerShip.get(); }
    Buoy* GetBuoy() const { return m_buoy.get(); }

    // Times the frame's sky, ocean and object passes into times from the next
    // frame on (null stops it). Meant for benchmarks: it waits for the OpenGL
    // work around each pass.
    void SetPassTimes(FramePassTimes* times) { m_passTimes = times; }

private:
    bool StartOcean(const std::string& folder);
    bool StartSky(const std::string& folder);
    void StartTerrain();
    void CreateSceneObjects();
    void DrawTerrain();

    char m_caption[256] = "";
    std::uint32_t m_captionStartTime = 0;
    std::int64_t m_startTime = 0; // calendar seconds since 1970 at construction

    Welkara::Atmosphere* m_atmosphere = nullptr;

    // Handles of the interactive decks in the sky's conditions (0: none),
    // and their settings.
    int m_cirrusHandle = 0;
    int m_stratusHandle = 0;
    bool m_cirrusEnabled = true;
    double m_cirrusAltitude = 8000.0;
    bool m_stratusEnabled = false;
    double m_stratusAltitude = 1800.0;
    double m_stratusThickness = 200.0;
    double m_stratusCoverage = 1.0;
    int m_stratusPrecipitationType = 1; // rain
    double m_stratusPrecipitationRate = 10.0;

    double m_fadeAlpha = 0.0; // opacity of the black full-screen quad
    bool m_showFrameRate = true;
    double m_terrainDrawDistance = 40000.0; // tiles beyond it are not drawn

    // Cloud shadows, refreshed when the wind at 100 m changes and moved with
    // the wind in between.
    void* m_shadowTexture = nullptr;
    Welkara::Matrix4 m_shadowTextureMatrix;
    Welkara::Matrix4 m_shadowMatrixA;
    Welkara::Matrix4 m_shadowMatrixB;
    double m_lastShadowWindDirection = -1.0;
    double m_lastShadowWindSpeed = -1.0;
    std::uint32_t m_lastShadowTime = 0;
    bool m_relightRequested = false;

    double m_visibility = 50000.0; // fog visibility distance

    Marova::Environment* m_oceanEnvironment = nullptr;
    Marova::Ocean* m_ocean = nullptr;
    Marova::ResourceLoader* m_oceanLoader = nullptr;
    Marova::Matrix3 m_reflectionTextureMatrix;

    std::unique_ptr<TerrainManager> m_terrain;
    std::unique_ptr<ReflectionManager> m_reflection;
    std::unique_ptr<CruiseShip> m_cruiseShip;
    std::unique_ptr<ContainerShip> m_containerShip;
    std::unique_ptr<Buoy> m_buoy;
    std::unique_ptr<Helicopter> m_helicopter;

    FramePassTimes* m_passTimes = nullptr;
};

// The scene once it is built; read by the lightning listener.
extern Environment* g_scene;
// The breaking-wave settings handed to the ocean environment.
extern Marova::MAROVA_LAZY<Marova::BreakingWavesParameters> g_breakingWaves;
// The fixed centre of the scene's cloud decks (x, z).
extern const double g_layerCenter[2];
