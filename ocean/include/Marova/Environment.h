#pragma once
// The ocean library's world: coordinate system and graphics interface, the
// resource loader, wind, swells and sea state, the light, fog and reflection
// settings the renderers hand to their shaders, the cameras, the per-camera
// terrain height maps and the random-number generator.
//
// The host creates one, calls Initialize and hands it to the oceans it
// creates; oceans register with it and are told when the swells change, when
// a height map is set and when the environment goes away. Apart from the
// height maps (guarded by their own mutex) an environment belongs to the
// host's thread.
#include <Marova/BreakingWavesParameters.h>
#include <Marova/Camera.h>
#include <Marova/CoordinateSystem.h>
#include <Marova/EnvironmentError.h>
#include <Marova/MarovaAllocator.h>
#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/MemObject.h>
#include <Marova/RendererType.h>
#include <Marova/Swell.h>
#include <Marova/Vector3.h>
#include <Marova/WindFetch.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace Marova {

class DefaultRandomNumberGenerator;
class EnvironmentListener;
class EnvironmentRendererHelper;
class RandomNumberGenerator;
class ResourceLoader;
struct MutexCell;

class Environment : public MemObject {
public:
    using CameraSet = std::set<Camera*, std::less<Camera*>, MarovaAllocator<Camera*>>;
    using WindFetchList = std::vector<WindFetch, MarovaAllocator<WindFetch>>;
    using SwellList = std::vector<Swell, MarovaAllocator<Swell>>;
    using UserHeightCallback = float (*)(const Vector3& position);

    Environment();
    ~Environment();

    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // Stores the settings, makes the default camera (also when a check fails
    // afterwards), loads "Marova.config" through the loader, prepares the
    // graphics helper and reads the environment's settings. Running it again
    // replaces the helper and keeps the default camera unless the coordinate
    // system changed. The device is the host's Direct3D device (none needed
    // for the OpenGL types and NO_RENDERER). A coordinate system or renderer
    // type outside its enumeration changes nothing and gives INVALID_ARGUMENT;
    // so does running it again while oceans made from the environment exist
    // (their renderers hold the helper's objects), giving OCEANS_EXIST.
    EnvironmentError Initialize(CoordinateSystem coordinateSystem, RendererType rendererType,
                                ResourceLoader* loader, void* device, bool hdr);
    // Whether the last Initialize succeeded; oceans are made only then.
    bool IsInitialized() const { return initialized_; }

    // Called by the oceans themselves. Unregistering removes every occurrence.
    void RegisterOcean(EnvironmentListener* ocean);
    void UnregisterOcean(EnvironmentListener* ocean);

    // Cameras: owned by the environment until it is destroyed.
    Camera* CreateCamera();
    const CameraSet& GetCameras() const { return cameras_; }
    Camera* GetDefaultCamera() const { return defaultCamera_; }
    // Forwarded to the default camera (OpenGL's column-major arrays, as the
    // sky takes them: see Camera); nothing without one.
    void SetCameraMatrix(const double* matrix);
    void SetProjectionMatrix(const double* matrix);
    void SetViewport(int x, int y, int width, int height);

    // Local up, east and north at a position; untouched for an unknown system.
    void GetLocalBasis(const Vector3& position, Vector3& up, Vector3& east, Vector3& north) const;

    CoordinateSystem GetCoordinateSystem() const { return coordinateSystem_; }
    RendererType GetRendererType() const { return rendererType_; }
    void* GetDevice() const { return device_; }
    // The helper of the graphics interface; null for NO_RENDERER or before a
    // successful Initialize.
    EnvironmentRendererHelper* GetRendererHelper() const { return rendererHelper_; }
    ResourceLoader* GetResourceLoader() const { return resourceLoader_; }
    RandomNumberGenerator* GetRandomNumberGenerator() const { return randomNumberGenerator_; }
    bool IsHDR() const { return hdr_; }
    bool GetAuxiliaryFlag() const { return auxiliaryFlag_; }
    double GetUnitScale() const { return unitScale_; }
    double GetSeaLevel() const { return seaLevel_; }
    float GetZoom() const { return zoom_; }
    float GetTransparency() const { return transparency_; }

    // Light. A colour component outside 0..1 is reported but kept; the
    // direction is stored normalised. Like every setter here, values no
    // caller can mean (NaN, infinities, negative lengths and speeds) are
    // reported and the call is ignored.
    void SetDirectionalLight(const Vector3& direction, const Vector3& color);
    const Vector3& GetLightDirection() const { return lightDirection_; }
    const Vector3& GetLightColor() const { return lightColor_; }
    void SetAmbientLight(double r, double g, double b);
    const Vector3& GetAmbientLight() const { return ambientLight_; }
    float GetSunIntensity() const { return sunIntensity_; }

    // Fog. Visibilities are in world units; the host's values are not scaled.
    void SetAboveWaterVisibility(double visibility, double r, double g, double b);
    double GetAboveWaterVisibility() const { return visibilityAbove_; }
    const Vector3& GetAboveWaterFogColor() const { return fogColorAbove_; }
    double GetBelowWaterVisibility() const { return visibilityBelow_; }
    const Vector3& GetBelowWaterFogColor() const { return fogColorBelow_; }
    // When switched on, replaces the below-water visibility in the below-water
    // fog density and the shallow-water attenuation.
    double GetBelowWaterAttenuationVisibility() const { return belowWaterAttenuationVisibility_; }
    bool IsBelowWaterAttenuationVisibilityOn() const { return useBelowWaterAttenuationVisibility_; }

    // Reflections.
    void SetEnvironmentMap(std::uint64_t cubeMap, const Matrix3& orientation);
    std::uint64_t GetEnvironmentMap() const { return environmentMap_; }
    Matrix3 GetEnvironmentMapMatrix() const { return environmentMapMatrix_; }
    // A map of 0 switches planar reflection off.
    void SetPlanarReflectionMap(std::uint64_t map, const Matrix3& orientation, float displacementScale);
    std::uint64_t GetPlanarReflectionMap() const { return planarReflectionMap_; }
    Matrix3 GetPlanarReflectionMapMatrix() const { return planarReflectionMatrix_; }
    float GetPlanarReflectionDisplacementScale() const { return planarReflectionDisplacementScale_; }

    // Breaking waves and the textures the renderers bind with them.
    void SetBreakingWavesParameters(const BreakingWavesParameters& parameters);
    const BreakingWavesParameters& GetBreakingWavesParameters() const { return breakingWaves_; }
    std::uint64_t GetBreakingWaveMap() const { return breakingWaveMap_; }
    Matrix4 GetBreakingWaveMapMatrix() const { return breakingWaveMapMatrix_; }
    std::uint64_t GetDepthMap() const { return depthMap_; }

    // Terrain under the water, per camera (null means the default camera). A
    // sample s of a height map means the height scale * s + offset.
    // SetHeightMap stores the texture and a copy of the world-to-texture
    // matrix (required: false without one) and, unless "do-height-map-copy"
    // is off, hands them to every registered ocean under the height-map mutex.
    bool SetHeightMap(std::uint64_t texture, const Matrix4* worldToTexture, void* context, Camera* camera);
    // The camera's texture and matrix; 0 and the output untouched without one.
    std::uint64_t GetHeightMap(Matrix4& worldToTexture, Camera* camera) const;
    std::uint64_t GetHeightMapTexture(Camera* camera) const;
    // The height maps' mutex cell. An ocean that reads them while it holds
    // its own lock takes this one first, as SetHeightMap does: one order
    // (environment, then ocean) for every thread.
    MutexCell* GetHeightMapMutex() const { return heightMapMutex_; }
    float GetHeightMapScale() const { return heightMapScale_; }
    float GetHeightMapOffset() const { return heightMapOffset_; }
    UserHeightCallback GetUserHeightCallback() const { return userHeightCallback_; }

    // Shader text put ahead of the renderers' own when user functions are
    // included; null adds nothing.
    const char* GetUserVertexShaderText() const { return userVertexShaderText_; }
    const char* GetUserFragmentShaderText() const { return userFragmentShaderText_; }

    // Wind: the sum of the fetches blowing at a position. A fetch whose speed
    // or fetch length is negative or not a number, whose speed is above
    // 340 m/s (as fast as sound), or whose direction is not a number, is
    // reported and not added.
    void AddWindFetch(const WindFetch& fetch, bool convertCompass);
    void ClearWindFetches() { windFetches_.clear(); }
    const WindFetchList& GetWindFetches() const { return windFetches_; }
    // Speed, direction in [-pi, pi] (0 without wind) and the largest fetch.
    void GetWind(const Vector3& position, double& speed, double& direction, double& fetchLength) const;

    // Swells. Negative heights or wavelengths, heights above 2474.6 m (the
    // fully developed sea of a 340 m/s wind), and values that are not finite
    // numbers, are reported and discarded.
    void AddSwell(float wavelength, float height, float direction, float phase, bool convertCompass);
    void ClearSwells();
    const SwellList& GetSwells() const { return swells_; }
    bool IsConfusedSea() const { return confusedSea_; }

    // Replaces the wind with one global fetch of the Beaufort number's speed.
    // A negative Beaufort number, one that is not a number, or one whose
    // speed is above 340 m/s changes nothing.
    void SimulateSeaState(double beaufort, double windDirection, bool convertCompass);
    // Wind from the sea state (0..9) and swell from the Douglas swell state
    // (0..9; 9 is a confused sea). Out-of-range states change nothing.
    void SetDouglasSeaScale(int seaState, float windDirection, unsigned swellState, float swellDirection,
                            bool convertCompass);
    // The wave height the wind at the default camera raises, or the largest
    // swell when that is higher.
    float GetMaximumWaveHeight() const;

private:
    struct HeightMap {
        std::uint64_t texture = 0;
        Matrix4 worldToTexture;
    };
    using HeightMapTable = std::map<Camera*, HeightMap, std::less<Camera*>,
                                    MarovaAllocator<std::pair<Camera* const, HeightMap>>>;
    using OceanList = std::vector<EnvironmentListener*, MarovaAllocator<EnvironmentListener*>>;

    EnvironmentError InitializeRendererHelper();
    void ReadSettings();
    void NotifySwellsChanged();

    CoordinateSystem coordinateSystem_ = FLAT_ZUP;
    RendererType rendererType_ = NO_RENDERER;
    void* device_ = nullptr;                       // the host's, not owned
    EnvironmentRendererHelper* rendererHelper_ = nullptr; // owned
    ResourceLoader* resourceLoader_ = nullptr;     // not owned
    RandomNumberGenerator* randomNumberGenerator_ = nullptr;
    DefaultRandomNumberGenerator* defaultRandomNumberGenerator_ = nullptr; // owned
    bool holdsConfiguration_ = false;              // this environment's Load succeeded
    bool initialized_ = false;                     // the last Initialize succeeded
    WindFetchList windFetches_;
    OceanList oceans_;                             // not owned
    SwellList swells_;
    bool confusedSea_ = false;
    Camera* defaultCamera_ = nullptr;
    CameraSet cameras_;                            // owned
    double unitScale_ = 1.0;                       // metres per world unit
    Vector3 lightDirection_;
    Vector3 lightColor_;
    Vector3 ambientLight_;
    double seaLevel_ = 0.0;
    bool hdr_ = false;
    bool auxiliaryFlag_ = false;
    double visibilityAbove_ = 1e9;
    double visibilityBelow_ = 100.0;
    float sunIntensity_ = 1.0f;
    Vector3 fogColorAbove_;
    Vector3 fogColorBelow_;
    std::uint64_t environmentMap_ = 0;
    std::uint64_t breakingWaveMap_ = 0;
    std::uint64_t depthMap_ = 0;
    float heightMapScale_ = 1.0f;
    float heightMapOffset_ = 0.0f;
    UserHeightCallback userHeightCallback_ = nullptr;
    char* userVertexShaderText_ = nullptr;         // library allocator
    char* userFragmentShaderText_ = nullptr;       // library allocator
    Matrix3 environmentMapMatrix_;
    Matrix4 breakingWaveMapMatrix_;
    HeightMapTable heightMaps_;
    MutexCell* heightMapMutex_ = nullptr;
    std::uint64_t planarReflectionMap_ = 0;
    Matrix3 planarReflectionMatrix_;
    float planarReflectionDisplacementScale_ = 0.0f;
    BreakingWavesParameters breakingWaves_;
    bool doHeightMapCopy_ = true;
    // The Douglas table, in world units.
    float douglasShortWavelength_ = 50.0f;
    float douglasAverageWavelength_ = 100.0f;
    float douglasLongWavelength_ = 200.0f;
    float douglasLowWaveHeight_ = 1.0f;
    float douglasModerateWaveHeight_ = 3.0f;
    float douglasHighWaveHeight_ = 4.5f;
    float zoom_ = 1.0f;
    double belowWaterAttenuationVisibility_ = 100.0;
    bool useBelowWaterAttenuationVisibility_ = false;
    float transparency_ = 1.0f;
};

} // namespace Marova
