/*
 * Compiles the decal effect, looks up its variables by name and uploads values through the
 * resulting handles. The order is BuildEffect, then SetCameraParameters once for a camera's draw,
 * then SetDecalParameters and Apply for each decal. Values written to the effect wait there until
 * Apply passes them to the device context. The handles and the technique belong to the effect and
 * are dropped together with it.
 */
#include "DecalsFXContainerDirectX11.h"

#include "DecalDirectX11.h"
#include "DecalManagerDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectBuilderDirectX11.h"
#include "d3d11/base/EffectWriterDirectX11.h"

#include "decals/DecalDrawParameters.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"

namespace Marova {

// The order must match the DecalVariable enum, whose values index the handles. Both start with the
// same included list, then name the same seven entries in the same sequence; an entry added to one
// needs its twin at the same place in the other.
const EffectVariableSpec kDecalVariables[kDecalVariableCount] = {
#define MAROVA_DECAL_PARAMETER(Id, Name, Kind, Field) {Name, ParameterKindDX11::Kind},
#include "decals/DecalParameterList.inc"
    {"depthTexture", VariableKind::Resource}, {"decalTexture", VariableKind::Resource},
    {"decalMatrix", VariableKind::Matrix},    {"mvProj", VariableKind::Matrix},
    {"lightColor", VariableKind::Vector},     {"depthRange", VariableKind::Vector},
    {"alpha", VariableKind::Scalar},
};

namespace {

const EffectMessagesDX11 kDecalMessages = {"Failed to load DX11 decal shader.", "Failed to compile DX11 decal shader:",
                                           "Failed to create DX11 decal effect"};

// One element of four 32-bit floats from offset 0, so a box vertex takes 16 bytes.
const D3D11_INPUT_ELEMENT_DESC kDecalLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};

} // namespace

// Both pointers are stored as they come, with no reference added to the context, so both must
// outlive the container's use of them.
DecalsFXContainerDirectX11::DecalsFXContainerDirectX11(DecalManagerDirectX11* manager, ID3D11DeviceContext* context)
    : manager_(manager), context_(context)
{
}

// The technique is owned by the effect, so it is set to null and not released. The handles point
// into the same effect and would dangle if they were kept.
void DecalsFXContainerDirectX11::ReleaseEffect()
{
    SafeRelease(effect_);
    SafeRelease(layout_);
    technique_ = nullptr;
    handles_.Clear();
}

bool DecalsFXContainerDirectX11::BuildEffect()
{
    Environment* environment = manager_ ? manager_->GetEnvironment() : nullptr;
    ID3D11Device* device = GetDeviceDX11(environment);
    if (!context_ || !device) return false;
    // Placed after the checks, so a call without a context or device leaves the current effect
    // usable.
    ReleaseEffect();
    ShaderMacroTableDX11 macros(device);
    const MarovaString fileName = GetDecalShaderFileName(environment, false);
    effect_ = BuildEffectDX11(environment->GetResourceLoader(), device, fileName.c_str(), macros,
                              D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_OPTIMIZATION_LEVEL3, kDecalMessages);
    if (!effect_) return false;
    handles_.LookupAll(effect_, kDecalVariables);
    ID3DX11EffectTechnique* technique = effect_->GetTechniqueByName("ColorTech");
    // The effects library answers an unknown name with an invalid object rather than null, hence
    // IsValid. Without the technique the build still returns true, but technique_ stays null and
    // Apply returns false, so nothing is drawn.
    if (technique && technique->IsValid()) {
        technique_ = technique;
        ID3DX11EffectPass* pass = technique->GetPassByIndex(0);
        D3DX11_PASS_DESC description;
        if (!pass || FAILED(pass->GetDesc(&description))) return false;
        // Direct3D checks the layout against the input signature of the vertex shader, which is
        // why the pass description is fetched first.
        if (FAILED(device->CreateInputLayout(kDecalLayout, 1, description.pIAInputSignature,
                                             description.IAInputSignatureSize, &layout_))) {
            layout_ = nullptr;
            LogMessage("Failed to create input layout for decal shader.");
            return false;
        }
    }
    return effect_ != nullptr;
}

void DecalsFXContainerDirectX11::SetCameraParameters(ID3D11ShaderResourceView* depthTexture, Camera* camera)
{
    Environment* environment = manager_ ? manager_->GetEnvironment() : nullptr;
    if (!environment || !camera) return;
    // The layout is shared by all decals of this camera's draw, so it is bound once here.
    if (layout_) context_->IASetInputLayout(layout_);
    const EffectHandlesDX11<kDecalVariableCount>& h = handles_;

    const EffectWriterDX11<kDecalVariableCount> write{h};
    // The viewport is handed over as a callback that reads it from the context. The count goes in
    // as the room for one viewport, and the zeroed struct gives (0, 0, 0, 0) if none is bound. The
    // casts drop fractions: a width of 1279.5 becomes 1279.
    const DecalCameraConstants c = ComputeDecalCameraConstants(*manager_, *camera, true, [this] {
        D3D11_VIEWPORT viewport = {};
        UINT count = 1;
        context_->RSGetViewports(&count, &viewport);
        return Vector4(static_cast<int>(viewport.TopLeftX), static_cast<int>(viewport.TopLeftY),
                       static_cast<int>(viewport.Width), static_cast<int>(viewport.Height));
    });
// Expands to one write per entry of the list that also feeds the enum and the table, so Field must
// name a member of the camera constants.
#define MAROVA_DECAL_PARAMETER(Id, Name, Kind, Field) write.Kind(kDecal##Id, c.Field);
#include "decals/DecalParameterList.inc"
    if (h.Has(kDecalDepthTexture)) SetResource(h.Resource(kDecalDepthTexture), depthTexture);

    // The range starts as (-1, 1), and the two configuration entries may replace either end.
    double nearClip = -1.0, farClip = 1.0;
    Configuration::GetDouble("directx-near-clip", &nearClip);
    Configuration::GetDouble("directx-far-clip", &farClip);
    if (h.Has(kDecalDepthRange)) SetPair(h.Vector(kDecalDepthRange), nearClip, farClip);
}

void DecalsFXContainerDirectX11::SetDecalParameters(const DecalDirectX11& decal, Camera* camera)
{
    Environment* environment = manager_ ? manager_->GetEnvironment() : nullptr;
    if (!environment || !camera) return;
    const EffectHandlesDX11<kDecalVariableCount>& h = handles_;

    const DecalDrawParameters parameters = ComputeDecalDrawParameters(*manager_, decal, *camera);
    // Has guards each upload, so an effect that lacks a variable simply goes without it.
    if (h.Has(kDecalMvProj)) SetMatrix(h.Matrix(kDecalMvProj), parameters.mvProj);
    if (h.Has(kDecalDecalMatrix)) SetMatrix(h.Matrix(kDecalDecalMatrix), parameters.decalMatrix);
    if (h.Has(kDecalDecalTexture))
        SetResource(h.Resource(kDecalDecalTexture), AsShaderResourceView(decal.GetTexture()));
    if (h.Has(kDecalAlpha)) SetFloat(h.Scalar(kDecalAlpha), decal.GetAlpha());
    if (h.Has(kDecalLightColor)) SetPoint(h.Vector(kDecalLightColor), environment->GetAmbientLight());
}

bool DecalsFXContainerDirectX11::Apply()
{
    // A null technique, from a missing or failed build, ends in false, which tells the manager to
    // skip the draw.
    ID3DX11EffectPass* pass = technique_ ? technique_->GetPassByIndex(0) : nullptr;
    return pass && SUCCEEDED(pass->Apply(0, context_));
}

} // namespace Marova
