/*
 * Owns the particle shader effect of one device context and feeds it before each draw. The
 * constructor loads the effect through Build, which stores the technique only once the required
 * variables are found; while it is null, SetParameters and Apply do nothing. SetParameters has to
 * run before Apply, since applying the pass is what sends the variable values to the context. The
 * systems drawn here share the effect, so values set for one stay until they are overwritten for
 * another.
 */
#include "PSFXContainerDirectX11.h"

#include "ParticleBuffersDirectX11.h"
#include "ParticleSystemDirectX11.h"
#include "d3d11/base/EffectBuilderDirectX11.h"

#include "base/SurfaceFog.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"
#include "base/SeaFrame.h"

namespace Marova {

// The rows follow the order of ParticleVariable, whose values index the handles. A row moved
// without its enumerator would send a value to the wrong shader variable.
const EffectVariableSpec kParticleVariables[PARTICLE_VARIABLE_COUNT] = {
    {"mvProj", VariableKind::Matrix},     {"modelView", VariableKind::Matrix},
    {"invModelView", VariableKind::Matrix}, {"heightMapMatrix", VariableKind::Matrix},
    {"g", VariableKind::Vector},          {"lightColor", VariableKind::Vector},
    {"cameraPos", VariableKind::Vector},  {"refOffset", VariableKind::Vector},
    {"fogColor", VariableKind::Vector},   {"time", VariableKind::Scalar},
    {"transparency", VariableKind::Scalar}, {"hasHeightMap", VariableKind::Scalar},
    {"fogDensity", VariableKind::Scalar}, {"sprayTexture", VariableKind::Resource},
    {"heightMap", VariableKind::Resource},
};

namespace {

const EffectMessagesDX11 kParticleMessages = {"Failed to load DX11 particle shader.",
                                              "Failed to compile DX11 particle shader:",
                                              "Failed to create DX11 particle effect"};

// Each element packs a fourth value behind a vector: POSITION carries the start time in w, and
// NORMAL, at byte 16, carries the velocity with the size in w. The offsets have to match
// ParticleVertex.
const D3D11_INPUT_ELEMENT_DESC kParticleLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"NORMAL", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 16, D3D11_INPUT_PER_VERTEX_DATA, 0}};

const FLOAT kZeroBlendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

PSFXContainerDirectX11::PSFXContainerDirectX11(ID3D11DeviceContext* context, Environment* const* environment)
    : context_(context), environment_(environment)
{
    Build();
}

PSFXContainerDirectX11::~PSFXContainerDirectX11()
{
    // The map owns its buffers, so they live until the container goes. The technique is not
    // released below because it belongs to the effect.
    for (auto& entry : buffers_) delete entry.second;
    SafeRelease(effect_);
    SafeRelease(layout_);
}

void PSFXContainerDirectX11::Build()
{
    Environment* environment = environment_ ? *environment_ : nullptr;
    ID3D11Device* device = GetDeviceDX11(environment);
    if (!device) return;
    ShaderMacroTableDX11 macros(device);
    const MarovaString fileName = GetParticleShaderFileName(environment, false);
    effect_ = BuildEffectDX11(environment->GetResourceLoader(), device, fileName.c_str(), macros,
                              D3DCOMPILE_ENABLE_STRICTNESS, kParticleMessages);
    if (!effect_) return;
    handles_.LookupAll(effect_, kParticleVariables);
    // The three height map variables are left out of this test: a shader without them is still
    // accepted, and SetParameters checks for each before writing it.
    if (!handles_.HasAll(PARTICLE_MV_PROJ, PARTICLE_MODEL_VIEW, PARTICLE_TIME, PARTICLE_G, PARTICLE_INV_MODEL_VIEW,
                         PARTICLE_LIGHT_COLOR, PARTICLE_SPRAY_TEXTURE, PARTICLE_TRANSPARENCY, PARTICLE_CAMERA_POS,
                         PARTICLE_REF_OFFSET, PARTICLE_FOG_DENSITY, PARTICLE_FOG_COLOR)) {
        LogMessage("Could not find expected uniform parameters in particle shader.");
        return;
    }
    ID3DX11EffectTechnique* technique = effect_->GetTechniqueByName("ColorTech");
    if (!technique || !technique->IsValid()) {
        LogMessage("ColorTech technique not found in the DX11 particle shader.");
        return;
    }
    technique_ = technique;
    bool creationFailed = false;
    layout_ = CreatePassInputLayout(device, technique, kParticleLayout, 2, &creationFailed);
    if (creationFailed) LogMessage("Failed to create input layout for DX11 particle shader.");
}

ParticleBuffersDirectX11* PSFXContainerDirectX11::GetBuffers(const ParticleSystemDirectX11* system)
{
    auto found = buffers_.find(system);
    if (found != buffers_.end()) return found->second;
    ParticleBuffersDirectX11* buffers = new ParticleBuffersDirectX11();
    if (!buffers) return nullptr;
    buffers->context = context_;
    buffers_.emplace(system, buffers);
    return buffers;
}

void PSFXContainerDirectX11::SetParameters(double time, const SeaFrame& frame, const ParticleSystemDirectX11& system,
                                           Camera* camera)
{
    Environment* environment = system.GetEnvironment();
    if (!technique_ || !environment || !camera) return;
    const EffectHandlesDX11<PARTICLE_VARIABLE_COUNT>& h = handles_;
    const Matrix4& modelview = camera->GetModelviewMatrix();
    Matrix4 inverse;
    modelview.Inverse(inverse, 1e-12);
    if (h.Has(PARTICLE_MV_PROJ)) SetMatrix(h.Matrix(PARTICLE_MV_PROJ), modelview.Multiply(camera->GetProjectionMatrix()));
    if (h.Has(PARTICLE_MODEL_VIEW)) SetMatrix(h.Matrix(PARTICLE_MODEL_VIEW), modelview);
    if (h.Has(PARTICLE_INV_MODEL_VIEW)) SetMatrix(h.Matrix(PARTICLE_INV_MODEL_VIEW), inverse);

    // The start times in the vertices use the same origin, so the two can be compared. Subtracting
    // before the value becomes a float keeps it fine-grained: near 100,000,000 seconds a float
    // moves in steps of 8.
    if (h.Has(PARTICLE_TIME)) SetFloat(h.Scalar(PARTICLE_TIME), time - ParticleSystem::GetTimeOrigin());
    if (h.Has(PARTICLE_TRANSPARENCY)) SetFloat(h.Scalar(PARTICLE_TRANSPARENCY), system.GetAlpha());
    if (h.Has(PARTICLE_CAMERA_POS)) SetPoint(h.Vector(PARTICLE_CAMERA_POS), camera->GetPosition());
    if (h.Has(PARTICLE_SPRAY_TEXTURE)) SetResource(h.Resource(PARTICLE_SPRAY_TEXTURE), system.GetTextureView());
    if (h.Has(PARTICLE_LIGHT_COLOR)) SetPoint(h.Vector(PARTICLE_LIGHT_COLOR), environment->GetAmbientLight());
    if (h.HasAll(PARTICLE_FOG_DENSITY, PARTICLE_FOG_COLOR)) {
        SetFloat(h.Scalar(PARTICLE_FOG_DENSITY), FogDensity(environment->GetAboveWaterVisibility()));
        SetPoint(h.Vector(PARTICLE_FOG_COLOR), environment->GetAboveWaterFogColor());
    }

    const std::uint64_t heightMap = frame.heightMap;
    const Matrix4& heightMapMatrix = frame.heightMapMatrix;
    if (!heightMap) {
        // The effect keeps its values between calls, so the flag has to be cleared here; otherwise
        // a true left by an earlier frame would still stand.
        if (h.Has(PARTICLE_HAS_HEIGHT_MAP)) SetBool(h.Scalar(PARTICLE_HAS_HEIGHT_MAP), false);
        return;
    }
    if (h.Has(PARTICLE_HEIGHT_MAP)) SetResource(h.Resource(PARTICLE_HEIGHT_MAP), AsShaderResourceView(heightMap));
    if (h.Has(PARTICLE_HAS_HEIGHT_MAP)) SetBool(h.Scalar(PARTICLE_HAS_HEIGHT_MAP), true);
    if (h.Has(PARTICLE_HEIGHT_MAP_MATRIX)) SetMatrix(h.Matrix(PARTICLE_HEIGHT_MAP_MATRIX), heightMapMatrix);
}

bool PSFXContainerDirectX11::Apply(const ParticleSystemDirectX11& system, Camera* camera)
{
    Environment* environment = system.GetEnvironment();
    if (!technique_ || !environment || !camera || !context_) return false;
    const EffectHandlesDX11<PARTICLE_VARIABLE_COUNT>& h = handles_;
    Vector3 origin, offset;
    ParticleSystem::ComputeFloatingOrigin(origin, offset, camera, environment);
    // The offset belongs to the camera as it is now, while vertex positions are relative to the
    // origin the same function gave when their burst was written.
    if (h.Has(PARTICLE_REF_OFFSET)) SetPoint(h.Vector(PARTICLE_REF_OFFSET), offset);
    // Gravity acts against up and is divided by the unit scale: 9.81 with a scale of 0.5 gives
    // -19.62 along up.
    if (h.Has(PARTICLE_G))
        SetPoint(h.Vector(PARTICLE_G), camera->GetUpVector() * (-system.GetGravity() / environment->GetUnitScale()));
    ID3DX11EffectPass* pass = technique_->GetPassByIndex(0);
    // The two variables above must be written before this call, which uploads them together with
    // those from SetParameters.
    if (!pass || FAILED(pass->Apply(0, context_))) {
        LogMessage("Failed to apply DX11 particle shader.");
        return false;
    }
    if (layout_) context_->IASetInputLayout(layout_);
    return true;
}

void PSFXContainerDirectX11::RestoreBlend()
{
    // A null state selects the D3D11 default, with blending off, so the blend factor has no
    // effect; the mask enables every sample.
    if (context_) context_->OMSetBlendState(nullptr, kZeroBlendFactor, 0xffffffff);
}

} // namespace Marova
