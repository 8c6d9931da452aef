#include "StratocumulusParticleCloudQuadCompilationOperation.h"

#include "StratocumulusParticleCloud.h"
#include "StratocumulusPuff.h"

#include <Welkara/BillboardRenderer.h>
#include <Welkara/QuadBatches.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

StratocumulusParticleCloudQuadCompilationOperation::StratocumulusParticleCloudQuadCompilationOperation(
    bool rightHanded)
    : camera_(rightHanded), matrixSource_(Matrix4())
{
}

void StratocumulusParticleCloudQuadCompilationOperation::Prepare(StratocumulusParticleCloud* cloud, void* texture,
                                                                 double fade, float outputScale, unsigned nowMs,
                                                                 const Camera& camera,
                                                                 const BillboardMatrixSource& matrixSource)
{
    cloud_ = cloud;
    texture_ = texture;
    fade_ = fade;
    outputScale_ = outputScale;
    now_ = nowMs;
    camera_ = camera;
    matrixSource_ = matrixSource;
}

void StratocumulusParticleCloudQuadCompilationOperation::Execute(ThreadCameraStreamData* stream)
{
    if (!cloud_ || !stream) return;
    cloud_->SetBatches(nullptr);
    BillboardRenderer* billboards = stream->GetBillboardRenderer();
    bool fogWasEnabled = false;
    billboards->BeginQuads(texture_, fade_, outputScale_, true, now_, &camera_, &matrixSource_, &fogWasEnabled);
    for (StratocumulusPuff* puff : cloud_->GetPuffs()) puff->DrawOrQueue(false, &camera_, &matrixSource_, stream);
    // Unlike cumulus clouds, blocks never draw with indirect commands.
    cloud_->SetBatches(billboards->EndQuads(fogWasEnabled, true));
}

} // namespace Welkara
