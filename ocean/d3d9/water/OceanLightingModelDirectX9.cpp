/*
 * Feeds the water's lighting inputs to two Direct3D 9 effects, one for the grid and one for the
 * patches, both obtained from the ProjectedGrid. Initialize looks up the parameter handles once
 * per effect and loads five textures, which the object holds until its destructor. PrepShaders and
 * PrepPatchShaders share Prepare, which picks an effect with its matching handles and writes the
 * current environment, material and texture values into it. Initialize has to succeed first, since
 * Prepare relies on the handles and textures it stored.
 */
#include "OceanLightingModelDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"
#include "d3d9/base/EffectParametersDirectX9.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "grid/ProjectedGrid.h"

namespace Marova {

namespace {

// The lookup order; the handles are kept by Parameter.
struct Lookup {
    OceanLightingModelDirectX9::Parameter parameter;
    const char* name;
};

// Row order need not follow the enum, because each handle is stored under its row's parameter
// value: planarReflectionMap is row 12 here but lands in slot 5. A parameter added to the enum
// without a row here keeps a null handle.
const Lookup kLookups[] = {
    {OceanLightingModelDirectX9::kL, "L"},
    {OceanLightingModelDirectX9::kLightColor, "lightColor"},
    {OceanLightingModelDirectX9::kAmbientColor, "ambientColor"},
    {OceanLightingModelDirectX9::kRefractColor, "refractColor"},
    {OceanLightingModelDirectX9::kCubeMap, "cubeMap"},
    {OceanLightingModelDirectX9::kShininess, "shininess"},
    {OceanLightingModelDirectX9::kFoamTex, "foamTex"},
    {OceanLightingModelDirectX9::kFoamScale, "foamScale"},
    {OceanLightingModelDirectX9::kFoamBlend, "foamBlend"},
    {OceanLightingModelDirectX9::kNoiseTex, "noiseTex"},
    {OceanLightingModelDirectX9::kHasEnvMap, "hasEnvMap"},
    {OceanLightingModelDirectX9::kHasPlanarReflectionMap, "hasPlanarReflectionMap"},
    {OceanLightingModelDirectX9::kPlanarReflectionMap, "planarReflectionMap"},
    {OceanLightingModelDirectX9::kPlanarReflectionDisplacementScale, "planarReflectionDisplacementScale"},
    {OceanLightingModelDirectX9::kWashTex, "washTex"},
    {OceanLightingModelDirectX9::kBreakerTex, "breakerTex"},
    {OceanLightingModelDirectX9::kHullWakeTexture, "hullWakeTexture"},
};

// The grid hands out its effects as integers; 0 becomes a null pointer, which callers test before
// use.
ID3DXEffect* EffectOf(std::uint64_t handle) { return reinterpret_cast<ID3DXEffect*>(handle); }

} // namespace

OceanLightingModelDirectX9::OceanLightingModelDirectX9(Environment* environment) : OceanLightingModel(environment)
{
    // Assigned in the body because the member belongs to the base class and cannot appear in this
    // initialiser list.
    shininess_ = 5.0;
}

OceanLightingModelDirectX9::~OceanLightingModelDirectX9()
{
    ReleaseDX9(foam_);
    ReleaseDX9(noise_);
    ReleaseDX9(wash_);
    ReleaseDX9(breaker_);
    ReleaseDX9(hullWake_);
}

bool OceanLightingModelDirectX9::Initialize(ProjectedGrid* grid)
{
    ID3DXEffect* gridEffect = grid ? EffectOf(grid->GetShader(nullptr, nullptr)) : nullptr;
    // The grid effect is mandatory.
    if (!gridEffect) return false;
    for (const Lookup& lookup : kLookups) gridHandles_[lookup.parameter] = LookUpDX9(gridEffect, lookup.name);
    // The patch effect is optional: without one the patch handles stay null and Initialize carries
    // on.
    if (ID3DXEffect* patchEffect = EffectOf(grid->GetPatchShader(nullptr, nullptr)))
        for (const Lookup& lookup : kLookups) patchHandles_[lookup.parameter] = LookUpDX9(patchEffect, lookup.name);
    if (!GetDeviceDX9(environment_) || !environment_->GetResourceLoader()) return false;
    // Must come before the table below, whose first row picks the foam file from this flag. When
    // the key is absent the flag stays false and lightfoam.tga is used.
    Configuration::GetBool("hi-res-foam", &hiResFoam_);
    struct Texture {
        const char* file;
        const char* loadMessage;
        const char* createMessage;
        IDirect3DTexture9** texture;
    };
    const Texture textures[] = {
        {hiResFoam_ ? "lightfoam-hires.tga" : "lightfoam.tga", "Failed to load the DX9 whitecaps texture.",
         "Failed to create the DX9 foam texture.", &foam_},
        {"wash.tga", "Failed to load the DX9 wash texture.", "Failed to create the DX9 wash texture.", &wash_},
        {"breaker.tga", "Failed to load the DX9 breaker texture.", "Failed to create the DX9 breaker texture.", &breaker_},
        {"hull-wake.tga", "Failed to load the DX9 hull wake texture.", "Failed to create the DX9 hull wake texture.",
         &hullWake_},
        {"perlin.tga", "Failed to load the DX9 noise texture.", "Failed to create the DX9 noise texture.", &noise_},
    };
    // Stops at the first failure; textures already loaded stay in their members until the
    // destructor releases them.
    for (const Texture& texture : textures)
        if (!LoadTextureDX9(environment_, texture.file, texture.loadMessage, texture.createMessage, texture.texture))
            return false;
    return OceanLightingModel::Initialize(grid);
}

bool OceanLightingModelDirectX9::PrepShaders(void*) { return Prepare(false); }

bool OceanLightingModelDirectX9::PrepPatchShaders(void*) { return Prepare(true); }

bool OceanLightingModelDirectX9::Prepare(bool patch)
{
    if (!environment_) return false;
    ReadMaterialSettings();
    ID3DXEffect* effect =
        grid_ ? EffectOf(patch ? grid_->GetPatchShader(nullptr, nullptr) : grid_->GetShader(nullptr, nullptr)) : nullptr;
    if (!effect) return false;
    // D3DX handles belong to the effect they were looked up in, so this choice must follow the
    // same flag as the effect above.
    const D3DXHANDLE* h = patch ? patchHandles_ : gridHandles_;
    ParameterBatchDX9 batch(effect);
    batch.Vector(h[kL], environment_->GetLightDirection());
    batch.Vector(h[kAmbientColor], environment_->GetAmbientLight());
    batch.Vector(h[kRefractColor], *GetRefractColor());
    batch.Vector(h[kLightColor], environment_->GetLightColor());
    batch.Float(h[kShininess], shininess_);
    batch.Float(h[kFoamScale], foamScale_);
    if (const std::uint64_t cubeMap = environment_->GetEnvironmentMap()) {
        batch.Texture(h[kCubeMap], reinterpret_cast<IDirect3DBaseTexture9*>(cubeMap));
        batch.Bool(h[kHasEnvMap], true);
    } else {
        // Only the flag is written here, so the cubeMap parameter is left as it was; the planar
        // map below is written even when it is null.
        batch.Bool(h[kHasEnvMap], false);
    }
    batch.Float(h[kPlanarReflectionDisplacementScale], environment_->GetPlanarReflectionDisplacementScale());
    const std::uint64_t planar = environment_->GetPlanarReflectionMap();
    batch.Texture(h[kPlanarReflectionMap], reinterpret_cast<IDirect3DBaseTexture9*>(planar));
    batch.Bool(h[kHasPlanarReflectionMap], planar != 0);
    batch.Texture(h[kFoamTex], foam_);
    batch.Texture(h[kNoiseTex], noise_);
    batch.Float(h[kFoamBlend], foamBlend_);
    batch.Texture(h[kWashTex], wash_);
    batch.Texture(h[kBreakerTex], breaker_);
    batch.Texture(h[kHullWakeTexture], hullWake_);
    return batch.Finish("Failed to set one or more shader parameters for DX9 ocean lighting model.");
}

} // namespace Marova
