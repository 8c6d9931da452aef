// The thunderstorm deck: its one storm cloud and its lightning controls.
#include "Cumulonimbus.h"

#include "StormDeckMakers.h"

#include "clouds/CloudGrowthFrame.h"
#include "clouds/LocalFrame.h"

#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/LightningDischargeMode.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cstring>

namespace Welkara {

CumulonimbusCloudLayer::CumulonimbusCloudLayer(const FrameContext* context) : CumulusCloudLayer(context)
{
    // Grown as one storm: no generator or distributor.
    ReadTypeSettings("cumulonimbus", false);
    const char* mode = nullptr;
    // A missing key, a null value or an unknown word leaves dischargeMode at the 0 it is declared
    // with. The comparison is exact, so a word in capitals does not match.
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

void CumulonimbusCloudLayer::GrowClouds()
{
    // The deck's length runs along the cloud's width and the deck's width along its depth. All
    // four are set before the pre-made path is tried, so they hold this deck's values whichever
    // path supplies the cloud.
    parameters.width = baseLength;
    parameters.depth = baseWidth;
    parameters.height = thickness;
    parameters.maxSpinRate = maxSpinRate;
    tallest = widest = 0.0;
    if (AddPremadeCloud(thickness)) return;
    // The deck's generator and distributor have no part in a grown storm.
    ThreadCameraStreamData* s = GetGrowthStream();
    const CloudGrowthFrame& frame = *GetGrowthFrame();
    CumulusCloud* cloud = MakeCloud(s);
    if (!cloud) return;
    cloud->CreateVoxels(parameters, *GetGrowthContext(), s);
    NoteSize(cloud);
    ApplyWind(cloud, frame, s);
    // The centre and altitude are given in the growth frame's own axes, and the basis turns them
    // into world coordinates. There is no random offset, as this one cloud stands for the whole
    // deck.
    cloud->SetWorldPosition(ToWorld(Vector3(frame.centerX, frame.altitude, frame.centerZ), frame.basis));
    cloud->needsReposition = true;
    Evolve(cloud, s);
    KeepGrown(cloud);
}

bool CumulonimbusCloudLayer::ForceLightning(bool on, ThreadCameraStreamData* stream)
{
    CloudLayerTcsUserData* data = FindStreamData(ResolveStream(stream));
    if (!data || data->clouds.empty()) return false;
    // Only the first cloud is looked at, since GrowClouds makes a single one. A cloud of another
    // class casts to null and gives false.
    auto* storm = dynamic_cast<CumulonimbusCloud*>(data->clouds.front());
    return storm && storm->ForceLightning(on);
}

bool CumulonimbusCloudLayer::SetLightningDischargeMode(int mode)
{
    // The test relies on AutoDischarge being the lowest mode and NoLightning the highest. A
    // rejected value leaves the current mode in force.
    if (mode < LightningDischargeMode::AutoDischarge || mode > LightningDischargeMode::NoLightning) return false;
    dischargeMode = mode;
    return true;
}

void CumulonimbusCloudLayer::SetEnabledAndResetLightning(bool enabled, unsigned fadeMs, ThreadCameraStreamData* stream)
{
    // Switching comes first and does not depend on a storm being there: without stream data or
    // clouds only the bolts' reset is skipped.
    SetEnabled(enabled, fadeMs, stream, true);
    CloudLayerTcsUserData* data = FindStreamData(ResolveStream(stream));
    if (!data || data->clouds.empty()) return;
    if (auto* storm = dynamic_cast<CumulonimbusCloud*>(data->clouds.front())) storm->ResetLightning();
}

CloudLayer* MakeCumulonimbusCloudLayer(const FrameContext* context)
{
    return new CumulonimbusCloudLayer(context);
}

} // namespace Welkara
