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

#include <HalvaneCommon/ViewChecks.h>

#include <cstdint>
#include <string>

namespace Platform {
class Mutex;
}

namespace Welkara {

class AtmosphereFromSpace;
class AtmosphereTcsUserData;
class AtmosphericConditions;
class Camera;
struct CloudPass;
class Color;
class CrepuscularRays;
class JobRunner;
class Renderer;
class RandomNumberGenerator;
struct SeaLevelLight;
class Sky;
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
        kSkyUnavailable = 6,
        // "Welkara.config" is no settings file: a NUL byte in it, or lines
        // but not one setting line (key=value).
        kConfigHoldsNoSetting = 7
    };

    Atmosphere();
    Atmosphere(const Atmosphere&) = delete;
    Atmosphere& operator=(const Atmosphere&) = delete;
    ~Atmosphere();

    // Renderer types: 0 OpenGL, 1 Direct3D 9, 2 Direct3D 11, 3 Direct3D 11.1,
    // 5 OpenGL 3.2 core (the ocean numbers its own types: its 5 is Direct3D 9,
    // and its OPENGL_LEGACY, 0, draws beside the sky's 0). A null folder
    // keeps the loader's. DescribeInitializeResult turns the result into a
    // sentence.
    int Initialize(int rendererType, const char* resourceDirectory, bool rightHanded, void* environment);
    int InitializeWithUserShaders(int rendererType, const char* resourceDirectory, bool rightHanded,
                                  void* environment, const UserShaderList& userShaderIds);
    // The configuration step of initialisation: 0, 1, 2 or 7.
    int LoadConfig(const char* resourceDirectory, bool rightHanded);
    // What an Initialize result means, in one sentence naming the folder or
    // file at fault (the resource folder as the loader holds it, the renderer
    // module); empty for kOk. The files the sky went without are listed by
    // GetProcessResourceLoader()->GetUnusableResources().
    std::string DescribeInitializeResult(int result) const;

    // Sixteen doubles in column-major order, as OpenGL's glGetDoublev gives
    // them (the same arrays the ocean's Environment::SetCameraMatrix and
    // SetProjectionMatrix take); null changes nothing. A matrix holding a NaN
    // or an infinity, and a viewport whose width or height is below 1 or
    // above HalvaneCommon::ViewChecks::kLargestViewport, are refused with a
    // line on the debugger output ("Welkara: ...", once for each cause until
    // a value is taken again) and the last ones taken kept.
    void SetCameraMatrix(const double* m);
    void SetProjectionMatrix(const double* p);
    void SetViewport(int x, int y, int width, int height);
    void SetConfigOption(const char* key, const char* value);
    // The host's threads for the work a pass splits into independent jobs
    // (the relight of many cumulus clouds at once); null, the default, runs
    // it on the thread that draws, and the library starts no thread of its
    // own. The atmosphere does not own the runner: it outlives the
    // atmosphere, or is replaced first. Set it between frames; with
    // "enable-thread-safety" on (the default), from any thread, the passes'
    // lock keeping a pass under way to the runner it began with.
    void SetJobRunner(JobRunner* runner);
    JobRunner* GetJobRunner() const { return context_.jobs; }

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
    // after it. Both are false, drawing nothing, before Initialize has made
    // the default stream (with no stream given); DrawSky also for a
    // negative sky-box size. A sky pass that draws nothing (no box, no
    // stars) readies the frame; the frame's next one that draws, given
    // clearDepth false, then draws the sky as readied behind the scene drawn
    // in between, shading only the pixels that scene leaves.
    //
    // DrawSky: drawSkyBox draws the sky's dome; geocentric: the world's
    // origin is the earth's centre (false: a flat world at sea level);
    // skyBoxSize 0 keeps the configured size; drawStars draws the stars;
    // clearDepth clears the depth buffer first; drawSunAndMoon draws their
    // discs; frameKey keys the default stream's rain and snow particles
    // (null for one view); skyBoxOffsetAngle turns the dome (degrees);
    // overcast > 0 greys the sky by that amount.
    //
    // DrawObjects: drawQueuedObjects draws the renderables queued with the
    // stream's renderer between the passes, sorted among the clouds;
    // drawPrecipitation draws rain, snow and sleet; queuedObjectsReadDepth
    // and queuedObjectsWriteDepth are the depth test and depth writes of
    // those renderables; crepuscularRays is the light shafts' strength (0:
    // none); frameKey as for DrawSky; backfaceCullClockwise: clockwise faces
    // are the back faces while the clouds draw; ignored has no effect;
    // cloudDrawFlag lets wrapping cirrus and stratus decks fade at their
    // edges; geocentric as for DrawSky.
    bool DrawSky(bool drawSkyBox, bool geocentric, double skyBoxSize, bool drawStars, bool clearDepth,
                 bool drawSunAndMoon, void* frameKey, double skyBoxOffsetAngle, double overcast,
                 ThreadCameraStreamData* stream = nullptr);
    bool DrawObjects(bool drawQueuedObjects, bool drawPrecipitation, bool queuedObjectsReadDepth,
                     float crepuscularRays, bool queuedObjectsWriteDepth, void* frameKey, bool backfaceCullClockwise,
                     bool ignored, bool cloudDrawFlag, bool geocentric, ThreadCameraStreamData* stream = nullptr);
    void UpdateSkyAndClouds(bool geocentric, ThreadCameraStreamData* stream = nullptr);
    // Moves the cloud decks with the wind for the time since the stream's
    // last sky pass, as the next pass would, and that pass then counts its
    // drift from here; no sky pass need come first. A host that changes the
    // wind or shows or hides decks between frames calls it before: the drift
    // up to the change goes with the wind and the decks that were there,
    // however long ago the last frame was drawn.
    void CatchUpWindDrift(ThreadCameraStreamData* stream = nullptr);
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
    // Renders the sky and clouds into a cube map, facesPerCall faces a call
    // (6: all), and hands out its native texture (an OpenGL texture name
    // cast to a pointer). The faces follow the world's axes, so the ocean
    // takes it with an identity orientation:
    //     environment.SetEnvironmentMap(std::uintptr_t(nativeTexture), Marova::Matrix3())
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
    // The sky pass's steps: the sky's overcast and light, and the
    // atmosphere seen from space.
    void UpdateSkyLight(Sky* sky, double overcast, AtmosphereTcsUserData* record, ThreadCameraStreamData* stream);
    void DrawAtmosphereFromSpace(Sky* sky, ThreadCameraStreamData* stream);
    // The objects pass's steps: the decks back to front with the host's
    // queue between them (rays: the crepuscular rays that take the puffs as
    // occluders, or null), then the sun's glare and the lens flare.
    void DrawDecks(const CloudPass& drawing, bool drawQueuedObjects, bool queueReadsDepth, bool queueWritesDepth,
                   CrepuscularRays* rays, AtmosphereTcsUserData* record);
    void DrawLensFlare(bool geocentric, Sky* sky, Camera* camera, ThreadCameraStreamData* stream);
    void SetMatrix(const double* columnMajor, bool projection);
    void GetWorldDirection(bool dominant, float* x, float* y, float* z, ThreadCameraStreamData* stream);
    // The conditions' location's altitude.
    double GetViewerAltitude() const;
    // The decks' drift for the time since the record's last reading of the
    // conditions' clock (none at the first); the caller holds the mutex.
    void DriftWithWind(AtmosphereTcsUserData* record, ThreadCameraStreamData* stream);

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
    // The type the last Initialize asked for, named by DescribeInitializeResult.
    int rendererType_ = -1;
    HalvaneCommon::ViewChecks::Refusals viewRefusals_;
    UserShaderList userShaders_;
};

} // namespace Welkara
