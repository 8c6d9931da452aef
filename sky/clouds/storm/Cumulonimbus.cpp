// The thunderstorm deck: its one storm cloud and its lightning controls.
#include "Cumulonimbus.h"

#include "StormDeckMakers.h"

#include "LocalFrame.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/CloudLayerTcsUserData.h>
#include <Welkara/Configuration.h>
#include <Welkara/LightningDischargeMode.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cstring>

namespace Welkara {

CumulonimbusCloudLayer::CumulonimbusCloudLayer(Atmosphere* owner) : CumulusCloudLayer(owner)
{
    ReadTypeSettings("cumulonimbus");
    const char* mode = nullptr;
    if (Configuration::GetString("lightning-discharge-mode", mode) && mode) {
        if (std::strcmp(mode, "fire-on-off") == 0) dischargeMode = LightningDischargeMode::FireOnOff;
        else if (std::strcmp(mode, "fire-and-forget") == 0) dischargeMode = LightningDischargeMode::FireAndForget;
    }
}

CumulusCloud* CumulonimbusCloudLayer::CreateCloud(double randomValue, bool shaderLayout, bool bindlessIndirect,
                                                  ThreadCameraStreamData* stream)
{
    return new CumulonimbusCloud(this, randomValue, shaderLayout, bindlessIndirect, stream);
}

bool CumulonimbusCloudLayer::SeedClouds(Atmosphere* owner, ThreadCameraStreamData* stream)
{
    if (!owner || !owner->IsRendererInitialized(stream)) return false;
    ThreadCameraStreamData* s = ResolveStream(stream);
    if (!s) return false;
    s->SetForceImmediate(true);
    DeleteClouds(s);
    RestartRandom();
    FindPremadeCloudFiles();
    CreateLuminanceTexture(s);

    parameters.width = baseLength;
    parameters.depth = baseWidth;
    parameters.height = thickness;
    parameters.maxSpinRate = maxSpinRate;
    tallest = widest = 0.0;
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (data && !AddPremadeCloud(*owner, thickness, s)) {
        // The deck's generator and distributor have no part in a grown storm.
        if (CumulusCloud* cloud = MakeCloud(*owner, s)) {
            cloud->CreateVoxels(parameters, *owner, s);
            NoteSize(cloud);
            ApplyWind(*owner, cloud, s);
            const Vector3 base(data->centerX, data->altitude, data->centerZ);
            cloud->SetWorldPosition(ToWorld(base, s->GetCamera()->GetBasis3x3()));
            cloud->needsReposition = true;
            AddAndEvolve(*owner, cloud, s);
        }
    }
    s->SetForceImmediate(false);
    return true;
}

bool CumulonimbusCloudLayer::ForceLightning(bool on, ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = FindStreamData(ResolveStream(stream));
    if (!data || data->clouds.empty()) return false;
    auto* storm = dynamic_cast<CumulonimbusCloud*>(data->clouds.front());
    return storm && storm->ForceLightning(on);
}

void CumulonimbusCloudLayer::SetEnabledAndResetLightning(bool enabled, unsigned fadeMs, ThreadCameraStreamData* stream)
{
    SetEnabled(enabled, fadeMs, stream, true);
    CloudLayerTcsUserData* data = FindStreamData(ResolveStream(stream));
    if (!data || data->clouds.empty()) return;
    if (auto* storm = dynamic_cast<CumulonimbusCloud*>(data->clouds.front())) storm->ResetLightning();
}

CloudLayer* MakeCumulonimbusCloudLayer(Atmosphere* atmosphere)
{
    return new CumulonimbusCloudLayer(atmosphere);
}

} // namespace Welkara
