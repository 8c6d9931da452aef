/*
 * Draws a group of batches in one of two ways. The multi-draw way queues a command and a parameter
 * record per batch on the stream's BillboardRenderer, where successive renderables add to the same
 * lists until the last of the run flushes them in one DrawMultiStrips call. The plain way sets the
 * shader constants once and draws the batches one by one. BuildIndirectCommands has to run before
 * Draw can queue anything, and its commands match batches_ index for index as they stood at that
 * call.
 */
#include <Welkara/Extension/QuadBatches.h>

#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardRenderer.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/BillboardShader.h>
#include <Welkara/Extension/BillboardShadingUtilities.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/GPUBuffer.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/MetaballTextureManager.h>
#include <Welkara/Extension/QuadBatch.h>
#include <Welkara/Extension/Renderable.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>

#include "BillboardConstantValues.h"
#include "FloatCopy.h"

#include <cstring>

namespace Welkara {

namespace {

// The row-after-row floats of a constant, column after column.
void TransposeInto(float out[16], const float in[16])
{
    // The input's element at row 0, column 3 (index 3) lands at index 12.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c * 4 + r] = in[r * 4 + c];
}

BillboardParameterRecord MakeParameterRecord(const BillboardConstantValues& values,
                                             const BillboardRenderingParameters& parameters, int textureIndex)
{
    BillboardParameterRecord record;
    // Elements not assigned below, such as outputScale[1], reach the GPU as zero instead of
    // leftover stack contents.
    std::memset(&record, 0, sizeof record);
    TransposeInto(record.modelView, values.modelView);
    TransposeInto(record.modelViewProj, values.modelViewProj);
    TransposeInto(record.billboard, values.billboard);
    TransposeInto(record.basis, values.basis);
    CopyFloat4(record.flipTCoordsAndFogDensity, values.flipTCoordsAndFogDensity);
    CopyFloat4(record.fogColor, values.fogColor);
    const Color colour = parameters.GetDefaultBillboardColor();
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    CopyFloat4(record.billboardColor, rgba);
    CopyFloat4(record.fade, values.fade);
    record.outputScale[0] = values.outputScale[0];
    record.outputScale[2] = values.outputScale[2];
    CopyFloat4(record.noSpin, values.noSpin);
    record.textureIndex[0] = static_cast<float>(textureIndex);
    return record;
}

// True when the renderable after the one being drawn does not take the
// multi-draw path, or there is none: the run ends here.
bool EndsMultiDrawRun(Renderer* renderer)
{
    const WkVector<Renderable*>& queue = renderer->GetRenderables();
    const int next = renderer->GetDrawIndex() + 1;
    // With 5 renderables queued, draw index 4 gives next = 5 and ends the run. A negative draw
    // index ends it too, so nothing is left waiting for a successor.
    if (renderer->GetDrawIndex() < 0 || next >= static_cast<int>(queue.size())) return true;
    return !queue[next]->GetUseMultiDraw();
}

} // namespace

QuadBatches::QuadBatches()
{
    Configuration::GetBool("billboard-spin-enabled-override-disabled", spinOverrideDisabled_);
}

QuadBatches::~QuadBatches()
{
    // The batches are owned here, and deleting one also returns its index buffer to the pool.
    for (QuadBatch* batch : batches_) delete batch;
    batches_.clear();
    commands_.clear();
}

void QuadBatches::BuildIndirectCommands(ThreadCameraStreamData* stream)
{
    Renderer* renderer = stream->GetRenderer();
    commands_.assign(batches_.size(), MultiDrawCommand());
    for (std::size_t i = 0; i < batches_.size(); ++i) {
        VertexBuffer* vertices = batches_[i]->GetVertexBuffer();
        IndexBuffer* indices = batches_[i]->GetIndexBuffer();
        // An empty batch keeps a zeroed command, which draws nothing.
        if (!vertices || !indices) continue;
        const std::uint64_t vertexAddress = renderer->GetBufferAddress(vertices->GetHandle());
        // The commands carry raw GPU addresses instead of bound buffers, so both buffers have to
        // be resident when the commands are drawn.
        renderer->MakeBufferResident(vertices->GetHandle(), true);
        const std::uint64_t indexAddress = renderer->GetBufferAddress(indices->GetHandle());
        renderer->MakeBufferResident(indices->GetHandle(), true);

        MultiDrawCommand& command = commands_[i];
        command.indexCount = static_cast<std::uint32_t>(batches_[i]->GetIndexCount());
        command.instanceCount = 1;
        command.indexBufferAddress = indexAddress;
        // The length is in bytes, 4 for each index: 600 indices give 2400. Widening before the
        // multiplication keeps a large count from overflowing.
        command.indexBufferLength = static_cast<std::uint64_t>(batches_[i]->GetIndexCount()) * 4u;
        command.vertexBuffers[0].address = vertexAddress;
        command.vertexBuffers[0].length = static_cast<std::uint64_t>(vertices->GetCount()) * sizeof(Vertex);
    }
    stream->GetBillboardRenderer()->UploadParamBuffer(static_cast<int>(commands_.size()));
    // Set even when no command was filled in, so such a group still takes the multi-draw path and
    // can flush what earlier renderables queued.
    commandsBuilt_ = true;
}

bool QuadBatches::Draw(void* texture, double fade, const FrameContext* frameContext, unsigned timeMilliseconds,
                       Camera* camera, BillboardMatrixSource* matrixSource, bool multiDraw,
                       ThreadCameraStreamData* stream)
{
    if (!stream) return false;
    Renderer* renderer = stream->GetRenderer();
    renderer->EnableBackfaceCulling(false);
    renderer->EnableTexture(texture, 0);
    // A missing frame context counts as a scale of 1.
    const float outputScale = frameContext ? frameContext->outputScale : 1.0f;
    const BillboardConstantValues values = GatherBillboardConstants(
        stream, fade, outputScale, true, timeMilliseconds, camera, matrixSource, spinOverrideDisabled_);

    // Without built commands there is nothing to queue: those batches draw
    // one by one, and then need the plain program's constants.
    const bool queue = multiDraw && commandsBuilt_;
    // Both branches settle this before the common EnableFog call at the end: the queued one reads
    // it from the renderer, the plain one passes it to SetBillboardConstants.
    bool fogWasEnabled = false;
    if (queue) {
        // The instanced program applies fog itself, as the plain one does.
        fogWasEnabled = renderer->IsFogEnabled();
        renderer->EnableFog(false);
        BillboardRenderer* billboards = stream->GetBillboardRenderer();
        // Runs ahead of GetTextureIndex so that the index refers to the table built here.
        billboards->BuildTexturesBuffer(TextureStream(frameContext, stream)->GetMetaballTextureManager());
        const BillboardParameterRecord record =
            MakeParameterRecord(values, *stream->GetBillboardRenderingParameters(), billboards->GetTextureIndex(texture));
        // Each command gets its own copy of the same record, which keeps the two lists equally
        // long and pairs record n with command n. A group of 3 batches adds 3 of each.
        for (const MultiDrawCommand& command : commands_) {
            billboards->GetParameterRecords().push_back(record);
            billboards->GetIndirectCommands().push_back(command);
        }
        // When the run goes on, the lists stay filled and a later renderable's Draw flushes them,
        // so neighbours in the render queue share one call.
        if (EndsMultiDrawRun(renderer)) FlushMultiDraw(stream);
    } else {
        BillboardShader* shader = stream->GetBillboardShader(false);
        // Fog has not been switched on this path yet, so leaving here has none to restore.
        if (!shader || !shader->GetShader()) return false;
        BillboardShadingUtilities(shader->GetShader(), shader->GetLocations(), stream)
            .SetBillboardConstants(values, &fogWasEnabled);
        // The results are ignored: a batch that was not prepared refuses to draw and the others
        // still do.
        for (QuadBatch* batch : batches_) batch->Draw();
    }
    renderer->EnableFog(fogWasEnabled);
    renderer->UnbindShader();
    return true;
}

// Draws everything queued so far, possibly by several QuadBatches objects, and empties the lists.
void QuadBatches::FlushMultiDraw(ThreadCameraStreamData* stream)
{
    Renderer* renderer = stream->GetRenderer();
    BillboardRenderer* billboards = stream->GetBillboardRenderer();
    auto& records = billboards->GetParameterRecords();
    auto& commands = billboards->GetIndirectCommands();
    GPUBuffer* parameters = billboards->GetParamBuffer();
    GPUBuffer* textures = billboards->GetTexturesBuffer();
    BillboardShader* instanced = stream->GetBillboardShader(true);
    if (parameters && textures && instanced && instanced->GetShader()) {
        void* context = renderer->GetContext();
        parameters->Upload(0, static_cast<unsigned>(records.size() * sizeof(BillboardParameterRecord)),
                           records.data(), context);
        // Slot 0 for the records and slot 1 for the textures have to agree with what the instanced
        // program reads.
        parameters->Bind(0, context);
        textures->Bind(1, context);
        renderer->BindShader(instanced->GetShader());
        renderer->DrawMultiStrips(&commands);
        textures->Unbind(1, context);
        parameters->Unbind(0, context);
    }
    // Cleared even when the draw was skipped, or the next run would draw these commands again and
    // the lists would keep growing.
    records.clear();
    commands.clear();
}

} // namespace Welkara
