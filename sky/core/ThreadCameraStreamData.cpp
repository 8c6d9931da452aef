/*
 * Owns what one camera stream draws with and settles when each object is made and deleted. The
 * constructor makes the camera, parameters and settings, InitRenderer starts the back end, and
 * CreateSkyObjects adds the sky and its effects through the registered hooks. Shaders, environment
 * maps and other stream objects wait until they are asked for. DeleteShaders can drop the shaders
 * and on-request objects ahead of the rest, which the destructor takes down in a fixed order. The
 * remaining methods keep records by key or cloud layer, and the listeners told of the stream's
 * end.
 */
#include <Welkara/ThreadCameraStreamData.h>

#include "BoundedSetting.h"
#include "MapCloudLayerUserDataImpl.h"
#include "MapUserDataImpl.h"
#include "SkyObjectFactories.h"

#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/BillboardRenderer.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/BillboardShader.h>
#include <Welkara/Extension/CloudRenderingParameters.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/CrepuscularRays.h>
#include <Welkara/Extension/EnvironmentMap.h>
#include <Welkara/Extension/LensFlare.h>
#include <Welkara/Extension/MetaballRenderingParameters.h>
#include <Welkara/Extension/MetaballTextureManager.h>
#include <Welkara/Extension/PrecipitationManager.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ShadowMap.h>
#include <Welkara/Extension/Sky.h>
#include <Welkara/Extension/StreamObjectKind.h>
#include <Welkara/Extension/TcsUserData.h>
#include <Welkara/Extension/ToneMapper.h>
#include <Welkara/FrameContext.h>

#include <algorithm>
#include <new>

namespace Welkara {

namespace {

// Builds an object on first request; a failed allocation leaves it null.
template <typename T, typename... Args>
T* Lazily(T*& slot, Args... args)
{
    if (!slot) slot = new T(args...);
    return slot;
}

// Nulling the slot lets later code test it, and lets Lazily build the object afresh.
template <typename T>
void DeleteAndForget(T*& slot)
{
    delete slot;
    slot = nullptr;
}

// Kinds are told apart by address, not by content, so each kind must be one lasting object.
template <typename Held>
void* Find(const Held& held, const StreamObjectKind& kind)
{
    for (const auto& entry : held)
        if (entry.kind == &kind) return entry.object;
    return nullptr;
}

// Each object is destroyed through the kind that made it, since the list holds untyped pointers.
template <typename Held>
void DeleteAll(Held& held)
{
    for (const auto& entry : held) entry.kind->destroy(entry.object);
    held.clear();
}

} // namespace

ThreadCameraStreamData::ThreadCameraStreamData(bool rightHanded, double unitScale, bool streamFlag)
    : streamFlag_(streamFlag), unitScale_(unitScale)
{
    camera_ = new Camera(rightHanded);
    userData_ = new MapUserDataImpl();
    cloudLayerUserData_ = new MapCloudLayerUserDataImpl();
    metaballParameters_ = new MetaballRenderingParameters();
    cloudParameters_ = new CloudRenderingParameters();
    // make receives a stream still under construction: the camera, user data and cloud parameters
    // exist, but the tone mapper and billboard objects do not yet. A kind that makes nothing is
    // left out of the list.
    for (const StreamObjectKind* kind : GetSkyObjectFactories().streamSettings)
        if (void* made = kind->make(this, 0)) settings_.push_back({kind, made});
    toneMapper_ = new ToneMapper();
    billboardParameters_ = new BillboardRenderingParameters();
    billboardRenderer_ = new BillboardRenderer(this);
    // This first GetRenderer call creates the renderer object; its back end starts later, in
    // InitRenderer.
    metaballTextureManager_ = new MetaballTextureManager(GetRenderer());
    generator_ = new (std::nothrow) DefaultRandomNumberGenerator();
}

// The texture manager goes first, while the renderer it releases through is
// whole; records that decks and the façade left behind go before the sky
// objects; the renderer goes last but for the generator, after everything
// that may still call it.
ThreadCameraStreamData::~ThreadCameraStreamData()
{
    // A listener may remove itself while it is told, so tell a copy.
    const WkVector<ObjectListener<ThreadCameraStreamData>*> listeners = listeners_;
    // Told before anything is deleted, so listeners still see a complete stream.
    for (ObjectListener<ThreadCameraStreamData>* listener : listeners) listener->ObjectBeingDeleted(this);
    if (metaballTextureManager_) metaballTextureManager_->ReleaseTextures();
    DeleteAndForget(metaballTextureManager_);
    if (precipitationManager_) precipitationManager_->DeleteCurrentObjects();
    DeleteAndForget(precipitationManager_);
    DeleteAndForget(userData_);
    DeleteAndForget(cloudLayerUserData_);
    DeleteAndForget(metaballParameters_);
    DeleteAndForget(cloudParameters_);
    DeleteAll(settings_);
    DeleteAndForget(toneMapper_);
    DeleteAndForget(crepuscularRays_);
    DeleteAndForget(lensFlare_);
    DeleteAndForget(sky_);
    DeleteAndForget(shadowMap_);
    for (auto& entry : environmentMaps_) delete entry.second;
    environmentMaps_.clear();
    // Every billboard has released its shared buffer by now: the provider
    // they told is no longer needed, nor are the batches' buffer pools.
    DeleteAndForget(billboardBufferProvider_);
    DeleteAndForget(billboardRenderer_);
    DeleteAndForget(billboardParameters_);
    // Needs both the renderer and its context, so it has to run before the renderer is deleted.
    DeleteShaders();
    DeleteAndForget(camera_);
    DeleteAndForget(renderer_);
    delete generator_;
    generator_ = nullptr;
}

Renderer* ThreadCameraStreamData::GetRenderer()
{
    return Lazily(renderer_, this);
}

// The renderer receives the address of backEndContext_ to fill in; the context calls below and
// DeleteShaders use that value. Returns the renderer's own result code, or kNoBackEnd when no
// renderer object could be made.
int ThreadCameraStreamData::InitRenderer(int rendererType, bool rightHanded, void* environment,
                                         bool avoidOpenGLStalls)
{
    Renderer* renderer = GetRenderer();
    if (!renderer) return Renderer::kNoBackEnd;
    const int result =
        renderer->Initialize(rendererType, rightHanded, environment, &backEndContext_, avoidOpenGLStalls, streamFlag_);
    rendererInitialized_ = result == Renderer::kOk;
    return result;
}

void ThreadCameraStreamData::SetRendererContext()
{
    if (renderer_) renderer_->SetContext(backEndContext_);
}

void ThreadCameraStreamData::SyncRendererContext()
{
    if (renderer_) renderer_->SyncWithContext(backEndContext_);
}

// The choice is stored as well as passed on, so the stream knows it even without a renderer.
void ThreadCameraStreamData::SetForceImmediate(bool force)
{
    forceImmediate_ = force;
    if (renderer_) renderer_->SetForceImmediate(force);
}

void ThreadCameraStreamData::SetUpAndRightVectors(const Vector3& up, const Vector3& right)
{
    camera_->SetUpVector(up);
    camera_->SetRightVector(right);
}

void ThreadCameraStreamData::SetSortByScreenDepth(bool byScreenDepth)
{
    sortByScreenDepth_ = byScreenDepth;
    if (renderer_) renderer_->SetSortByScreenDepth(byScreenDepth);
}

// Objects that already exist are kept, so a repeated call makes only those still absent. The
// context must not be null.
void ThreadCameraStreamData::CreateSkyObjects(const FrameContext* context)
{
    const SkyObjectFactories& factories = GetSkyObjectFactories();
    GetRenderer()->SetUserShaders(context->userShaders);
    // The camera starts with the default stream's axes. This comes before the sky objects are
    // made, so their hooks already see the final up and right vectors.
    if (ThreadCameraStreamData* defaultStream = context->defaultStream) {
        Camera* defaultCamera = defaultStream->GetCamera();
        SetUpAndRightVectors(defaultCamera->GetUpVector(), defaultCamera->GetRightVector());
    }

    if (!billboardBufferProvider_) billboardBufferProvider_ = new (std::nothrow) BillboardBufferProvider(this);

    // Immediate mode covers just the creation of these three objects. It is switched off
    // afterwards whatever it was before, so a caller that wants it on must set it again.
    SetForceImmediate(true);
    if (!crepuscularRays_ && factories.createCrepuscularRays) crepuscularRays_ = factories.createCrepuscularRays(this);
    if (!sky_ && factories.createSky) sky_ = factories.createSky(context, this);
    // Comes after the sky because the flare takes the sky's ephemeris; without a sky it is given
    // null.
    if (!lensFlare_ && factories.createLensFlare) {
        lensFlare_ = factories.createLensFlare(context, sky_ ? sky_->GetEphemeris() : nullptr,
                                               context->random, this);
    }
    SetForceImmediate(false);

    // The default stream gets no precipitation manager here.
    if (this != context->defaultStream) {
        CreatePrecipitationManager(context);
        if (precipitationManager_) {
            precipitationManager_->GetRain(nullptr, this);
            precipitationManager_->GetSleet(nullptr, this);
            precipitationManager_->GetSnow(nullptr, this);
        }
    }

    // 256 MB at most: a side of 2147483647 ended the host, and one of 46341
    // left GL_INVALID_VALUE.
    shadowMapTextureSize_ = BoundedConfigInt("shadow-map-texture-size", shadowMapTextureSize_, 1, 8192);

    // With shared textures the stream loads none of its own.
    if (!AreTexturesShared() && metaballTextureManager_)
        metaballTextureManager_->LoadTextures(context->random);
}

// Does nothing when a manager exists or no hook is registered. A new manager is cleared once, so
// it starts without leftover state.
void ThreadCameraStreamData::CreatePrecipitationManager(const FrameContext* context)
{
    const SkyObjectFactories& factories = GetSkyObjectFactories();
    if (precipitationManager_ || !factories.createPrecipitationManager) return;
    precipitationManager_ = factories.createPrecipitationManager(context, this);
    if (precipitationManager_) precipitationManager_->ClearAll();
}

// The texture size counts only when the map is first made; changing it later does not resize an
// existing map.
ShadowMap* ThreadCameraStreamData::GetOrCreateShadowMap(const FrameContext* context)
{
    const SkyObjectFactories& factories = GetSkyObjectFactories();
    if (!shadowMap_ && factories.createShadowMap)
        shadowMap_ = factories.createShadowMap(context, shadowMapTextureSize_, this);
    return shadowMap_;
}

// Maps are cached by key, so calls with the same key continue on the same map, and with it a
// render spread over several calls by facesPerCall. The stream owns the map; the caller must not
// delete what it gets in map.
bool ThreadCameraStreamData::RenderEnvironmentMap(EnvironmentMap*& map, ScenePasses* passes, void** nativeTexture,
                                                  int facesPerCall, bool textureFormatFlag, std::uint64_t key,
                                                  bool drawObjects, bool drawSunAndMoon, bool geocentric)
{
    auto found = environmentMaps_.find(key);
    if (found != environmentMaps_.end()) {
        map = found->second;
    } else {
        const SkyObjectFactories& factories = GetSkyObjectFactories();
        map = factories.createEnvironmentMap ? factories.createEnvironmentMap(this) : nullptr;
        // A failed creation is not cached, so the next call tries again. nativeTexture is left as
        // it was.
        if (!map) return false;
        environmentMaps_[key] = map;
    }
    const bool rendered = map->Render(facesPerCall, textureFormatFlag, drawObjects, drawSunAndMoon, geocentric, passes);
    // Handed out even when Render returns false, so the return value has to be checked separately.
    if (nativeTexture) *nativeTexture = map->GetNativeTexture();
    return rendered;
}

// The two variants are cached separately, and each is built on its first request.
BillboardShader* ThreadCameraStreamData::GetBillboardShader(bool instanced)
{
    return instanced ? Lazily(instancedBillboardShader_, this, true) : Lazily(billboardShader_, this, false);
}

// The checks run from cheap to costly: the instanced shader is built only once the setting, the
// stream flag and the renderer all allow this path. The setting is read anew on each call and
// counts as off when absent.
bool ThreadCameraStreamData::CanDrawCumulusBindlessIndirect()
{
    bool asked = false;
    Configuration::GetBool("cumulus-draw-bindless-indirect", asked);
    if (!asked || streamFlag_ || !GetRenderer()->HasBindlessIndirectRendering()) return false;
    BillboardShader* instanced = GetBillboardShader(true);
    return instanced && instanced->GetShader();
}

void ThreadCameraStreamData::DeleteShaders()
{
    // On-request objects go first, while the shader system they may use is still running.
    DeleteAll(madeOnRequest_);
    DeleteAndForget(billboardShader_);
    DeleteAndForget(instancedBillboardShader_);
    if (backEndContext_ && renderer_) {
        renderer_->ShutdownShaderSystem();
        // Clearing the context keeps a second call, such as the destructor's, from shutting the
        // shader system down twice.
        backEndContext_ = nullptr;
    }
}

// Returns the stream's one object of a kind, making it if needed. The argument matters only when
// the object is made: asking again with another value returns the first object. A failed make is
// not remembered and is tried again next time.
void* ThreadCameraStreamData::GetStreamObject(const StreamObjectKind& kind, int argument)
{
    if (void* held = FindStreamObject(kind)) return held;
    void* made = kind.make(this, argument);
    if (made) madeOnRequest_.push_back({&kind, made});
    return made;
}

void* ThreadCameraStreamData::FindStreamObject(const StreamObjectKind& kind) const
{
    // Settings come first, so GetStreamObject never makes a second object of a kind the
    // constructor already made.
    if (void* setting = Find(settings_, kind)) return setting;
    return Find(madeOnRequest_, kind);
}

// Affects on-request objects only; settings live as long as the stream. An unknown kind is
// ignored.
void ThreadCameraStreamData::DeleteStreamObject(const StreamObjectKind& kind)
{
    for (auto entry = madeOnRequest_.begin(); entry != madeOnRequest_.end(); ++entry) {
        if (entry->kind != &kind) continue;
        void* object = entry->object;
        // Taken off the list before it is destroyed, so a lookup made during destroy does not find
        // a dying object. The pointer is copied first because erase invalidates entry.
        madeOnRequest_.erase(entry);
        kind.destroy(object);
        return;
    }
}

// A key that already has a record keeps it, since emplace does not replace; remove the old one
// first to store another.
void ThreadCameraStreamData::SetUserData(const void* key, TcsUserData* data)
{
    userData_->entries.emplace(key, data);
}

TcsUserData* ThreadCameraStreamData::GetUserData(const void* key) const
{
    auto found = userData_->entries.find(key);
    return found == userData_->entries.end() ? nullptr : found->second;
}

// Forgets the record without deleting it, so the caller becomes responsible for the data.
// DeleteUserData does both.
void ThreadCameraStreamData::RemoveUserData(const void* key)
{
    userData_->entries.erase(key);
}

void ThreadCameraStreamData::DeleteUserData(const void* key)
{
    auto found = userData_->entries.find(key);
    if (found == userData_->entries.end()) return;
    TcsUserData* data = found->second;
    // Erased before the delete, so the record's destructor cannot find itself through the stream.
    userData_->entries.erase(found);
    delete data;
}

// As with SetUserData, the first record stored for a layer stays.
void ThreadCameraStreamData::SetCloudLayerUserData(const CloudLayer* layer, TcsUserData* data)
{
    cloudLayerUserData_->entries.emplace(layer, data);
}

TcsUserData* ThreadCameraStreamData::GetCloudLayerUserData(const CloudLayer* layer) const
{
    auto found = cloudLayerUserData_->entries.find(layer);
    return found == cloudLayerUserData_->entries.end() ? nullptr : found->second;
}

// Also true for a layer stored with a null record, which GetCloudLayerUserData cannot tell from an
// absent one.
bool ThreadCameraStreamData::HasCloudLayerUserData(const CloudLayer* layer) const
{
    return cloudLayerUserData_->entries.count(layer) != 0;
}

// The data itself is not deleted.
void ThreadCameraStreamData::RemoveCloudLayerUserData(const CloudLayer* layer)
{
    cloudLayerUserData_->entries.erase(layer);
}

// A layer can have records in both maps, because its address may also serve as a key in the
// general one.
void ThreadCameraStreamData::RetireRecordsOf(const CloudLayer* layer)
{
    cloudLayerUserData_->Retire(layer);
    userData_->Retire(layer);
}

// Null and repeated listeners are ignored, so each is told once and a single RemoveListener is
// enough.
void ThreadCameraStreamData::AddListener(ObjectListener<ThreadCameraStreamData>* listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

// Removing a listener that was never added changes nothing.
void ThreadCameraStreamData::RemoveListener(ObjectListener<ThreadCameraStreamData>* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

} // namespace Welkara
