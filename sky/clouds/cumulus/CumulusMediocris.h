#pragma once
// Cumulus mediocris: fair-weather clouds that grow inside an ellipsoid filling
// their grid, seeded at its centre, and do not lean in the wind.
#include "CumulusCloud.h"
#include "CumulusCloudLayer.h"

namespace Welkara {

class CumulusMediocrisCloud : public CumulusCloud {
public:
    using CumulusCloud::CumulusCloud;

    bool GrowthStep(unsigned nowMs, RandomNumberGenerator* random, BillboardBufferProvider* provider,
                    ThreadCameraStreamData* stream) override;
    // Voxels on the grid jittered by up to half a voxel across, vapour by
    // chance within the ellipsoid, the centre voxel activated.
    void InitializeAutomaton(RandomNumberGenerator* random, ThreadCameraStreamData* stream) override;

    // 1 at the ellipsoid's centre, falling to 0 at its surface and beyond.
    double ShapeWeight(int i, int j, int k) const;

protected:
    void NextState(int i, int j, int k, bool vapor, bool activation, bool cloud, RandomNumberGenerator* random,
                   bool* nextVapor, bool* nextActivation, bool* nextCloud) override;
    // Outside the ellipsoid nothing grows.
    bool CanTurnToCloud(int i, int j, int k) const override { return ShapeWeight(i, j, k) > 0.0; }
};

class CumulusMediocrisCloudLayer : public CumulusCloudLayer {
public:
    explicit CumulusMediocrisCloudLayer(const FrameContext* context);
    CumulusCloud* CreateCloud(double randomValue, bool shaderLayout, bool bindlessIndirect,
                              ThreadCameraStreamData* stream) override;
};

} // namespace Welkara
