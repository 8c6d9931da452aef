#include "GodRaysFXContainerDirectX11.h"

#include "GodRaysDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectBuilderDirectX11.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>
#include <Marova/FFTTextureDirectX11.h>

#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"

namespace Marova {

const EffectVariableSpec kGodRaysVariables[RAYS_VARIABLE_COUNT] = {
    {"mvProj", VariableKind::Matrix},         {"basis", VariableKind::Matrix},
    {"invBasis", VariableKind::Matrix},       {"origin", VariableKind::Vector},
    {"extinction", VariableKind::Vector},     {"viewer", VariableKind::Vector},
    {"sunDir", VariableKind::Vector},         {"sunColor", VariableKind::Vector},
    {"textureSize", VariableKind::Vector},    {"viewDir", VariableKind::Vector},
    {"spacing", VariableKind::Scalar},        {"visibility", VariableKind::Scalar},
    {"fade", VariableKind::Scalar},           {"displacementMap", VariableKind::Resource},
    {"slopeFoamMap", VariableKind::Resource},
};

namespace {

const EffectMessagesDX11 kGodRaysMessages = {"Failed to load DX11 god rays shader.",
                                             "Failed to compile DX11 god rays shader:",
                                             "Failed to create DX11 god rays effect"};

const D3D11_INPUT_ELEMENT_DESC kLatticeLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};

const FLOAT kZeroBlendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};

ID3D11ShaderResourceView* ViewOf(void* record)
{
    return record ? static_cast<FFTTextureDirectX11*>(record)->shaderResourceView : nullptr;
}

} // namespace

GodRaysFXContainerDirectX11::GodRaysFXContainerDirectX11(ID3D11DeviceContext* context, GodRaysDirectX11* owner,
                                                         Camera* camera)
    : context_(context), owner_(owner), camera_(camera)
{
}

GodRaysFXContainerDirectX11::~GodRaysFXContainerDirectX11()
{
    SafeRelease(effect_);
    SafeRelease(layout_);
}

bool GodRaysFXContainerDirectX11::Load()
{
    Environment* environment = owner_ ? owner_->GetEnvironment() : nullptr;
    ID3D11Device* device = GetDeviceDX11(environment);
    if (!device) return false;
    ShaderMacroTableDX11 macros(device);
    const MarovaString fileName = GetGodRaysShaderFileName(environment, false);
    effect_ = BuildEffectDX11(environment->GetResourceLoader(), device, fileName.c_str(), macros,
                              D3DCOMPILE_OPTIMIZATION_LEVEL3 | D3DCOMPILE_PREFER_FLOW_CONTROL, kGodRaysMessages);
    if (!effect_) return false;
    handles_.LookupAll(effect_, kGodRaysVariables);
    technique_ = effect_->GetTechniqueByName("ColorTech");
    bool creationFailed = false;
    layout_ = CreatePassInputLayout(device, technique_, kLatticeLayout, 1, &creationFailed);
    if (creationFailed) {
        LogMessage("Failed to create input layout for god rays shader.");
        return false;
    }
    return layout_ != nullptr;
}

bool GodRaysFXContainerDirectX11::SetParameters(const GodRaysParameters& parameters, Camera* camera)
{
    if (layout_) context_->IASetInputLayout(layout_);
    const EffectHandlesDX11<RAYS_VARIABLE_COUNT>& h = handles_;
    auto point = [&h](GodRaysVariable slot, const Vector3& value) {
        if (h.Has(slot)) SetPoint(h.Vector(slot), value);
    };
    if (h.Has(RAYS_MV_PROJ) && camera)
        SetMatrix(h.Matrix(RAYS_MV_PROJ), camera->GetModelviewMatrix().Multiply(camera->GetProjectionMatrix()));
    point(RAYS_ORIGIN, parameters.origin);
    point(RAYS_EXTINCTION, Vector3(parameters.extinction[0], parameters.extinction[1], parameters.extinction[2]));
    point(RAYS_VIEWER, parameters.viewer);
    point(RAYS_SUN_DIR, parameters.sunDirection);
    point(RAYS_SUN_COLOR, parameters.sunColor);
    point(RAYS_VIEW_DIR, parameters.viewDirection);
    if (h.Has(RAYS_SPACING)) SetFloat(h.Scalar(RAYS_SPACING), parameters.spacing);
    if (h.Has(RAYS_FADE)) SetFloat(h.Scalar(RAYS_FADE), parameters.fade);
    if (h.Has(RAYS_TEXTURE_SIZE))
        SetVector(h.Vector(RAYS_TEXTURE_SIZE), parameters.textureSize[0], parameters.textureSize[1], 0.0f, 1.0f);
    if (h.Has(RAYS_BASIS)) SetBasis(h.Matrix(RAYS_BASIS), parameters.basis);
    if (h.Has(RAYS_INV_BASIS)) SetBasis(h.Matrix(RAYS_INV_BASIS), parameters.inverseBasis);
    if (h.Has(RAYS_DISPLACEMENT_MAP))
        SetResource(h.Resource(RAYS_DISPLACEMENT_MAP), ViewOf(owner_->GetDisplacementTexture()));
    if (h.Has(RAYS_SLOPE_FOAM_MAP)) SetResource(h.Resource(RAYS_SLOPE_FOAM_MAP), ViewOf(owner_->GetSlopeFoamTexture()));
    Environment* environment = owner_->GetEnvironment();
    if (h.Has(RAYS_VISIBILITY) && environment)
        SetFloat(h.Scalar(RAYS_VISIBILITY), environment->GetBelowWaterVisibility());
    return true;
}

bool GodRaysFXContainerDirectX11::Draw(const GodRaysParameters& parameters, UINT vertexStride, Camera* camera)
{
    if (!loadAttempted_) {
        loadAttempted_ = true;
        loaded_ = Load();
    }
    if (!loaded_ || !SetParameters(parameters, camera)) return false;

    ID3D11Buffer* vertexBuffer = owner_->GetVertexBuffer();
    const UINT offset = 0;
    context_->IASetVertexBuffers(0, 1, &vertexBuffer, &vertexStride, &offset);
    context_->IASetIndexBuffer(owner_->GetIndexBuffer(), DXGI_FORMAT_R32_UINT, 0);
    ID3DX11EffectPass* pass = technique_ ? technique_->GetPassByIndex(0) : nullptr;
    if (pass) pass->Apply(0, context_);
    context_->OMSetBlendState(owner_->GetBlendState(), kZeroBlendFactor, 0xffffffff);
    context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context_->RSSetState(owner_->GetRasterizerState());
    context_->OMSetDepthStencilState(owner_->GetDepthState(), 0);
    context_->DrawIndexed(owner_->GetIndexCount(), 0, 0);
    return true;
}

} // namespace Marova
