/*
 * Collects quads and turns them into batches, one for each run of consecutive quads from the same
 * vertex buffer. BeginQuads sets the texture and constants, Billboard::DrawOrQueue adds quads
 * through AddQuad, and EndQuads builds the batches, draws them if asked and restores the fog. Each
 * batch is given this renderer, whose pools recycle index and vertex buffers, and the shared
 * vertex array pool. Two GPU buffers are kept besides, one sized for parameter records and one
 * holding texture addresses.
 */
#include <Welkara/Extension/BillboardRenderer.h>

#include "VertexArrayPool.h"

#include <Welkara/Extension/BillboardShader.h>
#include <Welkara/Extension/BillboardShadingUtilities.h>
#include <Welkara/Extension/GPUBuffer.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/MetaballTextureManager.h>
#include <Welkara/Extension/QuadBatch.h>
#include <Welkara/Extension/QuadBatches.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <cstdint>
#include <cstdio>

namespace Welkara {

namespace {

constexpr unsigned kParameterRecordBytes = sizeof(BillboardParameterRecord);

// The texture of slot i of "textures_buffer".
void* TextureOfSlot(MetaballTextureManager* textures, std::size_t slot)
{
    if (slot == 0) return textures->GetCloudAtlasTexture();
    if (slot == 1) return textures->GetWispTexture();
    return textures->GetAtlasTextures()[slot - 2];
}

// The oldest pooled buffer given new storage, else a new one; null when the
// object or its back-end storage cannot be had.
template <typename Buffer>
Buffer* AcquirePooled(std::deque<Buffer*>& pool, int count, const char* debugName, Renderer* renderer)
{
    Buffer* buffer = nullptr;
    if (!pool.empty()) {
        buffer = pool.front();
        pool.pop_front();
        // A pooled object gave up its storage on release, so it can serve any count and has to be
        // allocated anew.
        buffer->Allocate(count, debugName);
    } else {
        buffer = new Buffer(count, debugName, renderer, true);
    }
    // Tested for both paths. An object without storage is deleted rather than put back, so the
    // pool does not hand it out again.
    if (!buffer || !buffer->GetHandle()) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

// The buffer's storage goes back to the back-end; the object waits in the
// pool, newest last.
template <typename Buffer>
void ReleaseToPool(std::deque<Buffer*>& pool, Buffer* buffer)
{
    if (!buffer) return;
    buffer->Release();
    pool.push_back(buffer);
}

} // namespace

BillboardRenderer::BillboardRenderer(ThreadCameraStreamData* stream) : arrays_(new VertexArrayPool()), stream_(stream)
{
}

// Deletes only the buffers waiting in the pools, not those still lent out. The GPU buffers are
// destroyed through the stream's renderer, so the stream has to be usable until this is done.
BillboardRenderer::~BillboardRenderer()
{
    for (IndexBuffer* buffer : indexPool_) delete buffer;
    for (VertexBuffer* buffer : vertexPool_) delete buffer;
    if (quads_.IsCreated()) quads_->clear();
    delete arrays_;
    DestroyGpuBuffer(paramBuffer_);
    DestroyGpuBuffer(texturesBuffer_);
}

// Takes the pointer by reference and clears it, because the builders below take a null pointer to
// mean that the buffer must be created.
void BillboardRenderer::DestroyGpuBuffer(GPUBuffer*& buffer)
{
    if (buffer) stream_->GetRenderer()->DestroyBuffer(buffer);
    buffer = nullptr;
}

// Null both without a shader and without a program in it, so callers need a single test.
BillboardShader* BillboardRenderer::PlainShader()
{
    BillboardShader* shader = stream_->GetBillboardShader(false);
    return shader && shader->GetShader() ? shader : nullptr;
}

// Starts a new list, dropping quads left from the last one. The constants are set, and
// fogWasEnabled can be written, only with a program, a camera and a matrix source, so the caller
// should give the flag a value beforehand.
void BillboardRenderer::BeginQuads(void* texture, double fade, float outputScale, bool useCameraBasis,
                                   unsigned nowMilliseconds, Camera* camera, BillboardMatrixSource* matrixSource,
                                   bool* fogWasEnabled)
{
    Renderer* renderer = stream_->GetRendererIfCreated();
    if (!renderer) return;
    renderer->EnableBackfaceCulling(false);
    // The list comes into being when AddQuad first uses it, so its existence is asked before
    // clearing.
    if (quads_.IsCreated()) quads_->clear();
    renderer->EnableTexture(texture, 0);
    BillboardShader* shader = PlainShader();
    if (shader && camera && matrixSource) {
        BillboardShadingUtilities shading(shader->GetShader(), shader->GetLocations(), stream_);
        shading.SetBillboardConstants(fade, outputScale, useCameraBasis, nowMilliseconds, camera, matrixSource,
                                      fogWasEnabled);
    }
}

void BillboardRenderer::AddQuad(const BillboardQuad& quad)
{
    quads_->push_back(quad);
}

// Returns null without a renderer or a program. Nothing here keeps the batches, so they are the
// caller's to delete, even when already drawn. The quads stay listed until the next BeginQuads,
// and restoreFog is meant to be the flag that call filled in.
QuadBatches* BillboardRenderer::EndQuads(bool restoreFog, bool drawNow)
{
    Renderer* renderer = stream_->GetRendererIfCreated();
    if (!renderer) return nullptr;
    renderer->EnableBackfaceCulling(false);
    QuadBatches* batches = nullptr;
    if (BillboardShader* shader = PlainShader()) {
        batches = BuildQuadBatches(drawNow);
        BillboardShadingUtilities(shader->GetShader(), shader->GetLocations(), stream_).UnbindAndEnableFog(restoreFog);
    }
    if (drawNow) {
        // DisableTexture reports nothing here, so blending goes off after it unconditionally.
        renderer->DisableTexture(0);
        renderer->DisableBlending();
    }
    return batches;
}

// Quads are never reordered, since blended ones depend on the order in which they were added.
// Buffers A, A, B, A therefore give three batches, not two.
QuadBatches* BillboardRenderer::BuildQuadBatches(bool drawNow)
{
    Renderer* renderer = stream_->GetRenderer();
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    renderer->SetCurrentColor(white);
    indexScratch_.clear();
    colourScratch_.clear();
    auto* batches = new QuadBatches();
    if (!batches) return nullptr;

    VertexBuffer* current = nullptr;
    // The scratch lists are emptied for the next run right after this, so a batch has to take what
    // it needs from them during construction.
    auto closeBatch = [&]() {
        auto* batch = new QuadBatch(indexScratch_, current, colourScratch_, arrays_, this, renderer);
        if (!batch) return;
        if (drawNow) batch->Draw();
        batches->Add(batch);
    };
    if (quads_.IsCreated()) {
        for (const BillboardQuad& quad : quads_.Get()) {
            if (quad.buffer != current) {
                if (current) closeBatch();
                current = quad.buffer;
                indexScratch_.clear();
                colourScratch_.clear();
            }
            // Two triangles per quad, in the order a strip over the quad
            // (s + 3, s + 2, s, s + 1) draws them. A strip of all the quads,
            // joined by degenerate triangles, would hand a host rasterizer
            // three triangles for every one drawn.
            const unsigned s = static_cast<unsigned>(quad.start);
            // For s = 8 these are the triangles 10, 11, 8 and 10, 8, 9, which share the diagonal
            // between corners 0 and 2.
            for (unsigned index : {s + 2, s + 3, s, s + 2, s, s + 1}) {
                indexScratch_.push_back(index);
                // One colour per index rather than per vertex, so the two lists stay the same
                // length and entry i of one belongs to entry i of the other.
                colourScratch_.push_back(quad.colour);
            }
        }
    }
    // Closes the last run, which no change of buffer ends. With no quads at all it still makes one
    // batch, with a null vertex buffer and no indices.
    closeBatch();
    indexScratch_.clear();
    colourScratch_.clear();
    return batches;
}

IndexBuffer* BillboardRenderer::AcquireIndexBuffer(int count, const char* debugName)
{
    return AcquirePooled(indexPool_, count, debugName, stream_->GetRenderer());
}

void BillboardRenderer::ReleaseIndexBuffer(IndexBuffer* buffer)
{
    ReleaseToPool(indexPool_, buffer);
}

VertexBuffer* BillboardRenderer::AcquireVertexBuffer(int count, const char* debugName)
{
    return AcquirePooled(vertexPool_, count, debugName, stream_->GetRenderer());
}

void BillboardRenderer::ReleaseVertexBuffer(VertexBuffer* buffer)
{
    ReleaseToPool(vertexPool_, buffer);
}

// Makes room for n more records but writes none. The first call creates the buffer for n and later
// calls add to its size, so 3 and then 2 leave room for 5; the lists on the CPU side reserve space
// in the same way.
void BillboardRenderer::UploadParamBuffer(int n)
{
    if (n <= 0) return;
    Renderer* renderer = stream_->GetRenderer();
    const unsigned bytes = static_cast<unsigned>(n) * kParameterRecordBytes;
    if (!paramBuffer_) {
        paramBuffer_ = renderer->CreateBuffer("billboard_param_buffer", 0, bytes, false, false);
    } else {
        paramBuffer_->PrepareResize(renderer->GetContext());
        paramBuffer_->Resize(paramBuffer_->GetSize() + bytes, renderer->GetContext());
    }
    indirect_.reserve(indirect_.size() + n);
    parameters_.reserve(parameters_.size() + n);
}

// There is one 64-bit address per slot: the cloud atlas, the wisps, then the atlas textures, so
// five of those make seven slots and 56 bytes. An existing buffer is kept as long as the number of
// slots stays the same.
void BillboardRenderer::BuildTexturesBuffer(MetaballTextureManager* textures)
{
    Renderer* renderer = stream_->GetRenderer();
    const std::size_t slots = textures->GetAtlasTextures().size() + 2;
    const unsigned bytes = static_cast<unsigned>(slots * sizeof(std::uint64_t));
    if (texturesBuffer_ && texturesBuffer_->GetSize() != bytes) DestroyGpuBuffer(texturesBuffer_);
    if (texturesBuffer_) return;

    textureIndices_.clear();
    texturesBuffer_ = renderer->CreateBuffer("textures_buffer", 1, bytes, false, true);
    if (!texturesBuffer_) return;
    auto* addresses = static_cast<std::uint64_t*>(texturesBuffer_->Map(0, bytes, renderer->GetContext()));
    for (std::size_t slot = 0; slot < slots; ++slot) {
        void* texture = TextureOfSlot(textures, slot);
        // A missing texture keeps its slot, so the numbers of those after it do not shift; it gets
        // no entry in the index map.
        if (!texture) {
            std::printf("textureHandle == 0!\n");
            // A zero address rather than whatever the mapping held, which the
            // program would fetch through.
            if (addresses) addresses[slot] = 0;
            continue;
        }
        const std::uint64_t address = renderer->GetTextureAddress(texture);
        // A program may fetch through a raw texture address only while the texture is resident.
        renderer->MakeTextureAddressResident(address);
        if (addresses) addresses[slot] = address;
        textureIndices_[texture] = static_cast<std::int32_t>(slot);
    }
    texturesBuffer_->Unmap(0, bytes, renderer->GetContext());
}

// An unknown texture is reported and answered with 0, which is also the slot of the cloud atlas,
// so the result alone does not show a failure.
int BillboardRenderer::GetTextureIndex(void* texture)
{
    const auto it = textureIndices_.find(texture);
    if (it == textureIndices_.end()) {
        std::printf("it == mapTexturesToIndex.end()\n");
        return 0;
    }
    return it->second;
}

} // namespace Welkara
