/*
 * Builds the quad batches a cumulus cloud draws. Prepare notes the cloud and passes the draw's
 * state to the base class; Execute then compiles the visible voxels and hands the result to the
 * cloud. Without a cloud or a stream, Execute changes nothing.
 */
#include "CumulusCloudCompilationOperation.h"

#include "CumulusCloud.h"
#include "Voxel.h"

#include <Welkara/Extension/QuadBatches.h>

namespace Welkara {

CumulusCloudCompilationOperation::CumulusCloudCompilationOperation(bool rightHanded)
    : CloudCompilationOperation(rightHanded)
{
}

void CumulusCloudCompilationOperation::Prepare(CumulusCloud* cloud, void* texture, double fade, float outputScale,
                                               unsigned nowMs, const Camera& camera,
                                               const BillboardMatrixSource& matrixSource)
{
    // Only the pointer is kept, so the cloud must still exist when Execute runs.
    cloud_ = cloud;
    PrepareQuads(texture, fade, outputScale, nowMs, camera, matrixSource);
}

void CumulusCloudCompilationOperation::Execute(ThreadCameraStreamData* stream)
{
    if (!cloud_ || !stream) return;
    cloud_->SetBatches(nullptr);
    QuadBatches* batches = CompileQuads(cloud_->GetVisibleVoxels(), false, stream);
    cloud_->SetBatches(batches);
    // Batches that already have their commands are not given them again.
    if (batches && cloud_->DrawsBindlessIndirect() && !batches->HasIndirectCommands()) {
        batches->BuildIndirectCommands(stream);
        cloud_->SetUseMultiDraw(true);
    }
}

} // namespace Welkara
