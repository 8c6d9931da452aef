/*
 * Seeds and steps a voxel automaton whose growth is weighted by a closed ellipsoid, strongest in
 * the middle of the grid. InitializeAutomaton sets positions, vapour and the one active seed, and
 * GrowthStep then advances the cloud through the base class's StepAutomaton. NextState turns the
 * neighbours' activation and the shape weight into a voxel's next flags by way of
 * ApplyGrowthRules. The deck class reads its settings under its own prefix and creates these
 * clouds.
 */
#include "CumulusMediocris.h"

#include "CumulusDeckMakers.h"

#include "Voxel.h"

#include <Welkara/RandomNumberGenerator.h>

#include <algorithm>

namespace Welkara {

double CumulusMediocrisCloud::ShapeWeight(int i, int j, int k) const
{
    const double hx = nx * 0.5, hy = ny * 0.5, hz = nz * 0.5;
    // On an 8 x 8 x 8 grid, voxel (4, 4, 4) gives 1, (6, 4, 4) gives 1 - 4 / 16 = 0.75 and (0, 4,
    // 4) gives 0. Level 0 has a height term of 1, so its weight is 0 throughout; corners fall
    // below zero and are held at 0.
    const double e = (k - hy) * (k - hy) / (hy * hy) + (i - hx) * (i - hx) / (hx * hx) + (j - hz) * (j - hz) / (hz * hz);
    return std::max(0.0, 1.0 - e);
}

void CumulusMediocrisCloud::NextState(int i, int j, int k, bool vapor, bool activation, bool cloud,
                                      RandomNumberGenerator* random, bool* nextVapor, bool* nextActivation,
                                      bool* nextCloud)
{
    // Activation spreads from the neighbours, two cells along each axis,
    // except two above.
    const std::uint8_t* m = ActivationAt(i, j, k);
    const std::ptrdiff_t x = ActivationStrideX(), z = ActivationStrideZ();
    // The term m[1] lets activation also move down, one cell per step. Border voxels read past the
    // grid here, so the activation storage needs a margin of two cells sideways and below, and one
    // above.
    const bool f =
        (m[x] | m[z] | m[1] | m[-x] | m[-z] | m[-1] | m[-2 * x] | m[2 * x] | m[-2 * z] | m[2 * z] | m[-2]) != 0;
    ApplyGrowthRules(ShapeWeight(i, j, k), f, vapor, activation, cloud, random, nextVapor, nextActivation, nextCloud);
}

bool CumulusMediocrisCloud::GrowthStep(unsigned nowMs, RandomNumberGenerator* random, BillboardBufferProvider* provider,
                                       ThreadCameraStreamData* stream)
{
    return StepAutomaton(nowMs, false, random, provider, stream);
}

void CumulusMediocrisCloud::InitializeAutomaton(RandomNumberGenerator* random, ThreadCameraStreamData*)
{
    const double s = voxelSize;
    const double x0 = -s * nx * 0.5, z0 = -s * nz * 0.5;
    const int jitter = VoxelJitter(s);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                Voxel* voxel = voxels[Index(i, j, k)];
                const double w = ShapeWeight(i, j, k);
                double x = x0 + i * s, z = z0 + j * s;
                // Voxels of 2 units or less stay exactly on the grid and draw no jitter numbers.
                if (s > 2.0) {
                    x += random->UniformRandomIntRange(0, jitter);
                    z += random->UniformRandomIntRange(0, jitter);
                }
                // The height takes no jitter, so each level stays flat.
                const float position[3] = {static_cast<float>(x), static_cast<float>(k * s), static_cast<float>(z)};
                // With an initial probability of 0.2 the product must exceed 0.8: a fifth of the
                // draws pass at weight 1, about 11% at weight 0.9, and none at 0.8 or below. The
                // number is drawn even where the voxel is absent, which keeps the sequence the
                // same.
                const bool vapor = 1.0 - parameters.initialVaporProbability < random->UniformRandomDouble() * w;
                if (!voxel) continue;
                voxel->SetPosition(position);
                voxel->Set(Voxel::kCloud, false);
                voxel->Set(Voxel::kActivation, false);
                voxel->Set(Voxel::kVapor, vapor);
            }
    // Set after the loop, which clears the activation of every voxel it visits.
    if (nx > 1 && nz > 1 && ny > 0) {
        if (Voxel* centre = voxels[Index(nx / 2, nz / 2, ny / 2)]) centre->Set(Voxel::kActivation, true);
    }
}

CumulusMediocrisCloudLayer::CumulusMediocrisCloudLayer(const FrameContext* context)
    : CumulusCloudLayer(context)
{
    ReadTypeSettings("cumulus-mediocris");
}

CumulusCloud* CumulusMediocrisCloudLayer::CreateCloud(double randomValue, bool shaderLayout, bool bindlessIndirect,
                                                      ThreadCameraStreamData* stream)
{
    return new CumulusMediocrisCloud(this, randomValue, shaderLayout, bindlessIndirect, stream);
}

CloudLayer* MakeCumulusMediocrisCloudLayer(const FrameContext* context)
{
    return new CumulusMediocrisCloudLayer(context);
}

} // namespace Welkara
