/*
 * Passes the visible wakes to the water effects and draws the spray they throw up. Initialize sets
 * the wake limits, loads the textures and builds the particle effect. PrepShaders and
 * PrepPatchShaders both lead to Upload, which fetches the cached variable handles for an effect
 * container and fills its structure arrays from the camera's visible list. The limits must be set
 * before the first upload, because the handle lists are built to that length once per container.
 * Spray has a separate cache, keyed by device context and camera, that DrawSprays and
 * GetParticleShader share.
 */
#include "WakeManagerDirectX11.h"

#include "d3d11/particles/PSFXContainerDirectX11.h"
#include "d3d11/particles/ParticleSystemDirectX11.h"
#include "d3d11/particles/SprayManagerDirectX11.h"
#include "d3d11/base/ContextHolderDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectBuilderDirectX11.h"
#include "d3d11/base/EffectValuesDirectX11.h"
#include "d3d11/base/WakeLimitsDirectX11.h"
#include "d3d11/grid/ProjectedGridContextFXDirectX11.h"
#include "WakeEffectVariablesDirectX11.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/WakeGenerator.h>

#include "wakes/CircularWave.h"
#include "wakes/KelvinWake.h"
#include "base/LogMessage.h"
#include "particles/ParticleSystemFactory.h"
#include "particles/ParticleSystemManager.h"
#include "wakes/PropWashSegment.h"
#include "base/ShaderFileNames.h"
#include "wakes/WakeSprayContextData.h"
#include "shared/Pi.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {

const EffectMessagesDX11 kParticleMessages = {"Failed to load DX11 particle shader.",
                                              "Failed to compile DX11 particle shader:",
                                              "Failed to create DX11 particle effect"};

// Handles to the members of one structure array element, indexed by the matching member enum. N is
// deduced from the name array in LookupArray, so names and handles agree in number.
template <std::size_t N>
struct ElementHandles {
    ID3DX11EffectVariable* members[N] = {};

    void Lookup(ID3DX11EffectVariable* element, const char* const (&names)[N])
    {
        // A name the effect lacks is not reported here. The setters test each handle before
        // writing, so that member is simply passed over.
        for (std::size_t i = 0; i < N; ++i) members[i] = element->GetMemberByName(names[i]);
    }
    void SetScalar(std::size_t member, double value) const
    {
        if (IsValid(members[member])) SetFloat(members[member]->AsScalar(), value);
    }
    void SetPosition(std::size_t member, const Vector3& value) const
    {
        if (IsValid(members[member])) SetPoint(members[member]->AsVector(), value);
    }
};

// Vectors whose storage comes from the library's allocator.
template <typename T>
using HandleList = std::vector<T, MarovaAllocator<T>>;

// The wake variables of one effect.
struct WakeEffectHandles {
    ID3DX11EffectVariable* variables[WAKE_VARIABLE_COUNT] = {};
    HandleList<ElementHandles<CW_MEMBER_COUNT>> circularWaves;
    HandleList<ElementHandles<KW_MEMBER_COUNT>> kelvinWakes;
    HandleList<ElementHandles<PW_MEMBER_COUNT>> washes;
};

// One structure array's elements up to the limit; false (after the message)
// when the array or an element is missing. A limit of 0 needs no array.
template <std::size_t N>
bool LookupArray(ID3DX11Effect* effect, const char* name, int limit, const char* const (&members)[N],
                 const char* missingArray, HandleList<ElementHandles<N>>& out)
{
    if (limit <= 0) return true;
    ID3DX11EffectVariable* array = effect->GetVariableByName(name);
    if (!IsValid(array)) {
        LogMessage(missingArray);
        return false;
    }
    // A limit of 3 asks for elements 0, 1 and 2, so the array in the shader must be at least as
    // long as the limit.
    for (int i = 0; i < limit; ++i) {
        ID3DX11EffectVariable* element = array->GetElement(static_cast<UINT>(i));
        if (!IsValid(element)) {
            LogMessage("Missing wake array element in DX11 wake model.");
            return false;
        }
        ElementHandles<N> handles;
        handles.Lookup(element, members);
        // Elements stored before a missing one stay in the list, which can therefore end up
        // shorter than the limit. Upload compares its index with the list's size for this reason.
        out.push_back(handles);
    }
    return true;
}

// Fills the handles of one effect, and leaves them empty when there is no effect. Without
// "doWakes" nothing else is looked up. A missing single variable is tolerated, but a failed array
// ends the lookup, so the arrays after it stay empty.
void LookupEffect(ID3DX11Effect* effect, const WakeManager& manager, WakeEffectHandles& handles)
{
    if (!effect) return;
    handles.variables[WAKE_DO_WAKES] = effect->GetVariableByName(kWakeVariables[WAKE_DO_WAKES]);
    if (!IsValid(handles.variables[WAKE_DO_WAKES])) {
        LogMessage("doWakes parameter not found in DX11 wake manager.");
        return;
    }
    // Starts after "doWakes", which was checked above, and relies on it being the first
    // enumerator.
    for (int i = WAKE_DO_WAKES + 1; i < WAKE_VARIABLE_COUNT; ++i)
        handles.variables[i] = effect->GetVariableByName(kWakeVariables[i]);
    if (!LookupArray(effect, "circularWaves", manager.GetMaximumCircularWaves(), kCircularMembers,
                     "waves shader parameter not found in DX11 wake manager.", handles.circularWaves))
        return;
    if (!LookupArray(effect, "wakes", manager.GetMaximumKelvinWakes(), kKelvinMembers,
                     "wakes shader parameter not found in DX11 wake manager.", handles.kelvinWakes))
        return;
    LookupArray(effect, "washes", manager.GetMaximumPropWashes(), kWashMembers,
                "wakes shader parameter not found in DX11 wake manager.", handles.washes);
}

} // namespace

// The cached handles for one container, with its grid and patch effects kept apart because each
// effect has its own variables. The handles are plain pointers into those effects and own nothing.
struct WakeManagerDirectX11ContextFX : public MemObject {
    ProjectedGridDirectX11ContextFX* container = nullptr;
    WakeEffectHandles grid;
    WakeEffectHandles patch;
};

// The sprays are drawn through the container, so they go first. Deleting null is harmless, which
// lets GetSprayRecord throw away a half-built record this way.
WakeSprayRecordDX11::~WakeSprayRecordDX11()
{
    delete sprays;
    delete container;
}

WakeManagerDirectX11::WakeManagerDirectX11(Environment* environment, double unitScale)
    : WakeManager(environment, unitScale)
{
}

WakeManagerDirectX11::~WakeManagerDirectX11()
{
    rotorWashTexture_.Release();
    tidalStreamTexture_.Release();
    sprayTexture_.Release();
    wakeTexture_.Release();
    SafeRelease(particleEffect_);
    sprayRecords_.Clear();
    effectRecords_.Clear();
}

// The limits go in before the base class is initialised. A missing device, a missing loader or a
// failed texture load returns false, while a particle effect that does not build leaves the result
// true.
bool WakeManagerDirectX11::Initialize(ProjectedGrid* grid, const Matrix3& basis)
{
    const WakeLimitsDX11 limits = ReadWakeLimitsDX11();
    SetMaximumCounts(limits.circularWaves, limits.kelvinWakes, limits.propWashes, 0);
    WakeManager::Initialize(grid, basis);
    if (!GetDeviceDX11(environment_) || !environment_->GetResourceLoader()) return false;
    if (!LoadTextures()) return false;
    BuildParticleEffect();
    return true;
}

bool WakeManagerDirectX11::LoadTextures()
{
    ID3D11Device* device = GetDeviceDX11(environment_);
    ResourceLoader* loader = environment_->GetResourceLoader();
    struct Load {
        const char* file;
        LoadedTextureDX11* texture;
        const char* missing;
        const char* creationFailed;
        // Applies only to a missing file. When the file is there but the texture cannot be
        // created, loading fails for optional textures too.
        bool required;
    };
    const Load loads[] = {
        {SprayTextureFileDX11(), &sprayTexture_, "Could not load spray texture.",
         "Failed to create the DX11 spray texture.", true},
        {"rotor.dds", &rotorWashTexture_, "Could not load rotor wash texture.",
         "Failed to create the DX11 rotor wash texture.", false},
        {"tidal-stream.dds", &tidalStreamTexture_, "Could not load tidal stream texture.",
         "Failed to create the DX11 tidal stream texture.", false},
        {"wake-interference-normal-height.png", &wakeTexture_, "Could not load wake texture.",
         "Failed to create the DX11 wake texture.", true},
    };
    // Stops at the first fatal failure. Textures loaded before it stay in their members until the
    // destructor releases them.
    for (const Load& load : loads) {
        const TextureLoadResult result = LoadTextureDX11(loader, device, load.file, *load.texture);
        if (result == TextureLoadResult::FileMissing) {
            LogMessage(load.missing);
            if (load.required) return false;
        } else if (result == TextureLoadResult::CreationFailed) {
            LogMessage(load.creationFailed);
            return false;
        }
    }
    SetDecalTextures(AsTextureHandle(rotorWashTexture_.view), AsTextureHandle(tidalStreamTexture_.view));
    return true;
}

// The resulting effect belongs to the manager, and the destructor releases it. Strict compilation
// rejects outdated shader syntax.
void WakeManagerDirectX11::BuildParticleEffect()
{
    ID3D11Device* device = GetDeviceDX11(environment_);
    ShaderMacroTableDX11 macros(device);
    const MarovaString fileName = GetParticleShaderFileName(environment_, false);
    particleEffect_ = BuildEffectDX11(environment_->GetResourceLoader(), device, fileName.c_str(), macros,
                                      D3DCOMPILE_ENABLE_STRICTNESS, kParticleMessages);
}

// Ignores the list and reports success, so the particle effect built by Initialize stays in use.
bool WakeManagerDirectX11::ReloadShaders(const UserShaderList&) { return true; }

// Has to run before the container's effects are freed. The record is keyed by address and points
// into those effects, so a later container at the same address would otherwise pick up dead
// handles.
void WakeManagerDirectX11::ForgetContainer(ProjectedGridDirectX11ContextFX* container)
{
    effectRecords_.RemoveIf([container](ProjectedGridDirectX11ContextFX* key) { return key == container; });
}

// Looking variables up by name is done once per container and the result reused. The record is
// kept even if a lookup failed, so the messages are not repeated at every upload.
WakeManagerDirectX11ContextFX* WakeManagerDirectX11::FindEffectRecord(ProjectedGridDirectX11ContextFX* container)
{
    return effectRecords_.FindOrCreate(container, [this, container]() -> WakeManagerDirectX11ContextFX* {
        WakeManagerDirectX11ContextFX* record = new WakeManagerDirectX11ContextFX();
        if (!record) return nullptr;
        record->container = container;
        LookupEffect(container->GetGridEffect(), *this, record->grid);
        LookupEffect(container->GetPatchEffect(), *this, record->patch);
        return record;
    });
}

bool WakeManagerDirectX11::PrepShaders(Stream* context, Camera* camera)
{
    // The stream here is really the effect container, whereas GetParticleShader and DrawSprays get
    // a device context under the same type.
    return Upload(reinterpret_cast<ProjectedGridDirectX11ContextFX*>(context), camera, false);
}

bool WakeManagerDirectX11::PrepPatchShaders(Stream* context, Camera* camera)
{
    return Upload(reinterpret_cast<ProjectedGridDirectX11ContextFX*>(context), camera, true);
}

// Round worlds: relative to the camera; flat worlds: into the basis given to Initialize.
Vector3 WakeManagerDirectX11::Transform(const Vector3& position, const Camera& camera) const
{
    // Subtracting the camera keeps the numbers sent to the shader small on a planet-sized world: a
    // camera at x = 6378137 and a wake at x = 6378147 give 10.
    const CoordinateSystem system = environment_->GetCoordinateSystem();
    if (system == FLAT_ZUP || system == FLAT_YUP) return position.MultiplyMatrix(basis_);
    return position - camera.GetPosition();
}

// Goes over the visible list three times, once for each kind of wake, and packs those that pass
// into consecutive array elements. The counts written at the end tell the shader how many to read.
bool WakeManagerDirectX11::Upload(ProjectedGridDirectX11ContextFX* container, Camera* camera, bool patch)
{
    if (!environment_ || !container || !camera) return false;
    WakeManagerDirectX11ContextFX* record = FindEffectRecord(container);
    if (!record) return false;
    const WakeEffectHandles& h = patch ? record->patch : record->grid;
    const bool flat = environment_->GetCoordinateSystem() == FLAT_ZUP || environment_->GetCoordinateSystem() == FLAT_YUP;

    std::size_t circular = 0;
    std::size_t kelvin = 0;
    std::size_t washes = 0;
    // A negative limit has to become 0 before the cast, as -1 would turn into a huge unsigned
    // number and lift the limit altogether.
    const std::size_t maximumCircular = static_cast<std::size_t>(std::max(maximumCircularWaves_, 0));
    const std::size_t maximumKelvin = static_cast<std::size_t>(std::max(maximumKelvinWakes_, 0));
    const std::size_t maximumWashes = static_cast<std::size_t>(std::max(maximumPropWashes_, 0));
    WaterDisturbanceList* visible = GetVisibleLists(camera);
    // With no visible list the function still carries on with this empty one, so the counts and
    // "doWakes" from an earlier upload are overwritten with zero and false.
    const WaterDisturbanceList::Items empty;
    const WaterDisturbanceList::Items& items = visible ? visible->GetItems() : empty;

    for (WaterDisturbance* disturbance : items) {
        // Once the limit is reached the remaining waves are skipped, so those earlier in the list
        // win.
        if (disturbance->kind != CIRCULAR_WAVE || circular >= maximumCircular) continue;
        const CircularWave& wave = static_cast<const CircularWave&>(*disturbance);
        // The ring is wider than its radius, so a quarter wavelength is added: radius 50 and
        // wavelength 8 are tested as a sphere of 52. A culled wave uses up no array element.
        if (camera->CullSphere(wave.position, wave.wavelength * 0.25 + wave.radius)) continue;
        if (circular < h.circularWaves.size()) {
            const ElementHandles<CW_MEMBER_COUNT>& element = h.circularWaves[circular];
            element.SetScalar(CW_AMPLITUDE, wave.amplitude);
            // The wave number: a wavelength of 8 gives about 0.785.
            element.SetScalar(CW_K, kTwoPi / wave.wavelength);
            element.SetScalar(CW_HALF_WAVELENGTH, wave.wavelength * 0.5);
            element.SetScalar(CW_RADIUS, wave.radius);
            element.SetPosition(CW_POSITION, Transform(wave.position, *camera));
        }
        ++circular;
    }

    for (WaterDisturbance* disturbance : items) {
        if (disturbance->kind != KELVIN_WAKE || kelvin >= maximumKelvin) continue;
        const KelvinWake& wake = static_cast<const KelvinWake&>(*disturbance);
        // A static wake uses its stored ship position, and a moving one asks its source for the
        // current one. With neither, the wake's own position stands in, which gives a length of
        // zero.
        const Vector3 ship = wake.isStatic ? wake.shipPosition : wake.source ? wake.source->GetPosition() : wake.position;
        const Vector3 centre = (wake.position + ship) * 0.5;
        // The sphere encloses a square whose side is the distance from wake to ship. For a
        // distance of 100 the radius is 50 * 1.414, about 70.7.
        if (camera->CullSphere(centre, (wake.position - ship).Length() * 0.5 * 1.414213562373095)) continue;
        if (kelvin < h.kelvinWakes.size()) {
            const ElementHandles<KW_MEMBER_COUNT>& element = h.kelvinWakes[kelvin];
            element.SetScalar(KW_AMPLITUDE, wake.amplitude);
            element.SetPosition(KW_POSITION, Transform(wake.position, *camera));
            element.SetPosition(KW_SHIP_POSITION, Transform(ship, *camera));
            element.SetScalar(KW_HULL_WAKE_WIDTH, wake.hullWakeWidth);
            // A hull wake length of 50 is sent as 0.02. A length of zero or less is sent as 0,
            // which avoids the division.
            element.SetScalar(KW_HULL_WAKE_LENGTH_RECIPROCAL,
                              wake.hullWakeLength > 0.0f ? 1.0 / wake.hullWakeLength : 0.0);
            element.SetScalar(KW_FOAM_AMOUNT, wake.foamScale * wake.GetFoamFactor());
        }
        ++kelvin;
    }

    for (WaterDisturbance* disturbance : items) {
        // Wash segments are taken up to the limit without a sphere test, unlike the two kinds
        // above.
        if (disturbance->kind != PROP_WASH_SEGMENT || washes >= maximumWashes) continue;
        const PropWashSegment& wash = static_cast<const PropWashSegment&>(*disturbance);
        if (washes < h.washes.size()) {
            const ElementHandles<PW_MEMBER_COUNT>& element = h.washes[washes];
            // This is a direction and not a place, so the camera position must not be subtracted
            // from it. Flat worlds still need it turned into the basis.
            element.SetPosition(PW_DELTA_POS, flat ? wash.deltaVector.MultiplyMatrix(basis_) : wash.deltaVector);
            element.SetScalar(PW_DIST_FROM_SOURCE, wash.GetDistanceTravelled());
            element.SetPosition(PW_PROP_POSITION, Transform(wash.position, *camera));
            element.SetScalar(PW_WASH_WIDTH, wash.width);
            const double travelled = wash.source ? wash.source->GetTotalDistance() : 0.0;
            // The total distance is wrapped by the wash length to keep it small on long runs: with
            // a length of 1000, a total of 2500 becomes 500. A segment without a source sends 0.
            element.SetScalar(PW_WASH_LENGTH,
                              std::fmod(static_cast<float>(travelled), static_cast<float>(washLength_)));
            element.SetScalar(PW_ALPHA_START, wash.alphaStart);
            element.SetScalar(PW_ALPHA_END, wash.alphaEnd);
        }
        ++washes;
    }

    ID3DX11EffectVariable* const* v = h.variables;
    if (IsValid(v[WAKE_NUM_CIRCULAR_WAVES])) SetInt(v[WAKE_NUM_CIRCULAR_WAVES]->AsScalar(), static_cast<int>(circular));
    if (IsValid(v[WAKE_NUM_KELVIN_WAKES])) SetInt(v[WAKE_NUM_KELVIN_WAKES]->AsScalar(), static_cast<int>(kelvin));
    if (IsValid(v[WAKE_NUM_PROP_WASHES])) SetInt(v[WAKE_NUM_PROP_WASHES]->AsScalar(), static_cast<int>(washes));
    // One wake of any kind is enough: counts of 0, 2 and 0 switch the wakes on.
    if (IsValid(v[WAKE_DO_WAKES])) SetBool(v[WAKE_DO_WAKES]->AsScalar(), circular + kelvin + washes > 0);
    // Read on every upload, in world units as configured.
    float washLength = 1000.0f;
    Configuration::GetFloat("wake-wash-length", &washLength);
    if (IsValid(v[WAKE_WASH_LENGTH])) SetFloat(v[WAKE_WASH_LENGTH]->AsScalar(), washLength);
    if (IsValid(v[WAKE_DISPLACEMENT_TEXTURE]) && wakeTexture_.IsLoaded())
        SetResource(v[WAKE_DISPLACEMENT_TEXTURE]->AsShaderResource(), wakeTexture_.view);
    return true;
}

// Each pair of context and camera has its own particle systems. A record with only one of its two
// parts is deleted and null returned, which both callers check for.
WakeSprayRecordDX11* WakeManagerDirectX11::GetSprayRecord(ID3D11DeviceContext* context, Camera* camera)
{
    return sprayRecords_.FindOrCreate(PairKey(context, camera), [this, context]() -> WakeSprayRecordDX11* {
        WakeSprayRecordDX11* record = new WakeSprayRecordDX11();
        if (!record) return nullptr;
        record->container = new PSFXContainerDirectX11(context, &environment_);
        ParticleSystemFactoryForType<ParticleSystemDirectX11> systems;
        ParticleSystemManagerFactoryForType<ParticleSystemManager> managers;
        // The transparency and the spray limit are passed in when the record is created, not on
        // each draw.
        record->sprays = WakeSprayContextData::Create(systems, managers, environment_, maximumSprays_, grid_,
                                                      sprayParticles_, AsTextureHandle(sprayTexture_.view),
                                                      static_cast<float>(spraySettings_[WAKE_SPRAY].transparency));
        if (!record->container || !record->sprays) {
            delete record;
            return nullptr;
        }
        return record;
    });
}

// Returns the address of the particle effect as an integer, or 0 without a record. Asking for it
// before the first draw already creates the record for that context and camera.
std::uint64_t WakeManagerDirectX11::GetParticleShader(Stream* context, Camera* camera)
{
    WakeSprayRecordDX11* record = GetSprayRecord(AsDeviceContext(context), camera);
    return record ? reinterpret_cast<std::uintptr_t>(record->container->GetEffect()) : 0;
}

void WakeManagerDirectX11::DrawSprays(double time, const SeaFrame& frame, Stream* hostContext, Camera* camera)
{
    if (!environment_) return;
    // The record is keyed by the context the holder gives, not by the host's argument, and the
    // holder has to live until the drawing below is done.
    ContextHolderDX11 holder(environment_, hostContext);
    if (!holder.Get()) return;
    WakeSprayRecordDX11* record = GetSprayRecord(holder.Get(), camera);
    if (!record) return;
    // New particles are emitted before the draw so that they can appear in the same frame.
    EmitSprays(record->sprays->GetSystems(), time, record->sprays->NextIndex(), camera, record->container);
    record->sprays->GetManager()->Draw(time, frame, record->container, camera);
}

} // namespace Marova
