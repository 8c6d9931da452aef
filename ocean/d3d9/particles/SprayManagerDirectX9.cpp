/*
 * Owns the spray's effect and texture and lends them to one particle system, which Initialize
 * creates and the destructor deletes before releasing both. DrawSprays only checks that everything
 * needed exists and leaves emitting and drawing to the base class. Device loss and reset are
 * passed on to the effect.
 */
#include "SprayManagerDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"
#include "ParticleSystemDirectX9.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"

namespace Marova {

SprayManagerDirectX9::SprayManagerDirectX9(Environment* environment) : SprayManager(environment) {}

SprayManagerDirectX9::~SprayManagerDirectX9()
{
    delete particleSystem_;  // before the effect it draws with
    particleSystem_ = nullptr;
    ReleaseDX9(effect_);
    ReleaseDX9(texture_);
}

// The downcast holds because Initialize stores no other type; the result is null until then.
ParticleSystemDirectX9* SprayManagerDirectX9::GetSystem() const
{
    return static_cast<ParticleSystemDirectX9*>(particleSystem_);
}

bool SprayManagerDirectX9::Initialize(ProjectedGrid* grid)
{
    if (!SprayManager::Initialize(grid)) return false;
    if (!environment_->GetResourceLoader() || !GetDeviceDX9(environment_)) return false;
    bool traditional = false;
    Configuration::GetBool("particles-traditional-blend", &traditional);
    // The texture is chosen by the same setting that names the blend mode, so the image suits the
    // way it is blended.
    if (!LoadTextureDX9(environment_, traditional ? "spray-blend.tga" : "spray.tga",
                        "Failed to load the DX9 spray texture.", "Failed to create the DX9 spray texture.", &texture_))
        return false;
    effect_ = CreateEffectDX9(environment_, GetParticleShaderFileName(environment_, false), false, 0,
                              "Failed to compile DX9 particle shader:");
    auto* system = new ParticleSystemDirectX9(environment_);
    particleSystem_ = system;
    // The effect can be null here if it could not be created; SetupState and Draw then return
    // false and no spray is drawn.
    system->SetEffect(effect_);
    system->Initialize(grid, maximumSprays_, reinterpret_cast<std::uint64_t>(texture_));
    system->SetAlpha(transparency_);
    system->SetGravity(gravity_);
    return true;
}

bool SprayManagerDirectX9::DrawSprays(double time, const SeaFrame& frame, const SprayBounds* bounds, Stream* context,
                                      Camera* camera)
{
    if (!environment_ || !grid_ || !camera || !particleSystem_) return false;
    return EmitAndDrawSprays(time, frame, bounds, emissionPoints_, waterModelPoints_, context, camera);
}

void SprayManagerDirectX9::D3D9DeviceLost()
{
    // A Direct3D 9Ex device keeps its resources through a reset, so its effect needs no such
    // notice.
    if (IsDirectX9Ex(environment_) || !effect_) return;
    if (FAILED(effect_->OnLostDevice())) LogMessage("Failed to handle lost device in particle shader.");
}

void SprayManagerDirectX9::D3D9DeviceReset()
{
    // Mirrors D3D9DeviceLost, so an effect that was told of the loss is also told of the reset.
    if (IsDirectX9Ex(environment_) || !effect_) return;
    if (FAILED(effect_->OnResetDevice())) LogMessage("Failed to handle reset device in particle shader.");
}

std::uint64_t SprayManagerDirectX9::GetParticleShader(Stream*, Camera*)
{
    return reinterpret_cast<std::uint64_t>(effect_);
}

bool SprayManagerDirectX9::ReloadShaders(const UserShaderList&) { return true; }

} // namespace Marova
