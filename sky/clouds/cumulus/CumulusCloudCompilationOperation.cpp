#include "CumulusCloudCompilationOperation.h"

#include "CumulusCloud.h"
#include "Voxel.h"

#include <Welkara/BillboardRenderer.h>
#include <Welkara/QuadBatches.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

CumulusCloudCompilationOperation::CumulusCloudCompilationOperation(bool rightHanded)
    : camera_(rightHanded), matrixSource_(Matrix4())
{
}

void CumulusCloudCompilationOperation::Prepare(CumulusCloud* cloud, void* texture, double fade, float outputScale,
                                               unsigned nowMs, const Camera& camera,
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

void CumulusCloudCompilationOperation::Execute(ThreadCameraStreamData* stream)
{
    if (!cloud_ || !stream) return;
    cloud_->SetBatches(nullptr);
    BillboardRenderer* billboards = stream->GetBillboardRenderer();
    bool fogWasEnabled = false;
    billboards->BeginQuads(texture_, fade_, outputScale_, true, now_, &camera_, &matrixSource_, &fogWasEnabled);
    for (Voxel* voxel : cloud_->GetVisibleVoxels()) voxel->DrawOrQueue(false, &camera_, &matrixSource_, stream);
    QuadBatches* batches = billboards->EndQuads(fogWasEnabled, false);
    cloud_->SetBatches(batches);
    if (batches && cloud_->DrawsBindlessIndirect() && !batches->HasIndirectCommands()) {
        batches->BuildIndirectCommands(stream);
        cloud_->SetUseMultiDraw(true);
    }
}

} // namespace Welkara
