#pragma once
// The ocean the host holds. Created on an initialised environment, it builds
// the projected grid, water model, lighting model, wake manager, spray
// manager, decal manager and god rays for the environment's renderer type
// (through the factories in OceanRendererRegistry), advances the wave
// simulation, draws its parts in a fixed order, answers height and
// intersection queries, computes planar-reflection matrices and keeps the
// wake sources attached to it.
//
// With "thread-safe" (default on) one re-entrant mutex guards simulation,
// drawing and queries. Lock order: environment (height maps), then ocean.
// "context" is the host's command stream, null for the renderer's own; a
// null camera means the environment's default camera.
#include <Marova/EnvironmentListener.h>
#include <Marova/MarovaAllocator.h>
#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/MemObject.h>
#include <Marova/UserShaderList.h>
#include <Marova/Vector3.h>
#include <Marova/WaterModelInitRecord.h>
#include <Marova/WaterModelType.h>

#include <cstdint>
#include <vector>

namespace Marova {

class Camera;
class Decal;
class DecalManager;
class Environment;
class GodRays;
class ProjectedGrid;
class RotorWash;
class SprayManager;
class Stream;
class TidalStreamWake;
class WakeGenerator;
class WakeHost;
class WakeManager;
class WaterModel;
struct MutexCell;
struct OceanRendererFactory;
struct SeaFrame;
struct SprayBounds;

class Ocean : public MemObject, public EnvironmentListener {
public:
    // An initialised ocean registered with the environment, or null (after a
    // message) when the environment is null or not initialised, the water
    // model type or quality is outside 0..2, or the ocean cannot be built.
    // Quality 1 and 2 double or quadruple the grid resolutions. The host's
    // OpenGL texture and buffer bindings are left as found; its pixel buffers
    // are unbound while the ocean uploads its textures.
    static Ocean* Create(Environment* environment, WaterModelType waterModelType, bool enableHeightReads,
                         bool enableBreakingWaves, int quality);

    // Detaches the wake sources, deletes every part (and the decals still on
    // the water), unregisters from a living environment. An ocean whose
    // environment is deleted first loses its parts and sources then (and
    // says so once): it draws nothing more and its queries answer false.
    virtual ~Ocean();

    Ocean(const Ocean&) = delete;
    Ocean& operator=(const Ocean&) = delete;

    // Draws the water, decals, sprays and (under water, when switched on) the
    // god rays under the mutex, saving and restoring the graphics state, then
    // empties the wake manager's spray queue. Until the host calls
    // UpdateSimulation itself, a draw with drawWater advances the simulation.
    virtual void Draw(double time, bool depthWrites, bool drawWater, bool drawParticles, Stream* context,
                      Camera* camera);
    // The same without locking, state save and restore, or spray clearing.
    virtual void DrawRaw(double time, bool depthWrites, bool drawWater, bool drawParticles, Stream* context,
                         Camera* camera);
    // Binds the ocean's program for the host's own geometry. modelMatrix
    // null means the identity.
    virtual bool SetPatchShader(double time, int vertexStride, int positionOffset, bool doublePrecisionVertices,
                                const Matrix4* modelMatrix, bool decalDepthPass, Stream* context, Camera* camera);
    virtual bool SetPatchMatrix(const Matrix4& modelMatrix, Stream* context, Camera* camera);
    // Ends the patch; with spray bounds, draws the sprays inside them.
    virtual void UnsetPatchShader(double time, const SprayBounds* sprayBounds, bool decalDepthPass, Stream* context,
                                  Camera* camera);
    // Reloads the grid's shaders (when grid is set) and, while that and each
    // following reload succeed, the spray's, the decals' and the god rays'.
    // reservedFlag has no effect.
    virtual bool ReloadShaders(const UserShaderList& userShaders, bool grid, bool gridOption, bool reservedFlag,
                               bool decals, bool godRays);
    // Reads the ocean's settings and makes the mutex, then initialises.
    virtual void Setup(Environment* environment, WaterModelType waterModelType, bool heightReads);
    virtual bool SetupContext(Stream* context, Camera* camera);
    // Advances the water model (when the time changed or the camera moved
    // past "camera-motion-threshold") and the wakes. A time that is NaN or
    // infinite, here or in the drawing calls, is reported and the last time
    // kept.
    virtual void UpdateSimulation(double time, Camera* camera);
    virtual bool IsCameraAboveWater(Camera* camera);
    // Builds the parts for the environment's renderer type; true when the
    // ocean is ready to draw.
    virtual bool Initialize();

    // --- Direct3D 9 device loss -----------------------------------------------

    // A host whose DIRECTX9 device is lost calls D3D9DeviceLost on every ocean
    // before IDirect3DDevice9::Reset, and D3D9DeviceReset on every ocean after
    // a Reset that succeeded, before it draws again:
    //
    //     if (device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
    //         ocean->D3D9DeviceLost();       // and the host's own default-pool objects
    //         if (device->Reset(&parameters) == D3D_OK) ocean->D3D9DeviceReset();
    //     }
    //
    // Lost releases what the ocean keeps in the default pool (the decals'
    // depth textures, the wave textures a GPU FFT back-end writes) and tells
    // its effects the device is lost; Reset rebuilds them and hands the water
    // model's new textures to the god rays. A DIRECTX9_EX device is never
    // lost (the calls leave it as it is, but for the decal effect, which
    // follows them); the other renderer types ignore them.
    void D3D9DeviceLost();
    void D3D9DeviceReset();

    // --- Queries ------------------------------------------------------------

    // Height and normal of the sea where the ray meets it (the reverse ray
    // too with autoFlip). visualCorrelation fades the height out towards
    // "fft-displacement-damping-distance" as the renderers do; includeWakes
    // adds the circular waves. False on a miss, over dry land, or without
    // water model. The queries may be asked on another thread than the one
    // that draws: under the lock (GetHeight's only with threadSafe) each
    // answers from the whole ocean, or false once the environment has been
    // deleted, also while another thread deletes it.
    bool GetHeight(const Vector3& origin, const Vector3& direction, float& height, Vector3& normal,
                   bool visualCorrelation, bool includeWakes, bool highResolution, bool threadSafe,
                   Vector3* surfacePoint, bool autoFlip, Camera* camera);
    // The mean sea surface along a ray; a hit over dry land is no hit.
    bool GetIntersection(const Vector3& origin, const Vector3& direction, Vector3& point, Camera* camera);
    // The mirror about the sea below the camera and the matrix from view
    // directions to reflection-texture coordinates. False when the camera has
    // no sea below it.
    bool ComputeReflectionMatrices(Matrix4& reflection, Matrix3& textureMatrix, Camera* camera);

    // --- Settings -----------------------------------------------------------

    // NaN, infinities and negative choppiness or distances are reported and
    // ignored.
    void SetChoppiness(float choppiness);
    void SetDisplacementDampingDistance(double distance);
    void SetPlanarReflectionBlend(float blend);
    // The host's terrain, drawn before the sea with the depth test on, as
    // heights (world units) over a map of width x height samples, row after
    // row (row v x height, column u x width at the map's (u, v)), and the
    // matrix that takes a world point (w = 1, row vector) to (u, v); the
    // heights are copied. Within the distance given to
    // SetTerrainHidesSeaWithin (0 by default, as when the host draws no
    // terrain), the sea under ground that stands above the waves cannot be
    // seen, and on a rasterizer that runs on the host the grid leaves it
    // out. Null heights: no terrain.
    void SetHidingTerrain(const float* heights, int width, int height, const Matrix4& worldToMap);
    void SetTerrainHidesSeaWithin(double distance);
    // Wake sprays are drawn only while on (on by default).
    void EnableSpray(bool enabled) { sprayEnabled_ = enabled; }
    bool IsSprayEnabled() const { return sprayEnabled_; }
    // The underwater god rays are built but drawn only while on (off by
    // default).
    void EnableGodRays(bool enabled) { godRaysEnabled_ = enabled; }
    bool AreGodRaysEnabled() const { return godRaysEnabled_; }

    // --- Decals ---------------------------------------------------------------

    // A decal of the renderer's kind at the position, on the water until
    // removed; null without decal manager. The host may move, turn, stretch
    // and fade it (Decal::SetPosition, SetRotation, SetScale, SetAlpha). The
    // ocean deletes the decals still on the water when it goes.
    Decal* AddDecal(std::uint64_t texture, double size, const Vector3& position);
    // Takes the decal off the water and deletes it (also without decal
    // manager); null is ignored, and so is every decal once the environment
    // has gone (its decals went with it).
    void RemoveDecal(Decal* decal);

    // --- Wake sources (called by the sources themselves) ----------------------

    // The sources reach the ocean through its wake host, which answers with
    // the calls below; to a host it is a handle only.
    WakeHost* GetWakeHost() const { return wakeHost_; }
    void RegisterWakeGenerator(WakeGenerator* generator);
    void UnregisterWakeGenerator(WakeGenerator* generator);
    void RegisterRotorWash(RotorWash* rotorWash);
    void UnregisterRotorWash(RotorWash* rotorWash);
    void RegisterTidalStreamWake(TidalStreamWake* wake);
    void UnregisterTidalStreamWake(TidalStreamWake* wake);

    // --- EnvironmentListener ----------------------------------------------------

    void OnSwellsChanged() override;
    void OnEnvironmentDeleted() override;
    void CopyHeightMap(void* context, Camera* camera, std::uint64_t texture,
                       const Matrix4& worldToTexture) override;

    // --- Accessors ----------------------------------------------------------

    bool IsInitialized() const { return initialised_; }
    Environment* GetEnvironment() const { return environment_; }
    // The ocean's parts. Their types are the library's own and not
    // installed (the renderers and the project's tests reach them): to a
    // host these pointers are handles only. The water model is the grid's;
    // null without grid or model.
    ProjectedGrid* GetProjectedGrid() const { return grid_; }
    WaterModel* GetWaterModel() const;
    WakeManager* GetWakeManager() const { return wakeManager_; }
    SprayManager* GetSprayManager() const { return sprayManager_; }
    DecalManager* GetDecalManager() const { return decalManager_; }
    GodRays* GetGodRays() const { return godRays_; }
    float GetWaveDirection() const { return waveDirection_; }
    double GetDisplacementDampingDistance() const { return displacementDampingDistance_; }
    double GetCameraMotionThreshold() const { return cameraMotionThreshold_; }
    double GetWaveTimeAdjustment() const { return waveTimeAdjustment_; }
    bool IsThreadSafe() const { return mutex_ != nullptr; }
    int GetQuality() const { return quality_; }
    WaterModelType GetWaterModelType() const { return waterModelType_; }

protected:
    Ocean(Environment* environment, WaterModelType waterModelType, bool heightReads, bool breakingWaves,
          int quality);

private:
    template <typename T>
    using PointerList = std::vector<T*, MarovaAllocator<T*>>;

    void DrawRoad(double time, bool depthWrites, bool drawWater, bool drawParticles, Stream* context,
                  Camera* camera, bool lockAndSaveState);
    // The wind at the view, the waves' direction, the largest wave height
    // and the view's height map: what the parts below read in this call.
    void MeasureSeaFrame(Camera* view, SeaFrame& frame) const;
    void UpdateWaveDirection(Camera* camera, SeaFrame& frame);
    void RebuildWaterModelWithoutGPGPU();
    // The factory of the environment's renderer type; null without one.
    const OceanRendererFactory* FindFactory() const;
    // Null means the default camera (null when there is no environment).
    Camera* ResolveCamera(Camera* camera) const;
    // Whether the sea floor at a surface point lies above the sea.
    bool IsDryLand(const Vector3& point, Camera* camera) const;
    void DetachWakeSources();
    // The parts, and the decals still on the water.
    void DeleteParts();

    bool initialised_ = false;
    bool heightReads_ = false;
    bool godRaysEnabled_ = false;
    Environment* environment_ = nullptr;   // not owned
    ProjectedGrid* grid_ = nullptr;        // owned; owns the water and lighting models
    WakeManager* wakeManager_ = nullptr;   // owned
    SprayManager* sprayManager_ = nullptr; // owned
    DecalManager* decalManager_ = nullptr; // owned
    GodRays* godRays_ = nullptr;           // owned
    WakeHost* wakeHost_ = nullptr;         // owned
    float waveDirection_ = 0.0f;           // radians
    bool sprayEnabled_ = true;
    bool kelvinWakes_ = true;
    double displacementDampingDistance_ = 1000.0;   // world units
    MutexCell* mutex_ = nullptr;
    bool updatedByHost_ = false;
    WaterModelType waterModelType_;
    double lastTime_ = -1.0;
    Camera* lastCamera_ = nullptr;
    double waveTimeAdjustment_ = 0.0;
    PointerList<WakeGenerator> wakeGenerators_;     // not owned
    PointerList<RotorWash> rotorWashes_;            // not owned
    PointerList<TidalStreamWake> tidalStreamWakes_; // not owned
    UserShaderList userShaders_;
    bool breakingWaves_;
    int quality_;
    WaterModelInitRecord initRecord_;
    double cameraMotionThreshold_ = 1000.0;         // world units
};

} // namespace Marova
