/*
 * Seeds and steps a voxel automaton whose growth is weighted by a dome standing on the grid's
 * floor. The deck creates the clouds; InitializeAutomaton places a cloud's voxels, draws their
 * vapour and activates the seeds, and has to run before growth has anything to spread. GrowthStep
 * hands the work to the base class's StepAutomaton, while NextState holds the rule for one voxel:
 * it gathers the neighbours' activation and passes it on with the shape weight. Seeding and growth
 * read the same table of shape terms, so they agree on the cloud's outline.
 */
#include "CumulusCongestus.h"

#include "CumulusDeckMakers.h"

#include "Voxel.h"

#include "core/ConfigValue.h"

#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/UnitScale.h>

#include <algorithm>

namespace Welkara {

// Fills one array with three runs, starting at 0, nx and nx + nz, which is the layout ShapeWeight
// indexes. The noted grid size is what makes ShapeWeight call again after a resize.
void CumulusCongestusCloud::FindShapeTerms() const
{
    shapeTermsGrid[0] = nx;
    shapeTermsGrid[1] = nz;
    shapeTermsGrid[2] = ny;
    shapeTerms.resize(static_cast<std::size_t>(nx + nz + ny));
    const double hx = nx * 0.5, hz = nz * 0.5;
    // With nx = 8, hx is 4: column 0 gives 1, column 4 gives 0 and column 7 gives 9 / 16. Column 0
    // therefore has no weight at any height.
    for (int x = 0; x < nx; ++x) shapeTerms[x] = (x - hx) * (x - hx) / (hx * hx);
    for (int z = 0; z < nz; ++z) shapeTerms[nx + z] = (z - hz) * (z - hz) / (hz * hz);
    // Measured from the floor, not the middle: with ny = 10, level 5 gives 25 / 100 = 0.25. The
    // casts keep the division out of integers.
    for (int y = 0; y < ny; ++y) shapeTerms[nx + nz + y] = static_cast<double>(y) * y / (static_cast<double>(ny) * ny);
}

void CumulusCongestusCloud::NextState(int i, int j, int k, bool vapor, bool activation, bool cloud,
                                      RandomNumberGenerator* random, bool* nextVapor, bool* nextActivation,
                                      bool* nextCloud)
{
    // Activation spreads sideways and upward only: nothing comes from above.
    const std::uint8_t* m = ActivationAt(i, j, k);
    const std::ptrdiff_t x = ActivationStrideX(), z = ActivationStrideZ();
    // Border voxels make these reads too, without a bounds check, so the activation storage has to
    // reach two cells past the grid sideways and below.
    const bool f = (m[x] | m[z] | m[-x] | m[-z] | m[-1] | m[-2 * x] | m[2 * x] | m[-2 * z] | m[2 * z] | m[-2]) != 0;
    ApplyGrowthRules(ShapeWeight(i, j, k), f, vapor, activation, cloud, random, nextVapor, nextActivation, nextCloud);
}

bool CumulusCongestusCloud::GrowthStep(unsigned nowMs, RandomNumberGenerator* random, BillboardBufferProvider* provider,
                                       ThreadCameraStreamData* stream)
{
    return StepAutomaton(nowMs, false, random, provider, stream);
}

void CumulusCongestusCloud::InitializeAutomaton(RandomNumberGenerator* random, ThreadCameraStreamData*)
{
    const double s = voxelSize;
    // Centres the grid on the origin: 10 voxels of 50 start at -250 and the last stands at 200,
    // before jitter.
    const double x0 = -s * nx * 0.5, z0 = -s * nz * 0.5;
    const int jitter = VoxelJitter(s);
    const bool jitterHeight = JitterHeight();
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                Voxel* voxel = voxels[Index(i, j, k)];
                const double a = ShapeWeight(i, j, k);
                double x = x0 + i * s, y = k * s, z = z0 + j * s;
                if (s > 2.0) {
                    x += random->UniformRandomIntRange(0, jitter);
                    if (jitterHeight) y += random->UniformRandomIntRange(0, jitter);
                    z += random->UniformRandomIntRange(0, jitter);
                }
                const float position[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
                // The draw must exceed (1 - p) / a. With p = 0.3, a weight of 1 gives vapour in
                // 30% of cases, a weight of 2 in the bottom layer gives 65%, and a weight of 0.7
                // or less gives none. Drawing before the null check keeps the random sequence
                // independent of absent voxels.
                const bool vapor = random->UniformRandomDouble() * a > 1.0 - parameters.initialVaporProbability;
                if (!voxel) continue;
                voxel->SetPosition(position);
                voxel->Set(Voxel::kCloud, false);
                voxel->Set(Voxel::kActivation, false);
                voxel->Set(Voxel::kVapor, vapor);
            }
    // Above 3, a quarter of the side is at least 1, so nx - nx / 4 stays inside the grid: 16 gives
    // columns 4 and 12. With nx = 3 it would give column 3, one past the end.
    if (nx > 3 && nz > 3 && ny > 0) {
        const int seeds[4][2] = {{nx / 4, nz / 4}, {nx / 4, nz - nz / 4}, {nx - nx / 4, nz - nz / 4},
                                 {nx - nx / 4, nz / 4}};
        for (const auto& seed : seeds)
            if (Voxel* voxel = voxels[Index(seed[0], seed[1], 0)]) voxel->Set(Voxel::kActivation, true);
    }
}

void CumulusCongestusCloud::ApplyShear(const Vector3& wind, ThreadCameraStreamData* stream)
{
    // The key comes from a virtual method, so a derived cloud can rise at its own speed through
    // this same code.
    ShearByWind(ConfigDouble(UpdraftSpeedKey(), 10.0) * UnitScale, wind, stream);
}

CumulusCongestusCloudLayer::CumulusCongestusCloudLayer(const FrameContext* context)
    : CumulusCloudLayer(context)
{
    ReadTypeSettings("cumulus-congestus");
}

CumulusCloud* CumulusCongestusCloudLayer::CreateCloud(double randomValue, bool shaderLayout, bool bindlessIndirect,
                                                      ThreadCameraStreamData* stream)
{
    return new CumulusCongestusCloud(this, randomValue, shaderLayout, bindlessIndirect, stream);
}

CloudLayer* MakeCumulusCongestusCloudLayer(const FrameContext* context)
{
    return new CumulusCongestusCloudLayer(context);
}

} // namespace Welkara
