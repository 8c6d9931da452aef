// The growth automaton's common frame: when a cloud steps, and how a step
// moves every voxel to its next state and fades its puff in or out.
#include "CumulusCloud.h"

#include "CumulusCloudLayer.h"
#include "Voxel.h"

#include <Welkara/CumulusCloudRenderingParameters.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

namespace {

// Moves the generator over draws as making them would: the library's own
// generator jumps, any other draws.
void SkipDraws(RandomNumberGenerator* random, std::uint64_t draws)
{
    if (!draws) return;
    if (auto* own = dynamic_cast<DefaultRandomNumberGenerator*>(random)) own->Discard(draws);
    else
        while (draws--) random->UniformRandomDouble();
}

} // namespace

void CumulusCloud::ReleaseBarrenVoxels()
{
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                Voxel*& voxel = voxels[Index(i, j, k)];
                if (!voxel || voxel->flags || CanTurnToCloud(i, j, k)) continue;
                delete voxel;
                voxel = nullptr;
            }
}

bool CumulusCloud::UpdateGrowth(unsigned nowMs, bool force, RandomNumberGenerator* random,
                                BillboardBufferProvider* provider, ThreadCameraStreamData* s)
{
    if (!dynamic_cast<CumulusCloudLayer*>(layer) || !s || !random) return false;
    if (s->GetCumulusCloudRenderingParameters()->GetDisableCloudGrowth()) return false;
    if (!force && !layer->GetGrowthAnimation()) return false;
    const unsigned elapsed = nowMs - lastGrowthTime;
    if (fadeTime > 0 ? static_cast<double>(elapsed) / fadeTime <= 1.0 : elapsed == 0) return false;
    GrowthStep(nowMs, random, provider, s);
    return true;
}

void CumulusCloud::ApplyGrowthRules(double w, bool f, bool vapor, bool activation, bool cloud,
                                    RandomNumberGenerator* random, bool* nextVapor, bool* nextActivation,
                                    bool* nextCloud) const
{
    // Every voxel draws its three numbers, whatever decides its states.
    const double r1 = random->UniformRandomDouble();
    const double r2 = random->UniformRandomDouble();
    const double r3 = random->UniformRandomDouble();
    *nextActivation = (!activation && vapor && f) || r1 < w * parameters.transitionProbability;
    *nextVapor = (vapor && !activation) || r2 < w * parameters.vaporProbability;
    *nextCloud = (cloud || activation) && r3 > (1.0 - w) * parameters.extinctionProbability;
}

bool CumulusCloud::StepAutomaton(unsigned nowMs, bool alwaysSetFadeRates, RandomNumberGenerator* random,
                                 BillboardBufferProvider* provider, ThreadCameraStreamData* s)
{
    voxelsChanged = true;
    fadeStartTime = nowMs;
    const bool setRates = alwaysSetFadeRates || !s->GetCumulusCloudRenderingParameters()->GetDisableCloudGrowth();
    const float seconds = static_cast<float>(fadeTime) * 0.001f;
    // Without a time step the puffs change at once.
    const float rate = seconds > 0.0f ? 1.0f / seconds : 0.0f;
    activeMap.assign(static_cast<std::size_t>(nx + 4) * (nz + 4) * (ny + 4), 0);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                const Voxel* voxel = voxels[Index(i, j, k)];
                activeMap[ActivationIndex(i, j, k)] = voxel && voxel->Has(Voxel::kActivation);
            }
    // A voxel that is not there stays clear; its draws are jumped over.
    std::uint64_t skipped = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                Voxel* voxel = voxels[Index(i, j, k)];
                if (!voxel) {
                    skipped += kDrawsPerVoxel;
                    continue;
                }
                SkipDraws(random, skipped);
                skipped = 0;
                const bool vapor = voxel->Has(Voxel::kVapor);
                const bool activation = voxel->Has(Voxel::kActivation);
                const bool cloud = voxel->Has(Voxel::kCloud);
                bool nextVapor = false, nextActivation = false, nextCloud = false;
                NextState(i, j, k, vapor, activation, cloud, random, &nextVapor, &nextActivation, &nextCloud);
                voxel->Set(Voxel::kVapor, nextVapor);
                voxel->Set(Voxel::kActivation, nextActivation);
                activeMap[ActivationIndex(i, j, k)] = nextActivation;

                float fadeRate = 0.0f;
                if (nextCloud && !cloud) {
                    fadeRate = rate;
                    voxel->Set(Voxel::kVanishing, false);
                } else if (!nextCloud && cloud) {
                    fadeRate = -rate;
                    voxel->Set(Voxel::kVanishing, true);
                } else {
                    voxel->Set(Voxel::kVanishing, false);
                }
                if (setRates) voxel->SetFadeRate(fadeRate);
                voxel->Set(Voxel::kCloud, nextCloud);
                if (nextCloud) CreateVoxelBillboard(voxel, k, random, provider, s);
            }
    SkipDraws(random, skipped);
    WkVector<std::uint8_t>().swap(activeMap);
    lastGrowthTime = nowMs;
    lightingDirty = true;
    return true;
}

} // namespace Welkara
