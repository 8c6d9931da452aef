// The growth automaton's common frame: when a cloud steps, and how a step
// moves every voxel to its next state and fades its puff in or out.
#include "CumulusCloud.h"

#include "CumulusCloudLayer.h"
#include "CumulusCloudRenderingParameters.h"
#include "Voxel.h"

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

template <typename Test>
void CumulusCloud::ReleaseVoxels(Test release)
{
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            for (int k = 0; k < ny; ++k) {
                Voxel*& voxel = voxels[Index(i, j, k)];
                if (!voxel || !release(i, j, k, *voxel)) continue;
                delete voxel;
                voxel = nullptr;
            }
}

void CumulusCloud::ReleaseBarrenVoxels()
{
    ReleaseVoxels([this](int i, int j, int k, const Voxel& voxel) { return !voxel.flags && !CanTurnToCloud(i, j, k); });
}

void CumulusCloud::ReleaseUndrawnVoxels()
{
    ReleaseVoxels([](int, int, int, const Voxel& voxel) {
        return !voxel.Has(Voxel::kCloud) && !voxel.Has(Voxel::kVanishing);
    });
    visibleVoxels.clear();
    voxelsChanged = true;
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
    // A grid without levels has no voxels, and no column to point at.
    const int columns = ny > 0 ? nx : 0;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < nz; ++j) {
            Voxel* const* column = &voxels[Index(i, j, 0)];
            std::uint8_t* active = &activeMap[ActivationIndex(i, j, 0)];
            for (int k = 0; k < ny; ++k) active[k] = column[k] && column[k]->Has(Voxel::kActivation);
        }
    // A voxel that is not there stays clear; its draws are jumped over.
    std::uint64_t skipped = 0;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < nz; ++j) {
            Voxel* const* column = &voxels[Index(i, j, 0)];
            std::uint8_t* active = &activeMap[ActivationIndex(i, j, 0)];
            for (int k = 0; k < ny; ++k) {
                Voxel* voxel = column[k];
                if (!voxel) {
                    skipped += kDrawsPerVoxel;
                    continue;
                }
                if (skipped) {
                    SkipDraws(random, skipped);
                    skipped = 0;
                }
                const std::uint8_t flags = voxel->flags;
                const bool vapor = flags & Voxel::kVapor;
                const bool activation = flags & Voxel::kActivation;
                const bool cloud = flags & Voxel::kCloud;
                bool nextVapor = false, nextActivation = false, nextCloud = false;
                NextState(i, j, k, vapor, activation, cloud, random, &nextVapor, &nextActivation, &nextCloud);
                active[k] = nextActivation;

                // A voxel that loses its cloud fades out, one that gains it fades in.
                const bool vanishing = cloud && !nextCloud;
                const float fadeRate = nextCloud && !cloud ? rate : (vanishing ? -rate : 0.0f);
                voxel->flags = static_cast<std::uint8_t>(
                    (flags & ~(Voxel::kVapor | Voxel::kActivation | Voxel::kCloud | Voxel::kVanishing)) |
                    (nextVapor ? Voxel::kVapor : 0) | (nextActivation ? Voxel::kActivation : 0) |
                    (nextCloud ? Voxel::kCloud : 0) | (vanishing ? Voxel::kVanishing : 0));
                if (setRates) voxel->SetFadeRate(fadeRate);
                if (nextCloud && (lazyVoxels || provider)) CreateVoxelBillboard(voxel, k, random, provider, s);
            }
        }
    SkipDraws(random, skipped);
    WkVector<std::uint8_t>().swap(activeMap);
    lastGrowthTime = nowMs;
    lightingDirty = true;
    return true;
}

} // namespace Welkara
