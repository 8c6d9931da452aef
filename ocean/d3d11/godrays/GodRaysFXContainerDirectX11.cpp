/*
 * Loads the god rays effect for one context and camera and draws the owner's lattice with it. Draw
 * triggers the single load attempt, writes the frame's values into the effect, binds the buffers,
 * applies the pass, sets the render states and issues the indexed draw. The effect and input
 * layout belong to this container; buffers, states and water textures are borrowed from the owner
 * at each draw.
 */
#include "GodRaysFXContainerDirectX11.h"

#include "GodRaysDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectBuilderDirectX11.h"
#include "d3d11/base/EffectWriterDirectX11.h"

#include <Marova/Environment.h>
#include <Marova/FFTTextureDirectX11.h>

#include "base/LogMessage.h"
#include "godrays/GodRaysConstants.h"
#include "base/ShaderFileNames.h"

namespace Marova {

// The order has to agree with the kRays indices used to reach the handles: the shared list first,
// then the two textures.
const EffectVariableSpec kGodRaysVariables[kRaysVariableCount] = {
#define MAROVA_GODRAYS_PARAMETER(Id, Name, Kind, Field) {Name, ParameterKindDX11::Kind},
#include "godrays/GodRaysParameterList.inc"
    {"displacementMap", VariableKind::Resource},
    {"slopeFoamMap", VariableKind::Resource},
};

namespace {

const EffectMessagesDX11 kGodRaysMessages = {"Failed to load DX11 god rays shader.",
                                             "Failed to compile DX11 god rays shader:",
                                             "Failed to create DX11 god rays effect"};

// The four floats match a lattice vertex, whose w carries 0 in the top layer and the effect depth
// in the lower one.
const D3D11_INPUT_ELEMENT_DESC kLatticeLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};

// The owner's blend state uses source alpha and one, neither of which reads the blend factor, so
// zeros have no effect on the result.
const FLOAT kZeroBlendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// The owner hands out its textures as untyped records, which must be FFTTextureDirectX11 objects
// for this cast to hold. A null record becomes a null view.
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
    // The technique is part of the effect, so it needs no release of its own.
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
    // The flag tells a failed creation, which is logged, from a layout that is null for another
    // reason. Both make the load fail.
    layout_ = CreatePassInputLayout(device, technique_, kLatticeLayout, 1, &creationFailed);
    if (creationFailed) {
        LogMessage("Failed to create input layout for god rays shader.");
        return false;
    }
    return layout_ != nullptr;
}

// Runs at every draw, so camera changes and textures replaced by the owner reach the effect
// without a reload. False means there is no camera or environment to compute from.
bool GodRaysFXContainerDirectX11::SetParameters(const GodRaysParameters& parameters, Camera* camera)
{
    Environment* environment = owner_->GetEnvironment();
    if (!camera || !environment) return false;
    if (layout_) context_->IASetInputLayout(layout_);
    const EffectHandlesDX11<kRaysVariableCount>& h = handles_;
    const EffectWriterDX11<kRaysVariableCount> write{h};
    const GodRaysConstants c = ComputeGodRaysConstants(parameters, *camera, *environment);
// One write per entry of the same list that fills the variable table, so a new parameter needs a
// matching field in the constants.
#define MAROVA_GODRAYS_PARAMETER(Id, Name, Kind, Field) write.Kind(kRays##Id, c.Field);
#include "godrays/GodRaysParameterList.inc"
    if (h.Has(kRaysDisplacementMap))
        SetResource(h.Resource(kRaysDisplacementMap), ViewOf(owner_->GetDisplacementTexture()));
    if (h.Has(kRaysSlopeFoamMap)) SetResource(h.Resource(kRaysSlopeFoamMap), ViewOf(owner_->GetSlopeFoamTexture()));
    return true;
}

bool GodRaysFXContainerDirectX11::Draw(const GodRaysParameters& parameters, UINT vertexStride, Camera* camera)
{
    if (!loadAttempted_) {
        // Set before loading, so a shader that fails to load or compile is not tried again, with
        // its log messages, at every frame.
        loadAttempted_ = true;
        loaded_ = Load();
    }
    if (!loaded_ || !SetParameters(parameters, camera)) return false;

    // The bind call takes the address of an array of buffers, so the pointer is copied into a
    // local to serve as an array of one.
    ID3D11Buffer* vertexBuffer = owner_->GetVertexBuffer();
    const UINT offset = 0;
    context_->IASetVertexBuffers(0, 1, &vertexBuffer, &vertexStride, &offset);
    // The format must match the lattice's 32-bit indices.
    context_->IASetIndexBuffer(owner_->GetIndexBuffer(), DXGI_FORMAT_R32_UINT, 0);
    ID3DX11EffectPass* pass = technique_ ? technique_->GetPassByIndex(0) : nullptr;
    // Applying the pass sends the values written by SetParameters to the context. It may also set
    // render states named in the effect, so the owner's states are set afterwards to prevail.
    if (pass) pass->Apply(0, context_);
    context_->OMSetBlendState(owner_->GetBlendState(), kZeroBlendFactor, 0xffffffff);
    context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context_->RSSetState(owner_->GetRasterizerState());
    context_->OMSetDepthStencilState(owner_->GetDepthState(), 0);
    // Draws the sheets and the top surface in one call: 96 indices, or 32 triangles, for dimension
    // 3.
    context_->DrawIndexed(owner_->GetIndexCount(), 0, 0);
    return true;
}

} // namespace Marova
