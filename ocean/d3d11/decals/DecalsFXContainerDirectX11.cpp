#include "DecalsFXContainerDirectX11.h"

#include "DecalDirectX11.h"
#include "DecalManagerDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectBuilderDirectX11.h"

#include "decals/DecalDrawParameters.h"
#include "base/SurfaceFog.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"

namespace Marova {

const EffectVariableSpec kDecalVariables[DECAL_VARIABLE_COUNT] = {
    {"depthTexture", VariableKind::Resource},  {"decalTexture", VariableKind::Resource},
    {"inverseView", VariableKind::Matrix},     {"decalMatrix", VariableKind::Matrix},
    {"mvProj", VariableKind::Matrix},          {"projMatrix", VariableKind::Matrix},
    {"inverseProjection", VariableKind::Matrix}, {"inverseViewport", VariableKind::Vector},
    {"viewport", VariableKind::Vector},        {"lightColor", VariableKind::Vector},
    {"fogColor", VariableKind::Vector},        {"depthRange", VariableKind::Vector},
    {"depthOffset", VariableKind::Scalar},     {"alpha", VariableKind::Scalar},
    {"fogDensity", VariableKind::Scalar},
};

namespace {

const EffectMessagesDX11 kDecalMessages = {"Failed to load DX11 decal shader.", "Failed to compile DX11 decal shader:",
                                           "Failed to create DX11 decal effect"};

const D3D11_INPUT_ELEMENT_DESC kDecalLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};

} // namespace

DecalsFXContainerDirectX11::DecalsFXContainerDirectX11(DecalManagerDirectX11* manager, ID3D11DeviceContext* context)
    : manager_(manager), context_(context)
{
}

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
    ReleaseEffect();
    ShaderMacroTableDX11 macros(device);
    const MarovaString fileName = GetDecalShaderFileName(environment, false);
    effect_ = BuildEffectDX11(environment->GetResourceLoader(), device, fileName.c_str(), macros,
                              D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_OPTIMIZATION_LEVEL3, kDecalMessages);
    if (!effect_) return false;
    handles_.LookupAll(effect_, kDecalVariables);
    ID3DX11EffectTechnique* technique = effect_->GetTechniqueByName("ColorTech");
    if (technique && technique->IsValid()) {
        technique_ = technique;
        ID3DX11EffectPass* pass = technique->GetPassByIndex(0);
        D3DX11_PASS_DESC description;
        if (!pass || FAILED(pass->GetDesc(&description))) return false;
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
    if (layout_) context_->IASetInputLayout(layout_);
    const EffectHandlesDX11<DECAL_VARIABLE_COUNT>& h = handles_;

    Matrix4 view = camera->GetModelviewMatrix();
    view.elem[3][0] = view.elem[3][1] = view.elem[3][2] = 0.0;
    Matrix4 inverseView;
    view.Inverse(inverseView, 1e-12);
    if (h.Has(DECAL_INVERSE_VIEW)) SetMatrix(h.Matrix(DECAL_INVERSE_VIEW), inverseView);
    if (h.Has(DECAL_DEPTH_TEXTURE)) SetResource(h.Resource(DECAL_DEPTH_TEXTURE), depthTexture);

    int x = 0, y = 0, width = 0, height = 0;
    if (!camera->GetViewport(x, y, width, height)) {
        D3D11_VIEWPORT viewport = {};
        UINT count = 1;
        context_->RSGetViewports(&count, &viewport);
        x = static_cast<int>(viewport.TopLeftX);
        y = static_cast<int>(viewport.TopLeftY);
        width = static_cast<int>(viewport.Width);
        height = static_cast<int>(viewport.Height);
    }
    if (h.Has(DECAL_INVERSE_VIEWPORT))
        SetVector(h.Vector(DECAL_INVERSE_VIEWPORT), 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height),
                  0.0f, 1.0f);
    if (h.Has(DECAL_VIEWPORT))
        SetVector(h.Vector(DECAL_VIEWPORT), static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                  static_cast<float>(height));

    const Matrix4& projection = camera->GetProjectionMatrix();
    Matrix4 inverseProjection;
    projection.Inverse(inverseProjection, 1e-12);
    if (h.Has(DECAL_PROJ_MATRIX)) SetMatrix(h.Matrix(DECAL_PROJ_MATRIX), projection);
    if (h.Has(DECAL_INVERSE_PROJECTION)) SetMatrix(h.Matrix(DECAL_INVERSE_PROJECTION), inverseProjection);
    if (h.Has(DECAL_DEPTH_OFFSET)) SetFloat(h.Scalar(DECAL_DEPTH_OFFSET), manager_->GetDepthOffset());
    if (h.Has(DECAL_FOG_COLOR)) SetPoint(h.Vector(DECAL_FOG_COLOR), environment->GetAboveWaterFogColor());
    if (h.Has(DECAL_FOG_DENSITY)) SetFloat(h.Scalar(DECAL_FOG_DENSITY), FogDensity(environment->GetAboveWaterVisibility()));

    double nearClip = -1.0, farClip = 1.0;
    Configuration::GetDouble("directx-near-clip", &nearClip);
    Configuration::GetDouble("directx-far-clip", &farClip);
    if (h.Has(DECAL_DEPTH_RANGE)) SetPair(h.Vector(DECAL_DEPTH_RANGE), nearClip, farClip);
}

void DecalsFXContainerDirectX11::SetDecalParameters(const DecalDirectX11& decal, Camera* camera)
{
    Environment* environment = manager_ ? manager_->GetEnvironment() : nullptr;
    if (!environment || !camera) return;
    const EffectHandlesDX11<DECAL_VARIABLE_COUNT>& h = handles_;

    const DecalDrawParameters parameters = ComputeDecalDrawParameters(*manager_, decal, *camera);
    if (h.Has(DECAL_MV_PROJ)) SetMatrix(h.Matrix(DECAL_MV_PROJ), parameters.mvProj);
    if (h.Has(DECAL_DECAL_MATRIX)) SetMatrix(h.Matrix(DECAL_DECAL_MATRIX), parameters.decalMatrix);
    if (h.Has(DECAL_DECAL_TEXTURE)) SetResource(h.Resource(DECAL_DECAL_TEXTURE), AsShaderResourceView(decal.GetTexture()));
    if (h.Has(DECAL_ALPHA)) SetFloat(h.Scalar(DECAL_ALPHA), decal.GetAlpha());
    if (h.Has(DECAL_LIGHT_COLOR)) SetPoint(h.Vector(DECAL_LIGHT_COLOR), environment->GetAmbientLight());
}

bool DecalsFXContainerDirectX11::Apply()
{
    ID3DX11EffectPass* pass = technique_ ? technique_->GetPassByIndex(0) : nullptr;
    return pass && SUCCEEDED(pass->Apply(0, context_));
}

} // namespace Marova
