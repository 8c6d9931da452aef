/*
 * Turns one block's puffs into the quad batches it draws with, in two steps: Prepare stores the
 * block and the compile settings, then Execute builds from them. The block is held by plain
 * pointer, so it must still exist when Execute runs; without a block or a stream, Execute changes
 * nothing.
 */
#include "StratocumulusParticleCloudQuadCompilationOperation.h"

#include "StratocumulusParticleCloud.h"
#include "StratocumulusPuff.h"

namespace Welkara {

StratocumulusParticleCloudQuadCompilationOperation::StratocumulusParticleCloudQuadCompilationOperation(
    bool rightHanded)
    : CloudCompilationOperation(rightHanded)
{
}

void StratocumulusParticleCloudQuadCompilationOperation::Prepare(StratocumulusParticleCloud* cloud, void* texture,
                                                                 double fade, float outputScale, unsigned nowMs,
                                                                 const Camera& camera,
                                                                 const BillboardMatrixSource& matrixSource)
{
    cloud_ = cloud;
    PrepareQuads(texture, fade, outputScale, nowMs, camera, matrixSource);
}

void StratocumulusParticleCloudQuadCompilationOperation::Execute(ThreadCameraStreamData* stream)
{
    if (!cloud_ || !stream) return;
    // Cleared first, so the block does not hold its old batches while CompileQuads runs.
    cloud_->SetBatches(nullptr);
    // Unlike cumulus clouds, blocks never draw with indirect commands.
    cloud_->SetBatches(CompileQuads(cloud_->GetPuffs(), true, stream));
}

} // namespace Welkara
