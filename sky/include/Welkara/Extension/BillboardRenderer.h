#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Per camera stream: turns the quads of one cloud, queued in drawing order,
// into quad batches (one indexed draw per run of quads that share a vertex
// buffer), pools the vertex and index buffers those batches use, and holds
// the storage of the bindless multi-draw path: indirect commands, per-draw
// parameter records with their GPU buffer, and the GPU buffer of resident
// texture addresses.
#include <Welkara/Color.h>
#include <Welkara/Extension/BillboardParameterRecord.h>
#include <Welkara/Extension/BillboardQuad.h>
#include <Welkara/Extension/IndexBufferPool.h>
#include <Welkara/Extension/Lazy.h>
#include <Welkara/Extension/MultiDrawCommand.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace Welkara {

class BillboardMatrixSource;
class BillboardShader;
class Camera;
class GPUBuffer;
class IndexBuffer;
class MetaballTextureManager;
class QuadBatches;
class ThreadCameraStreamData;
class VertexArrayPool;
class VertexBuffer;

class BillboardRenderer : public IndexBufferPool {
public:
    using QuadList = std::vector<BillboardQuad>;
    using ParameterRecordList = std::vector<BillboardParameterRecord>;

    explicit BillboardRenderer(ThreadCameraStreamData* stream);
    BillboardRenderer(const BillboardRenderer&) = delete;
    BillboardRenderer& operator=(const BillboardRenderer&) = delete;
    virtual ~BillboardRenderer();

    // Starts a cloud: culling off, the quad list emptied, the texture on unit
    // 0 and, with the plain billboard program, a camera and a matrix source,
    // the billboard constants written (saving the fog flag into
    // *fogWasEnabled). Nothing without the stream's renderer.
    void BeginQuads(void* texture, double fade, float outputScale, bool useCameraBasis, unsigned nowMilliseconds,
                    Camera* camera, BillboardMatrixSource* matrixSource, bool* fogWasEnabled);
    void AddQuad(const BillboardQuad& quad);
    // Batches the queued quads (drawing them at once when drawNow) and
    // restores the fog flag; the caller owns the result. Null without the
    // stream's renderer or the plain billboard program.
    QuadBatches* EndQuads(bool restoreFog, bool drawNow);
    // One batch per run of queued quads that share a vertex buffer; with no
    // quads, one empty batch.
    QuadBatches* BuildQuadBatches(bool drawNow);

    // Pooled buffers, oldest first; a new one when the pool is empty. Null
    // when none can be made.
    IndexBuffer* AcquireIndexBuffer(int count, const char* debugName) override;
    void ReleaseIndexBuffer(IndexBuffer* buffer) override;
    VertexBuffer* AcquireVertexBuffer(int count, const char* debugName);
    void ReleaseVertexBuffer(VertexBuffer* buffer);

    // Makes room for n more parameter records: creates
    // "billboard_param_buffer" or grows it (it never shrinks).
    void UploadParamBuffer(int n);
    // (Re)builds "textures_buffer" of resident texture addresses when the
    // number of named atlas textures changed: the atlas in slot 0, the wisp
    // texture in slot 1, then the named atlases.
    void BuildTexturesBuffer(MetaballTextureManager* textures);
    // The slot of the texture in "textures_buffer"; 0 for one not in it.
    int GetTextureIndex(void* texture);

    VertexArrayPool* GetVertexArrayPool() const { return arrays_; }
    MultiDrawCommandList& GetIndirectCommands() { return indirect_; }
    ParameterRecordList& GetParameterRecords() { return parameters_; }
    GPUBuffer* GetParamBuffer() const { return paramBuffer_; }
    GPUBuffer* GetTexturesBuffer() const { return texturesBuffer_; }
    std::size_t GetQueuedQuadCount() { return quads_.IsCreated() ? quads_->size() : 0; }
    std::size_t GetPooledIndexBufferCount() const { return indexPool_.size(); }
    std::size_t GetPooledVertexBufferCount() const { return vertexPool_.size(); }

private:
    // The stream's plain billboard program wrapper; null when the program
    // did not load.
    BillboardShader* PlainShader();
    void DestroyGpuBuffer(GPUBuffer*& buffer);

    WK_LAZY<QuadList> quads_;
    VertexArrayPool* arrays_ = nullptr;
    std::deque<IndexBuffer*> indexPool_;
    std::deque<VertexBuffer*> vertexPool_;
    std::vector<unsigned> indexScratch_;
    std::vector<Color> colourScratch_;
    ThreadCameraStreamData* stream_;
    GPUBuffer* paramBuffer_ = nullptr;
    MultiDrawCommandList indirect_;
    ParameterRecordList parameters_;
    GPUBuffer* texturesBuffer_ = nullptr;
    std::unordered_map<void*, std::int32_t> textureIndices_;
};

} // namespace Welkara
