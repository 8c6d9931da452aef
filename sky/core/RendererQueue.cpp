// The renderable queue: what is queued for the pass, its order (farthest
// first) and its drawing, runs of soft fills through reduced-resolution
// targets.
#include <Welkara/Extension/Renderer.h>

#include "BlendFactorCodes.h"
#include "ReducedResolutionTarget.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Renderable.h>

#include <algorithm>

namespace Welkara {

namespace {

// A renderable's sort key: its distance plus depth bias (the larger draws
// first).
class RenderableSortKey {
public:
    // The matrix and position are kept by reference, so they must outlive the key object;
    // SortRenderables holds both as locals for the whole sort.
    RenderableSortKey(Camera* cameraA, const Matrix4& modelview, const Vector3& cameraPosition, bool rightHanded,
                      bool byScreenDepth, ThreadCameraStreamData* stream)
        : cameraA_(cameraA), modelview_(modelview), cameraPosition_(cameraPosition), rightHanded_(rightHanded),
          byScreenDepth_(byScreenDepth), stream_(stream)
    {
    }

    // The bias is added to the distance: a renderable at 120 with a bias of 5 gets 125 and draws
    // before one at 122 without a bias.
    double operator()(Renderable* r) const
    {
        Vector3 sortPosition;
        r->GetSortPosition(&sortPosition, cameraA_, stream_);
        return r->GetDistance(&cameraPosition_, &sortPosition, &modelview_, rightHanded_, byScreenDepth_, cameraA_,
                              stream_) +
               r->GetDepthBias();
    }

private:
    Camera* cameraA_;
    const Matrix4& modelview_;
    const Vector3& cameraPosition_;
    bool rightHanded_;
    bool byScreenDepth_;
    ThreadCameraStreamData* stream_;
};

} // namespace

void RendererRenderableListener::RenderableBeingDeleted(Renderable* renderable)
{
    renderer_->ForgetRenderable(renderable);
}

// The queue takes duplicates, and a renderable added twice draws twice, while registered_ holds it
// once. The listener is attached so that deletion of the renderable reaches ForgetRenderable. Null
// is ignored.
void Renderer::AddRenderable(Renderable* renderable)
{
    if (!renderable) return;
    if (listener_) {
        renderable->AddListener(listener_);
        if (std::find(registered_.begin(), registered_.end(), renderable) == registered_.end())
            registered_.push_back(renderable);
    }
    queue_.push_back(renderable);
}

// Takes out the first entry alone; a renderable queued twice stays queued once, and the listener
// and registered_ are left as they are.
void Renderer::RemoveRenderable(Renderable* renderable)
{
    const auto it = std::find(queue_.begin(), queue_.end(), renderable);
    if (it != queue_.end()) queue_.erase(it);
}

void Renderer::ForgetRenderable(Renderable* renderable)
{
    // A renderable may be queued more than once; none of its entries may
    // survive it.
    queue_.erase(std::remove(queue_.begin(), queue_.end(), renderable), queue_.end());
    registered_.erase(std::remove(registered_.begin(), registered_.end(), renderable), registered_.end());
    runMembers_.erase(std::remove(runMembers_.begin(), runMembers_.end(), renderable), runMembers_.end());
    // std::remove keeps the order of what remains, so copied_ stays sorted for the binary search
    // in DrawQueue.
    copied_.erase(std::remove(copied_.begin(), copied_.end(), renderable), copied_.end());
}

// Empties the queue but not registered_, so the listeners stay attached for renderables that are
// queued again later.
void Renderer::ClearRenderables()
{
    queue_.clear();
    drawIndex_ = -1;
}

void Renderer::SortRenderables(Camera* cameraA, Camera* camera, ThreadCameraStreamData* stream)
{
    // Without the sorting camera every renderable ranks alike: the queue
    // keeps its order.
    if (!cameraA || queue_.size() < 2) return;
    // Without the second camera the keys are computed from a default matrix and position.
    const Matrix4 modelview = camera ? camera->GetModelview() : Matrix4();
    const Vector3 position = camera ? camera->GetPosition() : Vector3();
    const RenderableSortKey keyOf(cameraA, modelview, position, rightHanded_, sortByScreenDepth_, stream);
    // Each key once per sort, not once per comparison; stable, so equal keys
    // keep their queued order.
    sortScratch_.clear();
    for (Renderable* r : queue_) sortScratch_.push_back({keyOf(r), r});
    std::stable_sort(sortScratch_.begin(), sortScratch_.end(),
                     [](const KeyedRenderable& a, const KeyedRenderable& b) { return a.key > b.key; });
    // Keys 10, 30, 30, 20 come out as 30, 30, 20, 10, with the two 30s in the order they were
    // queued. The queue has kept its size, so it is overwritten in place.
    for (std::size_t i = 0; i < sortScratch_.size(); ++i) queue_[i] = sortScratch_[i].renderable;
}

void Renderer::DrawRenderables(bool depthRead, bool depthWrite, const FrameContext* frameContext, Camera* cameraA,
                               Camera* cameraB, BillboardMatrixSource* matrixSource, ViewPositionSource* viewSource,
                               bool flag, ThreadCameraStreamData* stream)
{
    // Starts a new record: EndRun fills copied_ during the pass, and it is sorted afterwards
    // because DrawUncopiedRenderables looks renderables up by binary search.
    copied_.clear();
    DrawQueue(depthRead, depthWrite, frameContext, cameraA, cameraB, matrixSource, viewSource, flag, stream, false);
    std::sort(copied_.begin(), copied_.end());
}

// Meant to follow DrawRenderables, whose copied_ it reads: what already reached the copy is left
// out and the rest is drawn. If nothing was copied, the whole queue draws and no lookups are made.
void Renderer::DrawUncopiedRenderables(bool depthRead, bool depthWrite, const FrameContext* frameContext,
                                       Camera* cameraA, Camera* cameraB, BillboardMatrixSource* matrixSource,
                                       ViewPositionSource* viewSource, bool flag, ThreadCameraStreamData* stream)
{
    DrawQueue(depthRead, depthWrite, frameContext, cameraA, cameraB, matrixSource, viewSource, flag, stream,
              !copied_.empty());
}

// The target has to be ended before its result can be copied. Members enter copied_ only if the
// copy succeeded, so after a failed copy DrawUncopiedRenderables still draws them.
void Renderer::EndRun(ReducedResolutionTarget* run)
{
    run->End();
    if (runCopy_ && run->CopyInto(runCopy_)) copied_.insert(copied_.end(), runMembers_.begin(), runMembers_.end());
    runMembers_.clear();
}

void Renderer::DrawQueue(bool depthRead, bool depthWrite, const FrameContext* frameContext, Camera* cameraA,
                         Camera* cameraB, BillboardMatrixSource* matrixSource, ViewPositionSource* viewSource,
                         bool flag, ThreadCameraStreamData* stream, bool skipCopied)
{
    EnableBlending(kBlendOne, kBlendOneMinusSourceAlpha, false);
    EnableDepthReads(depthRead);
    // Writes are switched on before the lock is set, because a locked EnableDepthWrites returns
    // without a call. The switch-off that follows therefore takes effect only in a pass without
    // depth writes.
    if (depthWrite) EnableDepthWrites(true);
    depthWriteLock_ = depthWrite;
    depthReadLock_ = !depthRead;
    EnableDepthWrites(false);
    EnableTexture2D(true);
    EnableLighting(false);
    drawIndex_ = -1;
    // The target of the run being drawn, if any.
    ReducedResolutionTarget* run = nullptr;
    int runDivisor = 1;
    // The renderables before this one were prepared.
    std::size_t prepared = 0;
    auto divisorOf = [this](const Renderable* r) { return reducedDivisors_[static_cast<int>(r->GetFill())]; };
    auto skipped = [&](Renderable* r) {
        return skipCopied && std::binary_search(copied_.begin(), copied_.end(), r);
    };
    runMembers_.clear();
    // Indexing rather than iterators: a draw may delete a renderable, which
    // takes it out of the queue.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        // A skipped renderable does not touch the run, so two neighbours of the same divisor still
        // share one target across it.
        if (skipped(queue_[i])) continue;
        drawIndex_ = static_cast<int>(i);
        const int divisor = divisorOf(queue_[i]);
        // With divisors 1, 2, 2, 1 a target starts at the second renderable and ends before the
        // fourth. If it cannot start, run stays null and the stretch draws at full resolution;
        // runDivisor is still updated, so the start is not retried for each member.
        if (divisor != runDivisor) {
            if (run) EndRun(run);
            run = nullptr;
            runDivisor = divisor;
            if (divisor > 1) run = StartTarget(divisor);
            drawingDivisor_ = run ? divisor : 1;
        }
        // The whole stretch of equal divisors is prepared before its first member draws. In the 1,
        // 2, 2, 1 case index 1 prepares 1 and 2, and index 2 then finds nothing left to prepare.
        for (prepared = std::max(prepared, i); prepared < queue_.size() && divisorOf(queue_[prepared]) == divisor;
             ++prepared)
            if (!skipped(queue_[prepared]))
                queue_[prepared]->PrepareToDraw(frameContext, cameraA, cameraB, matrixSource, viewSource, flag,
                                                stream);
        // Recorded before the draw: if Draw deletes the renderable, ForgetRenderable can take it
        // out of runMembers_ too, and queue_[i] may then be a different one.
        if (run && runCopy_) runMembers_.push_back(queue_[i]);
        queue_[i]->Draw(frameContext, cameraA, cameraB, matrixSource, viewSource, flag, stream);
    }
    if (run) EndRun(run);
    drawingDivisor_ = 1;
    // If the pass wrote depth, the lock is still on and this does nothing, as writes are on
    // already; otherwise it turns them back on. The locks are released last.
    EnableDepthWrites(true);
    depthWriteLock_ = false;
    depthReadLock_ = false;
}

// Refuses to nest, whether inside its own run or inside a reduced run of the queue. A divisor of 1
// is also refused, since it reduces nothing; the upper bound keeps the index into reducedTargets_
// in range.
bool Renderer::BeginReducedResolution(int divisor)
{
    if (ownRun_ || drawingDivisor_ > 1 || divisor < 2 || divisor > kMaxReducedResolution) return false;
    ownRun_ = StartTarget(divisor);
    if (ownRun_) drawingDivisor_ = divisor;
    return ownRun_ != nullptr;
}

// Targets are created at first use and kept per divisor for reuse. Null means that Begin failed,
// and callers then draw at full resolution.
ReducedResolutionTarget* Renderer::StartTarget(int divisor)
{
    ReducedResolutionTarget*& target = reducedTargets_[divisor];
    if (!target) target = new ReducedResolutionTarget(this);
    return target->Begin(divisor) ? target : nullptr;
}

void Renderer::ReducedResolutionAtDepth(float depth)
{
    if (ownRun_) ownRun_->DrawnAtDepth(depth);
}

// Does nothing if no run was begun, so it may be called after a refused BeginReducedResolution.
void Renderer::EndReducedResolution()
{
    if (!ownRun_) return;
    ownRun_->End();
    ownRun_ = nullptr;
    drawingDivisor_ = 1;
}

// Clamping makes 0 or a negative value mean full resolution, and keeps the divisor a valid index
// for StartTarget.
void Renderer::SetReducedResolution(int billboardDivisor, int rayMarchDivisor)
{
    reducedDivisors_[static_cast<int>(Renderable::Fill::kBillboards)] =
        std::clamp(billboardDivisor, 1, kMaxReducedResolution);
    reducedDivisors_[static_cast<int>(Renderable::Fill::kRayMarch)] =
        std::clamp(rayMarchDivisor, 1, kMaxReducedResolution);
}

void Renderer::SortAndDrawRenderables(bool depthRead, bool depthWrite, const FrameContext* frameContext,
                                      Camera* cameraA, Camera* cameraB, BillboardMatrixSource* matrixSource,
                                      ViewPositionSource* viewSource, bool flag, ThreadCameraStreamData* stream)
{
    // Here cameraB supplies the matrix and position for the sort keys, while cameraA is the
    // sorting camera without which the order is left alone.
    SortRenderables(cameraA, cameraB, stream);
    DrawRenderables(depthRead, depthWrite, frameContext, cameraA, cameraB, matrixSource, viewSource, flag, stream);
}

} // namespace Welkara
