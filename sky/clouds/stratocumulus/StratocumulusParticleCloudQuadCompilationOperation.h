#pragma once
// Compiles a particle stratocumulus block's puffs, in the order the block
// sorted them, into the quad batches it draws from then on.
#include "clouds/CloudCompilationOperation.h"

namespace Welkara {

class StratocumulusParticleCloud;

class StratocumulusParticleCloudQuadCompilationOperation : public CloudCompilationOperation {
public:
    explicit StratocumulusParticleCloudQuadCompilationOperation(bool rightHanded);

    // What the next Execute compiles with.
    void Prepare(StratocumulusParticleCloud* cloud, void* texture, double fade, float outputScale, unsigned nowMs,
                 const Camera& camera, const BillboardMatrixSource& matrixSource);
    // Replaces the block's batches (drawing them as they are made).
    void Execute(ThreadCameraStreamData* stream) override;

private:
    StratocumulusParticleCloud* cloud_ = nullptr;
};

} // namespace Welkara
