/*
 * Draws decals from records kept per device context and camera, each holding that pair's effect
 * container and the list of decals the camera sees. UpdateVisibleDecals refills the list, while
 * HasVisibleDecals and Draw just read it, so the update has to come before the draw for the same
 * pair. Initialize and ReloadEffect build the effect for the default camera; Draw builds it for a
 * pair that has none yet.
 */
#include "DecalManagerDirectX11.h"

#include "DecalDirectX11.h"
#include "DecalsFXContainerDirectX11.h"
#include "d3d11/base/ContextHolderDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

namespace Marova {

// Defined here rather than in the header, where the container is just forward-declared: delete
// needs the complete type to run the destructor that releases the effect and its layout.
DecalContextDataDX11::~DecalContextDataDX11()
{
    delete container;
}

DecalManagerDirectX11::DecalManagerDirectX11(Environment* environment) : DecalManager(environment) {}

DecalManagerDirectX11::~DecalManagerDirectX11()
{
    records_.Clear();
}

Decal* DecalManagerDirectX11::CreateDecal(std::uint64_t texture, double size)
{
    return new DecalDirectX11(environment_, texture, size);
}

DecalContextDataDX11* DecalManagerDirectX11::GetRecord(ID3D11DeviceContext* context, Camera* camera)
{
    // The lambda is the factory for a pair not yet known. The camera is part of the key because
    // two cameras sharing one context still need separate visible lists.
    return records_.FindOrCreate(PairKey(context, camera), [this, context]() -> DecalContextDataDX11* {
        DecalContextDataDX11* record = new DecalContextDataDX11();
        if (!record) return nullptr;
        // Nothing is compiled here: the container starts without an effect, so a mere query such
        // as HasVisibleDecals can create a record cheaply.
        record->container = new DecalsFXContainerDirectX11(this, context);
        if (!record->container) {
            delete record;
            return nullptr;
        }
        return record;
    });
}

bool DecalManagerDirectX11::Initialize(Stream* hostContext)
{
    ContextHolderDX11 holder(environment_, hostContext);
    if (!holder.Get() || !environment_) return false;
    DecalContextDataDX11* record = GetRecord(holder.Get(), environment_->GetDefaultCamera());
    return record && record->container->BuildEffect();
}

bool DecalManagerDirectX11::ReloadEffect(const UserShaderList&, Stream* hostContext)
{
    ContextHolderDX11 holder(environment_, hostContext);
    if (!holder.Get() || !environment_) return false;
    DecalContextDataDX11* record = GetRecord(holder.Get(), environment_->GetDefaultCamera());
    // BuildEffect releases the old effect too, but after its context and device checks. Releasing
    // here drops it even if the rebuild stops early. Records of other cameras keep their effects.
    if (record) record->container->ReleaseEffect();
    return Initialize(hostContext);
}

bool DecalManagerDirectX11::UpdateVisibleDecals(Stream* hostContext, Camera* camera)
{
    ContextHolderDX11 holder(environment_, hostContext);
    if (!holder.Get()) return false;
    DecalContextDataDX11* record = GetRecord(holder.Get(), camera);
    if (!record) return false;
    // Emptied first so that decals seen at the last update don't linger.
    record->visible.clear();
    CollectVisibleDecals(record->visible, camera);
    return !record->visible.empty();
}

bool DecalManagerDirectX11::HasVisibleDecals(Stream* hostContext, Camera* camera)
{
    ContextHolderDX11 holder(environment_, hostContext);
    if (!holder.Get()) return false;
    DecalContextDataDX11* record = GetRecord(holder.Get(), camera);
    return record && !record->visible.empty();
}

std::uint64_t DecalManagerDirectX11::GetShader(Stream* hostContext, Camera* camera)
{
    ContextHolderDX11 holder(environment_, hostContext);
    if (!holder.Get()) return 0;
    DecalContextDataDX11* record = GetRecord(holder.Get(), camera);
    return record ? reinterpret_cast<std::uintptr_t>(record->container->GetEffect()) : 0;
}

void DecalManagerDirectX11::Draw(std::uint64_t depthTexture, Stream* hostContext, Camera* camera)
{
    if (decals_.empty() || !camera) return;
    ContextHolderDX11 holder(environment_, hostContext);
    ID3D11DeviceContext* context = holder.Get();
    if (!context) return;
    DecalContextDataDX11* record = GetRecord(context, camera);
    if (!record) return;
    DecalsFXContainerDirectX11* container = record->container;
    // A build that leaves no effect is tried again at the next Draw.
    if (!container->GetEffect()) container->BuildEffect();

    container->SetCameraParameters(AsShaderResourceView(depthTexture), camera);
    // A camera this close to a face could have the near plane cut that face away, so the near
    // distance is the tolerance of the inside test.
    const double tolerance = GetNearClipDistance(camera->GetProjectionMatrix());
    Stream* stream = reinterpret_cast<Stream*>(context);
    for (Decal* decal : record->visible) {
        DecalDirectX11* decalDX11 = static_cast<DecalDirectX11*>(decal);
        const bool cameraInside = decal->GetVisibleVolume().Contains(camera->GetPosition(), tolerance);
        // Effect values reach the device when the pass is applied, so each decal's values must be
        // written before the Apply below.
        container->SetDecalParameters(*decalDX11, camera);
        decal->Bind(stream);
        // Without the decal pass the box would be drawn with the sea's shaders.
        if (container->Apply()) decal->Draw(cameraInside, stream);
        // Runs even when the pass could not be applied, to pair with Bind.
        decal->Unbind(stream);
    }
}

} // namespace Marova
