#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The quad batches of one cloud, drawn one by one with the plain billboard
// program or, on back-ends with bindless indirect drawing, appended as
// indirect commands to one multi-draw call per run of consecutive clouds.
#include <Welkara/Extension/MultiDrawCommand.h>
#include <Welkara/MemObject.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class BillboardMatrixSource;
class Camera;
struct FrameContext;
class QuadBatch;
class ThreadCameraStreamData;

class QuadBatches : public MemObject {
public:
    // Reads "billboard-spin-enabled-override-disabled" (default false).
    QuadBatches();
    QuadBatches(const QuadBatches&) = delete;
    QuadBatches& operator=(const QuadBatches&) = delete;
    // Deletes every batch.
    virtual ~QuadBatches();

    // One indirect command per batch, over resident buffer addresses, and
    // room for as many parameter records in the stream's billboard renderer.
    virtual void BuildIndirectCommands(ThreadCameraStreamData* stream);
    virtual bool HasIndirectCommands() { return commandsBuilt_; }

    // Draws every batch with the plain billboard program or, with multiDraw
    // and commands built, queues this object's commands and flushes the run
    // after the last renderable that draws that way. False, before any draw
    // call, without the program that path needs.
    bool Draw(void* texture, double fade, const FrameContext* frameContext, unsigned timeMilliseconds, Camera* camera,
              BillboardMatrixSource* matrixSource, bool multiDraw, ThreadCameraStreamData* stream);

    // Takes ownership.
    void Add(QuadBatch* batch) { batches_.push_back(batch); }
    const WkVector<QuadBatch*>& GetBatches() const { return batches_; }
    const MultiDrawCommandList& GetCommands() const { return commands_; }
    // Set by the cloud to ask for its batches to be rebuilt.
    bool GetResortFlag() const { return resort_; }
    void SetResortFlag(bool resort) { resort_ = resort; }
    bool IsSpinOverrideDisabled() const { return spinOverrideDisabled_; }

private:
    // Uploads the run's parameter records and draws its commands with one
    // call, then empties both lists.
    static void FlushMultiDraw(ThreadCameraStreamData* stream);

    WkVector<QuadBatch*> batches_;
    bool resort_ = false;
    MultiDrawCommandList commands_;
    bool commandsBuilt_ = false;
    bool spinOverrideDisabled_ = false;
};

} // namespace Welkara
