/*
 * Compiles the decal effect, keeps a list of visible decals for each pair of context and camera,
 * and draws that list. UpdateVisibleDecals refills the list, while HasVisibleDecals and Draw only
 * read what it left, so it must run first for the same pair. Draw opens one effect pass, writes
 * the camera's values once, and then writes, commits and draws each decal in turn. Effect
 * parameters are reached through handles that Initialize looks up by name.
 */
#include "DecalManagerDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"
#include "DecalDirectX9.h"
#include "d3d9/base/EffectParametersDirectX9.h"

#include "decals/DecalDrawParameters.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"

namespace Marova {

namespace {

// Initialize stores the handle of name i in handles_[i], so this order must match the Parameter
// enum. Both expand the same list first; a parameter added after it must go at the same position
// in both.
const char* const kNames[DecalManagerDirectX9::kParameterCount] = {
#define MAROVA_DECAL_PARAMETER(Id, Name, Kind, Field) Name,
#include "decals/DecalParameterList.inc"
    "decalTexture", "decalMatrix", "depthTexture", "mvProj", "alpha", "lightColor", "depthRange"};

} // namespace

DecalManagerDirectX9::DecalManagerDirectX9(Environment* environment)
    : DecalManager(environment), visible_(new VisibleDecalMap())
{
}

DecalManagerDirectX9::~DecalManagerDirectX9()
{
    delete visible_;
    ReleaseDX9(effect_);
}

// Needs a device with pixel shader 3.0 and a resource loader, and returns false before compiling
// anything if either is absent.
bool DecalManagerDirectX9::Initialize(Stream*)
{
    IDirect3DDevice9* device = GetDeviceDX9(environment_);
    D3DCAPS9 caps{};
    if (!device || FAILED(device->GetDeviceCaps(&caps)) || caps.PixelShaderVersion < D3DPS_VERSION(3, 0)) return false;
    if (!environment_->GetResourceLoader()) return false;
    effect_ = CreateEffectDX9(environment_, GetDecalShaderFileName(environment_, false), false, 0,
                              "Failed to compile DX9 decal shader:");
    if (!effect_) return false;
    for (int i = 0; i < kParameterCount; ++i) handles_[i] = LookUpDX9(effect_, kNames[i]);
    return true;
}

// Handles belong to the effect they were looked up in, so a new effect needs the whole of
// Initialize, not just a compile.
bool DecalManagerDirectX9::ReloadShaders(const UserShaderList&)
{
    ReleaseDX9(effect_);
    return Initialize(nullptr);
}

Decal* DecalManagerDirectX9::CreateDecal(std::uint64_t texture, double size)
{
    return new DecalDirectX9(environment_, texture, size);
}

std::uint64_t DecalManagerDirectX9::GetShader(Stream*, Camera*) { return reinterpret_cast<std::uint64_t>(effect_); }

bool DecalManagerDirectX9::HasVisibleDecals(Stream* context, Camera* camera)
{
    VisibleDecalsDX9* record = visible_->FindOrCreate(std::make_pair(context, camera));
    return record && !record->decals.empty();
}

bool DecalManagerDirectX9::UpdateVisibleDecals(Stream* context, Camera* camera)
{
    VisibleDecalsDX9* record = visible_->FindOrCreate(std::make_pair(context, camera));
    if (!record) return false;
    // Emptied first, so decals from an earlier call do not stay in the list or appear twice.
    record->decals.clear();
    CollectVisibleDecals(record->decals, camera);
    return !record->decals.empty();
}

void DecalManagerDirectX9::Draw(std::uint64_t depthTexture, Stream* context, Camera* camera)
{
    IDirect3DDevice9* device = GetDeviceDX9(environment_);
    if (!environment_ || !camera || decals_.empty() || !effect_ || !device) return;
    VisibleDecalsDX9* record = visible_->FindOrCreate(std::make_pair(context, camera));
    if (!record) return;

    UINT passes = 0;
    bool begun = SUCCEEDED(effect_->Begin(&passes, 0));
    if (!begun) LogMessage("Failed to begin DX9 decal effect");
    bool inPass = begun && SUCCEEDED(effect_->BeginPass(0));
    if (begun && !inPass) LogMessage("Failed to begin DX9 decal pass");
    const Matrix4& projection = camera->GetProjectionMatrix();
    if (inPass) {
        ParameterBatchDX9 batch(effect_);
        const ParameterWriterDX9 write{batch, handles_};
        const DecalCameraConstants c = ComputeDecalCameraConstants(*this, *camera, true, [device] {
            D3DVIEWPORT9 viewport{};
            device->GetViewport(&viewport);
            return Vector4(viewport.X, viewport.Y, viewport.Width, viewport.Height);
        });
#define MAROVA_DECAL_PARAMETER(Id, Name, Kind, Field) write.Kind(k##Id, c.Field);
#include "decals/DecalParameterList.inc"
        batch.Texture(handles_[kDepthTexture], reinterpret_cast<IDirect3DBaseTexture9*>(depthTexture));
        double nearClip = -1.0, farClip = 1.0;
        Configuration::GetDouble("directx-near-clip", &nearClip);
        Configuration::GetDouble("directx-far-clip", &farClip);
        batch.Vector(handles_[kDepthRange], static_cast<float>(nearClip), static_cast<float>(farClip), 0.0f, 1.0f);
    }

    // The near plane can cut away a box face while the camera is still just outside, so the near
    // clip distance serves as the tolerance of the inside test.
    const double tolerance = GetNearClipDistance(projection);
    for (Decal* decal : record->decals) {
        const bool inside = decal->GetVisibleVolume().Contains(camera->GetPosition(), tolerance);
        const DecalDrawParameters parameters = ComputeDecalDrawParameters(*this, *decal, *camera);
        ParameterBatchDX9 batch(effect_);
        batch.Matrix(handles_[kMvProj], parameters.mvProj);
        batch.Matrix(handles_[kDecalMatrix], parameters.decalMatrix);
        batch.Texture(handles_[kDecalTexture], reinterpret_cast<IDirect3DBaseTexture9*>(decal->GetTexture()));
        batch.Float(handles_[kAlpha], decal->GetAlpha());
        batch.Vector(handles_[kLightColor], environment_->GetAmbientLight());
        // Values set between BeginPass and EndPass reach the device only through CommitChanges, so
        // each decal's must be committed before its draw. The first commit also carries the camera
        // values set above.
        if (inPass) effect_->CommitChanges();
        decal->Bind(context);
        decal->Draw(inside, context);
        decal->Unbind(context);
    }
    // Only what was successfully begun is ended, pass before effect.
    if (inPass) effect_->EndPass();
    if (begun) effect_->End();
}

// A D3DX effect can hold device resources that block a reset, so it must let go of them before the
// device is reset and take them back afterwards in D3D9DeviceReset.
void DecalManagerDirectX9::D3D9DeviceLost()
{
    if (effect_) effect_->OnLostDevice();
}

void DecalManagerDirectX9::D3D9DeviceReset()
{
    if (effect_) effect_->OnResetDevice();
}

} // namespace Marova
