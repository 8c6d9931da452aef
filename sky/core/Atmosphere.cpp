/*
 * Sets up the sky for a host program and answers its queries about light, colour, fog and cloud.
 * The constructor makes the conditions and whichever of the process-wide generator and loader is
 * not yet installed; LoadConfig loads the settings and makes the default stream;
 * InitializeWithUserShaders then starts the renderer and creates the sky objects on it. Queries
 * resolve a stream and read its sky or the record this atmosphere keeps on it. The variables
 * below, the generator and the loader are shared by the atmospheres of the process, and the last
 * one destroyed deletes the generator and the loader.
 */
#include <Welkara/Atmosphere.h>

#include "ConfigValue.h"

#include <Welkara/AtmosphereFromSpace.h>
#include <Welkara/AtmosphereTcsUserData.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/Color.h>
#include <Welkara/Configuration.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/MathFunctions.h>
#include <Welkara/MetaballTextureManager.h>
#include <Welkara/Profiler.h>
#include <Welkara/Renderer.h>
#include <Welkara/ResourceLoader.h>
#include <Welkara/Sky.h>
#include <Welkara/SkyObjectFactories.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <HalvanePlatform/Mutex.h>

#include <new>

namespace Welkara {

namespace {

// Live atmospheres in the process; the destructor that brings it to zero takes down the shared
// loader, generator and profiler.
int instanceCount = 0;
// Rewritten by each initialisation that gets past the configuration, so the latest one decides for
// every atmosphere.
bool enforceStrictWeakOrdering = false;
// Starting channels that initialisation offers to the configuration; a channel the lookup leaves
// alone keeps the value it had.
Color topOfAtmosphereColor(1.0f, 0.96f, 0.94f, 1.0f);

} // namespace

// Asked of the configuration on each call. Initialisation loads the cloud textures up front only
// when this holds.
bool AreTexturesShared()
{
    return ConfigBool("textures-are-shared", true);
}

bool Atmosphere::GetEnforceStrictWeakOrdering()
{
    return enforceStrictWeakOrdering;
}

const Color& Atmosphere::GetTopOfAtmosphereColor()
{
    return topOfAtmosphereColor;
}

// A generator or loader installed before the first atmosphere is kept and used. Whoever installed
// it, the last atmosphere to go deletes it, so it has to be an object that plain delete may free.
Atmosphere::Atmosphere()
{
    conditions_ = new AtmosphericConditions();
    if (conditions_) conditions_->SetAtmosphere(this);
    if (!GetProcessRandomNumberGenerator())
        SetProcessRandomNumberGenerator(new (std::nothrow) DefaultRandomNumberGenerator());
    generator_ = GetProcessRandomNumberGenerator();
    if (!GetProcessResourceLoader()) {
        ResourceLoader* loader = new (std::nothrow) ResourceLoader();
        if (loader) loader->SetResourceDirPath(".\\Resources\\");
        SetProcessResourceLoader(loader);
    }
    ++instanceCount;
}

// The stream goes before the configuration, the loader and the generator:
// its sky objects hold the generator, the back-end holds the loader, and
// their teardown may still read settings.
Atmosphere::~Atmosphere()
{
    // Built on the default stream, so it goes while that stream still exists; the conditions were
    // given the stream too.
    delete atmosphereFromSpace_;
    atmosphereFromSpace_ = nullptr;
    delete conditions_;
    conditions_ = nullptr;

    if (defaultStream_) {
        // The record made by GetStreamUserData is filed under this object's address, so it is
        // removed by that key before the stream goes.
        defaultStream_->DeleteUserData(this);
        delete defaultStream_;
        defaultStream_ = nullptr;
    }

    // Matches the one successful Load this object made; the flag keeps an atmosphere that never
    // loaded from unloading.
    if (holdsConfiguration_) Configuration::Unload();
    holdsConfiguration_ = false;

    // Each process pointer is cleared before its object is deleted, so that code run by the
    // deletion cannot fetch an object that is half gone.
    if (--instanceCount == 0) {
        ResourceLoader* loader = GetProcessResourceLoader();
        SetProcessResourceLoader(nullptr);
        delete loader;
        generator_ = nullptr;
        RandomNumberGenerator* generator = GetProcessRandomNumberGenerator();
        SetProcessRandomNumberGenerator(nullptr);
        delete generator;
        Profiler::Shutdown();
    }

    delete mutex_;
    mutex_ = nullptr;
}

int Atmosphere::Initialize(int rendererType, const char* resourceDirectory, bool rightHanded, void* environment)
{
    return InitializeWithUserShaders(rendererType, resourceDirectory, rightHanded, environment, UserShaderList());
}

// With a directory, the configuration file is fetched once only to prove that it can be read, and
// freed at once; Configuration::Load does the real loading. The settings and the stream are made a
// single time, so a repeated call can move the resource directory but no longer change the
// handedness of the stream.
int Atmosphere::LoadConfig(const char* resourceDirectory, bool rightHanded)
{
    ResourceLoader* loader = GetProcessResourceLoader();
    if (resourceDirectory && loader) {
        loader->SetResourceDirPath(resourceDirectory);
        char* data = nullptr;
        unsigned size = 0;
        if (!loader->LoadResource("Welkara.config", &data, &size, true)) return kConfigMissing;
        loader->FreeResource(data);
    }
    if (!holdsConfiguration_) {
        if (!Configuration::Load()) return kConfigLoadFailed;
        holdsConfiguration_ = true;
    }
    if (!defaultStream_) {
        defaultStream_ = new ThreadCameraStreamData(rightHanded, UnitScale, false);
        if (conditions_) conditions_->SetDefaultStream(defaultStream_);
    }
    return kOk;
}

// The order matters: settings come first because the later steps read them, then the renderer,
// then the objects created on it. A failure in the configuration or the renderer returns at once,
// while missing cloud textures or a missing sky are reported only after the rest has been set up.
int Atmosphere::InitializeWithUserShaders(int rendererType, const char* resourceDirectory, bool rightHanded,
                                          void* environment, const UserShaderList& userShaderIds)
{
    userShaders_ = userShaderIds;
    const int configResult = LoadConfig(resourceDirectory, rightHanded);
    if (configResult != kOk) return configResult;
    if (!defaultStream_) return kConfigLoadFailed;

    // A second initialisation keeps the existing mutex, which a matrix or viewport setter may be
    // holding.
    if (ConfigBool("enable-thread-safety", true) && !mutex_) mutex_ = new (std::nothrow) Platform::Mutex();

    const bool avoidStalls = ConfigBool("avoid-opengl-stalls", false);
    enforceStrictWeakOrdering = ConfigBool("enforce-strict-weak-ordering", false);
    defaultStream_->SetSortByScreenDepth(ConfigBool("sort-by-screen-depth", false));

    const int rendererResult = defaultStream_->InitRenderer(rendererType, rightHanded, environment, avoidStalls);
    if (rendererResult != 0) return rendererResult;

    Renderer* renderer = defaultStream_->GetRenderer();
    // Paired with PopAllState near the end. A return added between the two would leave the pushed
    // state behind.
    renderer->PushAllState();
    // The renderer gets the address of the member, not of the argument, which may be gone once
    // this call returns.
    renderer->SetUserShaders(&userShaders_);

    defaultStream_->CreateSkyObjects(this);

    // A texture failure is only noted here; a missing sky found at the end replaces it in the
    // result.
    int result = kOk;
    if (AreTexturesShared()) {
        MetaballTextureManager* textures = defaultStream_->GetMetaballTextureManager();
        if (!textures || !textures->LoadTextures(generator_)) result = kCloudTexturesFailed;
    }

    // Made at most once, and only if a factory is registered; otherwise the pointer stays null and
    // no segments are created.
    if (ConfigBool("enable-atmosphere-from-space", true) && !atmosphereFromSpace_) {
        const SkyObjectFactories& factories = GetSkyObjectFactories();
        if (factories.createAtmosphereFromSpace)
            atmosphereFromSpace_ = factories.createAtmosphereFromSpace(this, defaultStream_);
        if (atmosphereFromSpace_) atmosphereFromSpace_->CreateSegments();
    }

    // Settings outside the range are pulled to its ends: 10 becomes 8 and 1 becomes 1.8.
    conditions_->SetTurbidity(Clamp(ConfigDouble("default-turbidity", 2.0), 1.8, 8.0));
    computeCloudBounds_ = ConfigBool("compute-cloud-bounds", computeCloudBounds_);
    defaultStream_->CreatePrecipitationManager(this);
    // Scaled by UnitScale because the colour queries compare it directly with the altitude of the
    // location.
    atmosphereHeight_ = ConfigDouble("atmosphere-height", 100000.0) * UnitScale;

    Configuration::GetFloat("atmosphere-color-at-top-red", topOfAtmosphereColor.r);
    Configuration::GetFloat("atmosphere-color-at-top-green", topOfAtmosphereColor.g);
    Configuration::GetFloat("atmosphere-color-at-top-blue", topOfAtmosphereColor.b);
    topOfAtmosphereColor.Normalize();

    applyFogFromCloudPrecipitation_ = ConfigBool("apply-fog-from-cloud-precipitation", false);
    precipitationFogMonochrome_ = ConfigBool("precipitation-fog-monochrome", false);

    renderer->PopAllState();
    // Like the cloud textures, a missing sky does not stop the rest, but it
    // is no success: every light and colour query would leave its outputs.
    if (!defaultStream_->GetSky()) result = kSkyUnavailable;
    return result;
}

// Column-major input read as rows puts the x translation, element 12, in the bottom row. The
// transpose moves it to the right-hand column, where Billboard's translation matrix has it as
// well. A null matrix leaves the camera as it was.
void Atmosphere::SetMatrix(const double* columnMajor, bool projection)
{
    Platform::ScopedLock lock(mutex_);
    if (!columnMajor || !defaultStream_) return;
    Matrix4 m(columnMajor);
    m.Transpose();
    if (projection) defaultStream_->GetCamera()->SetProjection(m);
    else defaultStream_->GetCamera()->SetModelview(m);
}

void Atmosphere::SetCameraMatrix(const double* m)
{
    SetMatrix(m, false);
}

void Atmosphere::SetProjectionMatrix(const double* p)
{
    SetMatrix(p, true);
}

void Atmosphere::SetViewport(int x, int y, int width, int height)
{
    Platform::ScopedLock lock(mutex_);
    if (defaultStream_) defaultStream_->GetCamera()->SetViewport(x, y, width, height);
}

void Atmosphere::SetConfigOption(const char* key, const char* value)
{
    if (key && value) Configuration::Set(key, value);
}

// Makes the record on first request and hands it to the stream, so later calls for the same stream
// return the same one. The fog and frame rate queries come through here and may therefore be what
// creates it, with its initial values.
AtmosphereTcsUserData* Atmosphere::GetStreamUserData(ThreadCameraStreamData* stream)
{
    if (!stream) return nullptr;
    auto* record = static_cast<AtmosphereTcsUserData*>(stream->GetUserData(this));
    if (record) return record;
    record = new AtmosphereTcsUserData();
    if (record) stream->SetUserData(this, record);
    return record;
}

bool Atmosphere::IsRendererInitialized(ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    return s && s->IsRendererInitialized();
}

// Fades from color to target above the atmosphere. The weight m of color is 1 up to height h and 0
// from h * (1 + fadeout): with h = 100000 and a fadeout of 0.5, an altitude of 125000 gives
// (150000 - 125000) / 50000 = 0.5. Both callers pass the same object as out and color, which works
// because each channel is computed from its own channel alone. Alpha is not written.
void Atmosphere::BlendSpaceLighting(Color* out, const Color& target, const Color& color) const
{
    // Read at the first blend and then held for the whole process, so later changes to the setting
    // have no effect.
    static const double fadeout = ConfigDouble("space-lighting-fadeout", 0.5);
    const double h = atmosphereHeight_;
    const double altitude = conditions_->GetLocation().altitude;
    const float m = static_cast<float>(Clamp((h * fadeout + h - altitude) / (fadeout * h), 0.0, 1.0));
    out->r = m * color.r + (1.0f - m) * target.r;
    out->g = m * color.g + (1.0f - m) * target.g;
    out->b = m * color.b + (1.0f - m) * target.b;
}

// Above the atmosphere the ambient light fades to black. The outputs are written only when a sky
// exists and all three pointers are given.
void Atmosphere::GetAmbientColor(float* r, float* g, float* b, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    Sky* sky = s ? s->GetSky() : nullptr;
    if (!sky || !r || !g || !b) return;
    Color c;
    sky->GetAmbientColor(&c);
    c.Normalize();
    if (conditions_->GetLocation().altitude > atmosphereHeight_)
        BlendSpaceLighting(&c, Color(0.0f, 0.0f, 0.0f, 1.0f), c);
    *r = c.r;
    *g = c.g;
    *b = c.b;
}

// Works as GetAmbientColor does, but above the atmosphere direct light fades to the
// top-of-atmosphere colour instead of black.
void Atmosphere::GetSunOrMoonColor(float* r, float* g, float* b, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    Sky* sky = s ? s->GetSky() : nullptr;
    if (!sky || !r || !g || !b) return;
    Color c;
    sky->GetSunOrMoonLightColor(&c);
    c.Normalize();
    if (conditions_->GetLocation().altitude > atmosphereHeight_) BlendSpaceLighting(&c, topOfAtmosphereColor, c);
    *r = c.r;
    *g = c.g;
    *b = c.b;
}

// Serves both position queries below, which therefore return a direction, normalised before it is
// turned, and not a place. The sky gives the vector in its own frame, and the camera's basis turns
// it into the host's world axes.
void Atmosphere::GetWorldDirection(bool dominant, float* x, float* y, float* z, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    Sky* sky = s ? s->GetSky() : nullptr;
    if (!sky || !x || !y || !z) return;
    Vector3 local;
    if (dominant) sky->GetDominantLightDirection(&local);
    else sky->GetSunDirection(&local);
    local.Normalize();
    const Vector3 world = local * s->GetCamera()->GetBasis3x3();
    *x = static_cast<float>(world.x);
    *y = static_cast<float>(world.y);
    *z = static_cast<float>(world.z);
}

void Atmosphere::GetSunOrMoonPosition(float* x, float* y, float* z, ThreadCameraStreamData* stream)
{
    GetWorldDirection(true, x, y, z, stream);
}

void Atmosphere::GetSunPosition(float* x, float* y, float* z, ThreadCameraStreamData* stream)
{
    GetWorldDirection(false, x, y, z, stream);
}

// Unlike the ambient and direct light, this colour is not faded with altitude here.
void Atmosphere::GetHorizonColor(float viewAngle, float* r, float* g, float* b, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    Sky* sky = s ? s->GetSky() : nullptr;
    if (!sky || !r || !g || !b) return;
    Color c;
    sky->GetHorizonColor(&c, viewAngle, s->GetCamera());
    c.Normalize();
    *r = c.r;
    *g = c.g;
    *b = c.b;
}

// Zero means that there is no sky to ask.
double Atmosphere::GetGamma(ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    Sky* sky = s ? s->GetSky() : nullptr;
    return sky ? sky->GetSkyBoxGamma() : 0.0;
}

bool Atmosphere::SetGamma(double gamma, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    Sky* sky = s ? s->GetSky() : nullptr;
    return sky && sky->SetSkyBoxGamma(gamma);
}

bool Atmosphere::GetFogEnabled(ThreadCameraStreamData* stream)
{
    AtmosphereTcsUserData* record = GetStreamUserData(Resolve(stream));
    return record && record->fogEnabled;
}

// All four pointers are needed; if one is null, none of the others is written.
void Atmosphere::GetFogSettings(float* density, float* r, float* g, float* b, ThreadCameraStreamData* stream)
{
    AtmosphereTcsUserData* record = GetStreamUserData(Resolve(stream));
    if (!record || !density || !r || !g || !b) return;
    *density = static_cast<float>(record->fogDensity);
    *r = static_cast<float>(record->fogR);
    *g = static_cast<float>(record->fogG);
    *b = static_cast<float>(record->fogB);
}

double Atmosphere::GetFramesPerSecond(ThreadCameraStreamData* stream)
{
    AtmosphereTcsUserData* record = GetStreamUserData(Resolve(stream));
    return record ? record->framesPerSecond : 0.0;
}

double Atmosphere::GetCloudCoverage(Camera* camera, ThreadCameraStreamData* stream)
{
    ThreadCameraStreamData* s = Resolve(stream);
    if (!camera && s) camera = s->GetCamera();
    const AtmosphericConditions::CloudLayerTable& layers = conditions_->GetCloudLayers();
    if (layers.empty()) return 0.0;
    double clear = 1.0;
    for (const auto& entry : layers) clear *= 1.0 - entry.second->GetCoverageAtCamera(camera, s);
    return 1.0 - clear;
}

} // namespace Welkara
