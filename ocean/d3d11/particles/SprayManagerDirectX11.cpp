/*
 * Sets up and draws the spray of breaking crests on Direct3D 11. Initialize runs the base's
 * set-up, loads the spray texture and lends its view to a new particle system; DrawSprays returns
 * false until there is a grid and a particle system. Each draw resolves the host's context, finds
 * or makes the container of that context and camera, and passes it with its position and point
 * lists to the base's EmitAndDrawSprays. GetParticleShader goes through the same map, so a query
 * can also create a container.
 */
#include "SprayManagerDirectX11.h"

#include "PSFXContainerDirectX11.h"
#include "ParticleSystemDirectX11.h"
#include "d3d11/base/ContextHolderDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"

namespace Marova {

const char* SprayTextureFileDX11()
{
    bool traditional = false;
    Configuration::GetBool("particles-traditional-blend", &traditional);
    return traditional ? "spray-blend.bmp" : "spray.bmp";
}

SprayManagerDirectX11::SprayManagerDirectX11(Environment* environment) : SprayManager(environment) {}

SprayManagerDirectX11::~SprayManagerDirectX11()
{
    containers_.Clear();
    // The particle system only borrows this texture's view, so the release falls to this class.
    sprayTexture_.Release();
}

bool SprayManagerDirectX11::Initialize(ProjectedGrid* grid)
{
    if (!SprayManager::Initialize(grid)) return false;
    ID3D11Device* device = GetDeviceDX11(environment_);
    ResourceLoader* loader = environment_->GetResourceLoader();
    if (!device || !loader) return false;
    const TextureLoadResult loaded = LoadTextureDX11(loader, device, SprayTextureFileDX11(), sprayTexture_);
    if (loaded != TextureLoadResult::Loaded) {
        LogMessage(loaded == TextureLoadResult::FileMissing ? "Could not load spray texture."
                                                            : "Failed to create the DX11 spray texture.");
        return false;
    }
    ParticleSystemDirectX11* system = new ParticleSystemDirectX11(environment_);
    if (!system) return false;
    // A repeated Initialize replaces the earlier system instead of leaving it behind.
    delete particleSystem_;
    particleSystem_ = system;
    system->Initialize(grid, maximumSprays_, AsTextureHandle(sprayTexture_.view));
    // Transparency and gravity are kept in the manager, so a new system has to be given the
    // current values.
    system->SetAlpha(transparency_);
    system->SetGravity(gravity_);
    return true;
}

PSFXContainerDirectX11* SprayManagerDirectX11::GetContainer(ID3D11DeviceContext* context, Camera* camera)
{
    return containers_.FindOrCreate(PairKey(context, camera),
                                    [this, context] { return new PSFXContainerDirectX11(context, &environment_); });
}

std::uint64_t SprayManagerDirectX11::GetParticleShader(Stream* context, Camera* camera)
{
    PSFXContainerDirectX11* container = GetContainer(AsDeviceContext(context), camera);
    return container ? reinterpret_cast<std::uintptr_t>(container->GetEffect()) : 0;
}

bool SprayManagerDirectX11::DrawSprays(double time, const SeaFrame& frame, const SprayBounds* bounds,
                                       Stream* hostContext, Camera* camera)
{
    if (!environment_ || !grid_ || !particleSystem_ || !camera) return false;
    // The holder stays in scope until the base has drawn, because the container is keyed by the
    // context it holds.
    ContextHolderDX11 holder(environment_, hostContext);
    if (!holder.Get()) return false;
    PSFXContainerDirectX11* container = GetContainer(holder.Get(), camera);
    if (!container) return false;

    return EmitAndDrawSprays(time, frame, bounds, container->GetSprayPositions(),
                             container->GetSprayPoints(), container, camera);
}

} // namespace Marova
