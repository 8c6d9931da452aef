/*
 * Turns the environment's light and reflection state and the model's own foam settings into effect
 * variables. Initialize must have loaded the textures before the Prep calls, which hand their
 * views to the effects. Both Prep calls end in Prepare, which finds the container's record through
 * FindRecord and writes through the handles stored there. A record is filled when it is created,
 * so lookups by name are kept apart from the writes before a draw. Records are keyed by container
 * address and must be dropped through ForgetContainer when a container goes.
 */
#include "OceanLightingModelDirectX11.h"

#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectHandlesDirectX11.h"
#include "d3d11/grid/ProjectedGridContextFXDirectX11.h"
#include "LightingEffectVariablesDirectX11.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"

namespace Marova {

namespace {

using LightingHandles = EffectHandlesDX11<LIGHT_VARIABLE_COUNT>;

// Every variable but the wash and breaker textures, which an effect may leave out.
bool HasExpected(const LightingHandles& handles)
{
    // The slot number is also the index into kLightingVariables, so a variable added to the list
    // is expected here unless it is exempted by name.
    for (std::size_t slot = 0; slot < LIGHT_VARIABLE_COUNT; ++slot)
        if (slot != LIGHT_WASH_TEX && slot != LIGHT_BREAKER_TEX && !handles.Has(slot)) return false;
    return true;
}

// The two log messages for one texture: one for a file that cannot be loaded, one for a texture
// that cannot be created from it.
struct TextureFile {
    const char* missing;
    const char* creationFailed;
};

} // namespace

// What the model keeps for one container. Grid and patch have separate handles because a handle
// belongs to the effect it was looked up in.
struct OceanLightingModelDirectX11ContextFX : public MemObject {
    ProjectedGridDirectX11ContextFX* container = nullptr;
    OceanLightingModelDirectX11* model = nullptr;
    LightingHandles grid;
    LightingHandles patch;
};

OceanLightingModelDirectX11::OceanLightingModelDirectX11(Environment* environment) : OceanLightingModel(environment)
{
    // An inherited member, so it is set in the body and not in an initializer list.
    shininess_ = 5.0;
}

OceanLightingModelDirectX11::~OceanLightingModelDirectX11()
{
    foam_.Release();
    noise_.Release();
    wash_.Release();
    breaker_.Release();
    hullWake_.Release();
    records_.Clear();
}

bool OceanLightingModelDirectX11::Initialize(ProjectedGrid* grid)
{
    // When a texture fails, the base is not initialized at all.
    if (!LoadTextures()) return false;
    return OceanLightingModel::Initialize(grid);
}

bool OceanLightingModelDirectX11::LoadTextures()
{
    ID3D11Device* device = GetDeviceDX11(environment_);
    ResourceLoader* loader = environment_ ? environment_->GetResourceLoader() : nullptr;
    if (!device || !loader) return false;
    // Cleared first so that a value from an earlier Initialize does not carry over.
    hiResFoam_ = false;
    Configuration::GetBool("hi-res-foam", &hiResFoam_);

    struct Load {
        const char* file;
        LoadedTextureDX11* texture;
        TextureFile messages;
    };
    // The entries point at the members, so each load fills its member in place.
    const Load loads[] = {
        {hiResFoam_ ? "lightfoam-hires.bmp" : "lightfoam.bmp", &foam_,
         {"Could not load whitecaps texture.", "Failed to create the DX11 foam texture."}},
        {"wash.bmp", &wash_, {"Could not load wash texture.", "Failed to create the DX11 wash texture."}},
        {"breaker.bmp", &breaker_, {"Could not load breaker texture.", "Failed to create the DX11 breaker texture."}},
        {"hull-wake.bmp", &hullWake_,
         {"Could not load hull wake texture.", "Failed to create the DX11 hull wake texture."}},
        {"perlin.bmp", &noise_, {"Failed to load the DX11 noise texture.", "Failed to create DX11 noise texture."}},
    };
    // Stops at the first failure. Textures loaded before it stay in their members until the
    // destructor releases them.
    for (const Load& load : loads) {
        const TextureLoadResult result = LoadTextureDX11(loader, device, load.file, *load.texture);
        if (result == TextureLoadResult::FileMissing) {
            LogMessage(load.messages.missing);
            return false;
        }
        if (result == TextureLoadResult::CreationFailed) {
            LogMessage(load.messages.creationFailed);
            return false;
        }
    }
    return true;
}

void OceanLightingModelDirectX11::ForgetContainer(ProjectedGridDirectX11ContextFX* container)
{
    // Compares addresses without touching the container. A later container allocated at the same
    // address would otherwise be matched with handles of the old effects.
    records_.RemoveIf([container](ProjectedGridDirectX11ContextFX* key) { return key == container; });
}

OceanLightingModelDirectX11ContextFX* OceanLightingModelDirectX11::FindRecord(ProjectedGridDirectX11ContextFX* container)
{
    // The callback builds the record, so the messages about missing variables belong to creation,
    // not to each draw.
    return records_.FindOrCreate(container, [this, container]() -> OceanLightingModelDirectX11ContextFX* {
        OceanLightingModelDirectX11ContextFX* record = new OceanLightingModelDirectX11ContextFX();
        if (!record) return nullptr;
        record->container = container;
        record->model = this;
        ID3DX11Effect* gridEffect = container->GetGridEffect();
        // The record is still returned, but neither effect has been looked up for it.
        if (!gridEffect) {
            LogMessage("Null shader passed into OceanLightingModelDirectX11ContextFX.");
            return record;
        }
        record->grid.LookupAll(gridEffect, kLightingVariables);
        bool complete = HasExpected(record->grid);
        // The patch effect is looked up after the grid effect has proved complete; a container may
        // have no patch effect.
        if (complete && container->GetPatchEffect()) {
            record->patch.LookupAll(container->GetPatchEffect(), kLightingVariables);
            complete = HasExpected(record->patch);
        }
        // An incomplete effect is logged but not refused here: Prepare decides for itself which
        // handles it cannot do without.
        if (!complete) LogMessage("Null effect variable found in the DX11 ocean lighting model.");
        return record;
    });
}

bool OceanLightingModelDirectX11::PrepShaders(void* context)
{
    // The cast is unchecked, so context must be the container pointer itself; false selects the
    // grid handles.
    return Prepare(static_cast<ProjectedGridDirectX11ContextFX*>(context), false);
}

bool OceanLightingModelDirectX11::PrepPatchShaders(void* context)
{
    return Prepare(static_cast<ProjectedGridDirectX11ContextFX*>(context), true);
}

// Writes one effect's lighting variables in groups. A missing required handle ends the call with
// false and no message, and values written before that point stay in the effect. A failed write
// lets the rest go on and is reported once at the end.
bool OceanLightingModelDirectX11::Prepare(ProjectedGridDirectX11ContextFX* container, bool patch)
{
    if (!environment_ || !container) return false;
    OceanLightingModelDirectX11ContextFX* record = FindRecord(container);
    if (!record) return false;
    const LightingHandles& h = patch ? record->patch : record->grid;

    bool ok = true;
    // The write has already run when its result arrives here, so an earlier failure does not
    // suppress later writes, and a later success cannot clear it.
    auto check = [&ok](HRESULT result) { ok = SUCCEEDED(result) && ok; };
    if (!h.HasAll(LIGHT_L, LIGHT_AMBIENT_COLOR, LIGHT_REFRACT_COLOR)) return false;
    check(SetPoint(h.Vector(LIGHT_L), environment_->GetLightDirection()));
    if (h.Has(LIGHT_COLOR)) check(SetPoint(h.Vector(LIGHT_COLOR), environment_->GetLightColor()));
    check(SetPoint(h.Vector(LIGHT_AMBIENT_COLOR), environment_->GetAmbientLight()));
    // A null pointer means no refraction colour was given; a default Vector3 is written in its
    // place.
    const Vector3* refract = GetRefractColor();
    check(SetPoint(h.Vector(LIGHT_REFRACT_COLOR), refract ? *refract : Vector3()));

    if (!h.HasAll(LIGHT_SHININESS, LIGHT_FOAM_SCALE, LIGHT_FOAM_BLEND, LIGHT_HAS_ENV_MAP)) return false;
    check(SetFloat(h.Scalar(LIGHT_SHININESS), shininess_));
    check(SetFloat(h.Scalar(LIGHT_FOAM_SCALE), foamScale_));
    check(SetFloat(h.Scalar(LIGHT_FOAM_BLEND), foamBlend_));

    // Zero means no environment map. The cube map variable then keeps its old value and the flag
    // alone tells the shader; with a map, an effect lacking the variable fails the call.
    if (const std::uint64_t cubeMap = environment_->GetEnvironmentMap()) {
        if (!h.Has(LIGHT_CUBE_MAP)) return false;
        check(SetResource(h.Resource(LIGHT_CUBE_MAP), AsShaderResourceView(cubeMap)));
        check(SetBool(h.Scalar(LIGHT_HAS_ENV_MAP), true));
    } else {
        check(SetBool(h.Scalar(LIGHT_HAS_ENV_MAP), false));
    }

    if (h.Has(LIGHT_PLANAR_REFLECTION_DISPLACEMENT_SCALE))
        check(SetFloat(h.Scalar(LIGHT_PLANAR_REFLECTION_DISPLACEMENT_SCALE),
                       environment_->GetPlanarReflectionDisplacementScale()));
    // Unlike the cube map, this is written even when zero, so that the view of an earlier draw
    // does not linger in the effect.
    const std::uint64_t planarMap = environment_->GetPlanarReflectionMap();
    if (h.Has(LIGHT_PLANAR_REFLECTION_MAP))
        check(SetResource(h.Resource(LIGHT_PLANAR_REFLECTION_MAP), AsShaderResourceView(planarMap)));
    if (h.Has(LIGHT_HAS_PLANAR_REFLECTION_MAP)) check(SetBool(h.Scalar(LIGHT_HAS_PLANAR_REFLECTION_MAP), planarMap != 0));

    // Foam and noise are required, while the wash, breaker and hull wake textures are skipped
    // where the effect lacks them.
    if (!h.HasAll(LIGHT_FOAM_TEX, LIGHT_NOISE_TEX)) return false;
    check(SetResource(h.Resource(LIGHT_FOAM_TEX), foam_.view));
    check(SetResource(h.Resource(LIGHT_NOISE_TEX), noise_.view));
    if (h.Has(LIGHT_WASH_TEX)) check(SetResource(h.Resource(LIGHT_WASH_TEX), wash_.view));
    if (h.Has(LIGHT_BREAKER_TEX)) check(SetResource(h.Resource(LIGHT_BREAKER_TEX), breaker_.view));
    if (h.Has(LIGHT_HULL_WAKE_TEXTURE)) check(SetResource(h.Resource(LIGHT_HULL_WAKE_TEXTURE), hullWake_.view));

    if (!ok) {
        LogMessage("Failed to set one or more shader parameters for the DX11 ocean lighting model.");
        return false;
    }
    return true;
}

} // namespace Marova
