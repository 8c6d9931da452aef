/*
 * Sets up and tears down the sky façade and answers the host's settings and queries. The
 * constructor prepares the conditions and the process-wide loader and generator; initialisation
 * then loads the configuration, makes the default stream, starts its renderer and creates the sky
 * objects in that order. Queries resolve a stream and read the record this façade keeps on it. The
 * camera setters check their input first, and a refused value leaves the camera as it was. Loader,
 * generator and profiler are shared by all façades and go with the last one.
 */
#include <Welkara/Atmosphere.h>

#include "AtmosphereTcsUserData.h"
#include "LibraryParts.h"
#include "core/ConfigValue.h"
#include "core/Profiler.h"
#include "core/SkyLight.h"
#include "core/SkyObjectFactories.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/AtmosphereFromSpace.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/MetaballTextureManager.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ResourceLoader.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <HalvaneCommon/ConfigText.h>
#include <HalvaneCommon/ViewChecks.h>
#include <HalvanePlatform/DebugOutput.h>
#include <HalvanePlatform/Mutex.h>

#include <new>

namespace Welkara {

namespace {

// Façades alive in the process. It reaches zero in the last destructor, which then frees what they
// share.
int instanceCount = 0;
// Shared by every façade, so the latest initialisation to read the setting decides for all of
// them.
bool enforceStrictWeakOrdering = false;

} // namespace

bool Atmosphere::GetEnforceStrictWeakOrdering()
{
    return enforceStrictWeakOrdering;
}

Atmosphere::Atmosphere()
{
    RegisterLibraryPartsOnce();
    // The context keeps the address of the member, so a list assigned later is seen without
    // setting this again.
    context_.userShaders = &userShaders_;
    context_.conditions = new AtmosphericConditions();
    if (!GetProcessRandomNumberGenerator())
        SetProcessRandomNumberGenerator(new (std::nothrow) DefaultRandomNumberGenerator());
    context_.random = GetProcessRandomNumberGenerator();
    if (!GetProcessResourceLoader()) {
        ResourceLoader* loader = new (std::nothrow) ResourceLoader();
        // Holds until LoadConfig is given a directory of its own.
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
    delete atmosphereFromSpace_;
    atmosphereFromSpace_ = nullptr;
    // The conditions were handed the default stream in LoadConfig, so they go while it still
    // exists.
    delete context_.conditions;
    context_.conditions = nullptr;

    if (context_.defaultStream) {
        context_.defaultStream->DeleteUserData(this);
        delete context_.defaultStream;
        context_.defaultStream = nullptr;
    }

    // Pairs one Unload with the one Load this façade made, however often it was initialised.
    if (holdsConfiguration_) Configuration::Unload();
    holdsConfiguration_ = false;

    if (--instanceCount == 0) {
        ResourceLoader* loader = GetProcessResourceLoader();
        SetProcessResourceLoader(nullptr);
        delete loader;
        context_.random = nullptr;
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

// Can be called again: the configuration is loaded and the stream created only once, so a later
// call with another handedness does not alter the existing stream. Without a directory or a loader
// the check of the settings file is skipped.
int Atmosphere::LoadConfig(const char* resourceDirectory, bool rightHanded)
{
    ResourceLoader* loader = GetProcessResourceLoader();
    if (resourceDirectory && loader) {
        loader->SetResourceDirPath(resourceDirectory);
        char* data = nullptr;
        unsigned size = 0;
        if (!loader->LoadResource("Welkara.config", &data, &size, true)) return kConfigMissing;
        // The loader appends a NUL, counted in the size.
        const bool settingsFile = HalvaneCommon::ConfigText::Classify(data, size ? size - 1 : 0) !=
                                  HalvaneCommon::ConfigText::Content::kNoSetting;
        loader->FreeResource(data);
        if (!settingsFile) return kConfigHoldsNoSetting;
    }
    if (!holdsConfiguration_) {
        if (!Configuration::Load()) return kConfigLoadFailed;
        holdsConfiguration_ = true;
    }
    if (!context_.defaultStream) {
        context_.defaultStream = new ThreadCameraStreamData(rightHanded, UnitScale, false);
        if (context_.conditions) context_.conditions->SetDefaultStream(context_.defaultStream);
    }
    return kOk;
}

// Errors up to the renderer's start return at once, the renderer's own code being passed on
// unchanged. After that the set-up runs to its end and only the result records what failed; a
// missing sky replaces an earlier cloud texture error.
int Atmosphere::InitializeWithUserShaders(int rendererType, const char* resourceDirectory, bool rightHanded,
                                          void* environment, const UserShaderList& userShaderIds)
{
    rendererType_ = rendererType;
    userShaders_ = userShaderIds;
    const int configResult = LoadConfig(resourceDirectory, rightHanded);
    if (configResult != kOk) return configResult;
    if (!context_.defaultStream) return kConfigLoadFailed;

    // Once made, the mutex stays until the destructor, even if the setting is off at a later call.
    // With no mutex the scoped locks are given null.
    if (ConfigBool("enable-thread-safety", true) && !mutex_) mutex_ = new (std::nothrow) Platform::Mutex();

    const bool avoidStalls = ConfigBool("avoid-opengl-stalls", false);
    enforceStrictWeakOrdering = ConfigBool("enforce-strict-weak-ordering", false);
    context_.defaultStream->SetSortByScreenDepth(ConfigBool("sort-by-screen-depth", false));

    const int rendererResult =
        context_.defaultStream->InitRenderer(rendererType, rightHanded, environment, avoidStalls);
    if (rendererResult != 0) return rendererResult;

    Renderer* renderer = context_.defaultStream->GetRenderer();
    // Matched by PopAllState near the end; a return added between the two would leave the host's
    // state pushed.
    renderer->PushAllState();
    renderer->SetUserShaders(&userShaders_);

    context_.defaultStream->CreateSkyObjects(&context_);

    int result = kOk;
    if (AreTexturesShared()) {
        MetaballTextureManager* textures = context_.defaultStream->GetMetaballTextureManager();
        if (!textures || !textures->LoadTextures(context_.random)) result = kCloudTexturesFailed;
    }

    if (ConfigBool("enable-atmosphere-from-space", true) && !atmosphereFromSpace_) {
        const SkyObjectFactories& factories = GetSkyObjectFactories();
        if (factories.createAtmosphereFromSpace)
            atmosphereFromSpace_ = factories.createAtmosphereFromSpace(&context_, context_.defaultStream);
        if (atmosphereFromSpace_) atmosphereFromSpace_->CreateSegments();
    }

    // A setting of 1.0 becomes 1.8 and one of 12 becomes 8.0.
    context_.conditions->SetTurbidity(Clamp(ConfigDouble("default-turbidity", 2.0), 1.8, 8.0));
    computeCloudBounds_ = ConfigBool("compute-cloud-bounds", computeCloudBounds_);
    context_.defaultStream->CreatePrecipitationManager(&context_);
    context_.atmosphereHeight = ConfigDouble("atmosphere-height", 100000.0) * UnitScale;

    LoadTopOfAtmosphereColor();

    applyFogFromCloudPrecipitation_ = ConfigBool("apply-fog-from-cloud-precipitation", false);
    precipitationFogMonochrome_ = ConfigBool("precipitation-fog-monochrome", false);

    renderer->PopAllState();
    // Like the cloud textures, a missing sky does not stop the rest, but it
    // is no success: every light and colour query would leave its outputs.
    if (!context_.defaultStream->GetSky()) result = kSkyUnavailable;
    return result;
}

// One matrix with a single NaN or infinity is refused whole, and the camera keeps its last good
// one. Tell decides whether a message is written, and Taken notes that a good matrix of that kind
// has arrived.
void Atmosphere::SetMatrix(const double* columnMajor, bool projection)
{
    using namespace HalvaneCommon::ViewChecks;
    Platform::ScopedLock lock(mutex_);
    if (!columnMajor || !context_.defaultStream) return;
    const Cause cause = projection ? kProjectionNotFinite : kViewNotFinite;
    if (FirstNonFinite(columnMajor) >= 0) {
        if (viewRefusals_.Tell(cause))
            Platform::DebugOutput("Welkara: " +
                                  MatrixRefusal(projection ? "Atmosphere::SetProjectionMatrix"
                                                           : "Atmosphere::SetCameraMatrix",
                                                columnMajor) +
                                  "\n");
        return;
    }
    viewRefusals_.Taken(cause);
    Matrix4 m(columnMajor);
    // The host's matrix is column-major, so it is transposed before the camera gets it.
    m.Transpose();
    if (projection) context_.defaultStream->GetCamera()->SetProjection(m);
    else context_.defaultStream->GetCamera()->SetModelview(m);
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
    using namespace HalvaneCommon::ViewChecks;
    Platform::ScopedLock lock(mutex_);
    // A cause of zero means the size is accepted; otherwise the camera's old viewport stays.
    if (const Cause cause = ViewportCause(width, height)) {
        if (viewRefusals_.Tell(cause))
            Platform::DebugOutput("Welkara: " + ViewportRefusal("Atmosphere::SetViewport", width, height) + "\n");
        return;
    }
    // An accepted size is neither too small nor too large, so both causes are cleared together.
    viewRefusals_.Taken(kViewportTooSmall | kViewportTooLarge);
    if (context_.defaultStream) context_.defaultStream->GetCamera()->SetViewport(x, y, width, height);
}

void Atmosphere::SetJobRunner(JobRunner* runner)
{
    Platform::ScopedLock lock(mutex_);
    context_.jobs = runner;
}

// A null key or value is ignored. A change after initialisation reaches only what is read again:
// default-turbidity is read during initialisation, sort-clouds-by-layer in every objects pass.
void Atmosphere::SetConfigOption(const char* key, const char* value)
{
    if (key && value) Configuration::Set(key, value);
}

// The record is made on first use and kept on the stream under this façade's address, so several
// façades can share a stream. Null comes back for a null stream.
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
    return Welkara::IsRendererInitialized(&context_, stream);
}

bool Atmosphere::GetFogEnabled(ThreadCameraStreamData* stream)
{
    AtmosphereTcsUserData* record = GetStreamUserData(Resolve(stream));
    return record && record->fogEnabled;
}

void Atmosphere::GetFogSettings(float* density, float* r, float* g, float* b, ThreadCameraStreamData* stream)
{
    AtmosphereTcsUserData* record = GetStreamUserData(Resolve(stream));
    // All outputs are written or none, so one null pointer leaves the others untouched.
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
    const AtmosphericConditions::CloudLayerTable& layers = context_.conditions->GetCloudLayers();
    if (layers.empty()) return 0.0;
    // Multiplies the clear shares as if the layers were independent: coverages of 0.5 and 0.4
    // leave 0.5 * 0.6 = 0.3 clear, so 0.7 is covered. One full layer gives 1.0 whatever the rest
    // hold.
    double clear = 1.0;
    for (const auto& entry : layers) clear *= 1.0 - entry.second->GetCoverageAtCamera(camera, s);
    return 1.0 - clear;
}

} // namespace Welkara
