#pragma once
// A cloud's step that turns its sorted puffs into quad batches; the cloud
// keeps one and runs it whenever its batches must be rebuilt. The base holds
// what the next compilation draws with and queues the puffs' quads.
#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardRenderer.h>
#include <Welkara/MemObject.h>
#include <Welkara/ThreadCameraStreamData.h>

namespace Welkara {

class QuadBatches;

class CloudCompilationOperation : public MemObject {
public:
    virtual void Execute(ThreadCameraStreamData* stream) = 0;
    virtual ~CloudCompilationOperation() = default;

protected:
    explicit CloudCompilationOperation(bool rightHanded);

    // What the next CompileQuads draws with.
    void PrepareQuads(void* texture, double fade, float outputScale, unsigned nowMs, const Camera& camera,
                      const BillboardMatrixSource& matrixSource);

    // Queues the puffs' quads in the order given and batches them (drawing
    // them at once when drawNow).
    template <class Puffs>
    QuadBatches* CompileQuads(const Puffs& puffs, bool drawNow, ThreadCameraStreamData* stream)
    {
        BillboardRenderer* billboards = stream->GetBillboardRenderer();
        bool fogWasEnabled = false;
        billboards->BeginQuads(texture_, fade_, outputScale_, true, now_, &camera_, &matrixSource_, &fogWasEnabled);
        for (auto* puff : puffs) puff->DrawOrQueue(false, &camera_, &matrixSource_, stream);
        return billboards->EndQuads(fogWasEnabled, drawNow);
    }

private:
    void* texture_ = nullptr;
    double fade_ = 1.0;
    float outputScale_ = 1.0f;
    unsigned now_ = 0;
    Camera camera_;
    BillboardMatrixSource matrixSource_;
};

} // namespace Welkara
