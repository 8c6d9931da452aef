#pragma once
// The object an application holds to use the sky library. It owns the
// atmospheric conditions (and through them the cloud decks), the default
// camera stream, the optional atmosphere seen from space and a mutex that
// guards the camera hand-over and the per-frame passes, so another thread may
// hand over matrices while a frame is drawn. Every stream argument accepts
// null for the default stream.
#include <Welkara/FrameContext.h>
#include <Welkara/Matrix4.h>
#include <Welkara/RendererLists.h>

#include <cstdint>

namespace Platform {
class Mutex;
}

namespace Welkara {

class AtmosphereFromSpace;
class AtmosphereTcsUserData;
class AtmosphericConditions;
class Camera;
class Color;
class Renderer;
class RandomNumberGenerator;
struct SeaLevelLight;
class ThreadCameraStreamData;

class Atmosphere {
public:
    // Initialisation results.
    enum {
        kOk = 0,
        kConfigMissing = 1,
        kConfigLoadFailed = 2,
        kNoRendererBackEnd = 3,
        kRendererRefused = 4,
        kCloudTexturesFailed = 5,
        // The default stream could not build its sky (the façade is
        // otherwise initialised, but its light and sky queries answer nothing).
        kSkyUnavailable = 6
    };

    Atmosphere();
    Atmosphere(const Atmosphere&) = delete;
    Atmosphere& operator=(const Atmosphere&) = delete;
    ~Atmosphere();

    // Renderer types: 0 OpenGL, 1 Direct3D 9, 2 Direct3D 11, 3 Direct3D 11.1,
    // 5 OpenGL 3.2 core. A null folder keeps the loader's.
    int Initialize(int rendererType, const char* resourceDirectory, bool rightHanded, void* environment);
    int InitializeWithUserShaders(int rendererType, const char* resourceDirectory, bool rightHanded,
                                  void* environment, const UserShaderList& userShaderIds);
    // The configuration step of initialisation: 0, 1 or 2.
    int LoadConfig(const char* resourceDirectory, bool rightHanded);

    // Sixteen doubles in column-major order; null changes nothing.
    void SetCameraMatrix(const double* m);
    void SetProjectionMatrix(const double* p);
    void SetViewport(int x, int y, int width, int height);
    void SetConfigOption(const char* key, const char* value);

    AtmosphereTcsUserData* GetStreamUserData(ThreadCameraStreamData* stream);
    bool IsRendererInitialized(ThreadCameraStreamData* stream = nullptr);
    RandomNumberGenerator* GetRandomNumberGenerator() const { return context_.random; }
    const UserShaderList& GetUserShaders() const { return userShaders_; }
    void EnableLensFlare(bool enable) { lensFlareEnabled_ = enable; }
    AtmosphericConditions* GetConditions() const { return context_.conditions; }
    ThreadCameraStreamData* GetDefaultStream() const { return context_.defaultStream; }
    AtmosphereFromSpace* GetAtmosphereFromSpace() const { return atmosphereFromSpace_; }
    double GetAtmosphereHeight() const { return context_.atmosphereHeight; }
    float GetOutputScale() const { return context_.outputScale; }
    bool GetComputeCloudBounds() const { return computeCloudBounds_; }
    // Particle stratocumulus blocks leave the far plane out of their culling
    // (off at first).
    void SetCullBlocksWithoutFarPlane(bool on) { context_.cullBlocksWithoutFarPlane = on; }
    bool GetCullBlocksWithoutFarPlane() const { return context_.cullBlocksWithoutFarPlane; }
    // What the decks, the sky model and the effects read of the façade.
    const FrameContext* GetFrameContext() const { return &context_; }
    Platform::Mutex* GetMutex() const { return mutex_; }
    static bool GetEnforceStrictWeakOrdering();
    static const Color& GetTopOfAtmosphereColor();

    // Light and sky queries; nothing happens without a sky or with a null output.
    void GetAmbientColor(float* r, float* g, float* b, ThreadCameraStreamData* stream = nullptr);
    void GetSunOrMoonColor(float* r, float* g, float* b, ThreadCameraStreamData* stream = nullptr);
    // World axes.
    void GetSunOrMoonPosition(float* x, float* y, float* z, ThreadCameraStreamData* stream = nullptr);
    void GetSunPosition(float* x, float* y, float* z, ThreadCameraStreamData* stream = nullptr);
    void GetHorizonColor(float viewAngle, float* r, float* g, float* b, ThreadCameraStreamData* stream = nullptr);
    // The sun's or moon's direction and colour, the ambient light and the
    // overcast's shares in one record, as the sea takes them; false without a
    // sky or an output.
    bool GetSeaLevelLight(SeaLevelLight* out, ThreadCameraStreamData* stream = nullptr);
    double GetGamma(ThreadCameraStreamData* stream = nullptr);
    // False, changing nothing, without a sky or for a gamma that is not a
    // positive finite number.
    bool SetGamma(double gamma, ThreadCameraStreamData* stream = nullptr);
    // The fog state the last objects pass left.
    bool GetFogEnabled(ThreadCameraStreamData* stream = nullptr);
    void GetFogSettings(float* density, float* r, float* g, float* b, ThreadCameraStreamData* stream = nullptr);
    double GetFramesPerSecond(ThreadCameraStreamData* stream = nullptr);
    // 1 - product of (1 - each deck's coverage at the camera); 0 without decks.
    double GetCloudCoverage(Camera* camera = nullptr, ThreadCameraStreamData* stream = nullptr);
    // Above the atmosphere height the colour fades toward the target.
    void BlendSpaceLighting(Color* out, const Color& target, const Color& color) const;

    // Per-frame passes: the sky before the application's scene, the objects
    // after it. False from DrawSky only for a negative sky-box size. A sky
    // pass that draws nothing (no box, no stars) readies the frame; the
    // frame's next one that draws, given clearDepth false, then draws the
    // sky as readied behind the scene drawn in between, shading only the
    // pixels that scene leaves.
    bool DrawSky(bool drawSkyBox, bool geocentric, double skyBoxSize, bool drawStars, bool clearDepth,
                 bool drawSunAndMoon, void* frameKey, double skyBoxOffsetAngle, double overcast,
                 ThreadCameraStreamData* stream = nullptr);
    bool DrawObjects(bool drawQueuedObjects, bool drawPrecipitation, bool queuedObjectsReadDepth,
                     float crepuscularRays, bool queuedObjectsWriteDepth, void* frameKey, bool backfaceCullClockwise,
                     bool ignored, bool cloudDrawFlag, bool geocentric, ThreadCameraStreamData* stream = nullptr);
    void UpdateSkyAndClouds(bool geocentric, ThreadCameraStreamData* stream = nullptr);
    void CullCloudLayers(bool lock, Camera* camera = nullptr, ThreadCameraStreamData* stream = nullptr);
    void CullCloudLayersForStream(bool lock, Camera* camera, Camera* cullCamera, ThreadCameraStreamData* stream);
    void UpdateCloudLighting(ThreadCameraStreamData* stream);
    void ForceLightingRecompute(ThreadCameraStreamData* stream = nullptr);
    void PushCameraMatrices(Camera* camera, ThreadCameraStreamData* stream, bool switchContext);
    void PushViewport(Renderer* renderer, Camera* camera);
    void PushDepthRange(Renderer* renderer, Camera* camera);
    void UpdateFrameRate(ThreadCameraStreamData* stream);
    bool GenerateShadowMap(void*& nativeTexture, Matrix4& lightViewProjection, Matrix4& shadowTextureMatrix,
                           bool fitFlag, float ambientScale, bool moonCastsShadows, double fitValue,
                           double shadowStrength, ThreadCameraStreamData* stream = nullptr);
    bool GetEnvironmentMap(void*& nativeTexture, int facesPerCall, bool textureFormatFlag, std::uint64_t key,
                           bool drawObjects, bool drawSunAndMoon, bool geocentric,
                           ThreadCameraStreamData* stream = nullptr);

private:
    ThreadCameraStreamData* Resolve(ThreadCameraStreamData* stream) const
    {
        return ResolveStream(&context_, stream);
    }
    // Sets the frame key of the record (kept only on the default stream) and
    // hands it to the default stream's precipitation.
    void StoreFrameKey(AtmosphereTcsUserData* record, ThreadCameraStreamData* stream, void* frameKey);
    void SetMatrix(const double* columnMajor, bool projection);
    void GetWorldDirection(bool dominant, float* x, float* y, float* z, ThreadCameraStreamData* stream);
    // The conditions' location's altitude.
    double GetViewerAltitude() const;

    // The conditions, generator, default stream, output scale and the
    // atmosphere's height live here.
    FrameContext context_;
    AtmosphereFromSpace* atmosphereFromSpace_ = nullptr;
    bool lensFlareEnabled_ = false;
    Platform::Mutex* mutex_ = nullptr;
    bool computeCloudBounds_ = true;
    bool applyFogFromCloudPrecipitation_ = false;
    bool precipitationFogMonochrome_ = false;
    bool holdsConfiguration_ = false;
    UserShaderList userShaders_;
};

} // namespace Welkara
