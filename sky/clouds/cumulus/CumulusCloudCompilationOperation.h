#pragma once
// Compiles a cumulus cloud's visible voxels, in the order the cloud sorted
// them, into the quad batches it draws from then on.
#include "clouds/CloudCompilationOperation.h"

namespace Welkara {

class CumulusCloud;

class CumulusCloudCompilationOperation : public CloudCompilationOperation {
public:
    explicit CumulusCloudCompilationOperation(bool rightHanded);

    // What the next Execute compiles with.
    void Prepare(CumulusCloud* cloud, void* texture, double fade, float outputScale, unsigned nowMs,
                 const Camera& camera, const BillboardMatrixSource& matrixSource);
    // Replaces the cloud's batches; on back-ends drawing clouds with bindless
    // indirect commands, builds the commands and switches the cloud to them.
    void Execute(ThreadCameraStreamData* stream) override;

private:
    CumulusCloud* cloud_ = nullptr;
};

} // namespace Welkara
