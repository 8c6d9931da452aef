#pragma once
// Towering cumulus: congestus grown tall. The same half-ellipsoid growth and
// lean, jittered only across, with its own updraft speed and puff flattening,
// and its puffs turned together from twice as far out.
#include "CumulusCongestus.h"

namespace Welkara {

class ToweringCumulusCloud : public CumulusCongestusCloud {
public:
    // Reads "towering-cumulus-voxel-flattening" (default 1 whatever
    // "cumulus-voxel-flattening" says).
    ToweringCumulusCloud(CloudDeck* deck, double randomValue, bool shaderLayout, bool bindlessIndirect,
                         ThreadCameraStreamData* stream);

protected:
    const char* UpdraftSpeedKey() const override { return "towering-cumulus-updraft-speed"; }
    bool JitterHeight() const override { return false; }
};

class ToweringCumulusCloudLayer : public CumulusCloudLayer {
public:
    explicit ToweringCumulusCloudLayer(const FrameContext* context);
    CumulusCloud* CreateCloud(double randomValue, bool shaderLayout, bool bindlessIndirect,
                              ThreadCameraStreamData* stream) override;
};

} // namespace Welkara
