#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// A back-end vertex buffer of the library's vertex record, allocated through
// a camera stream's Renderer (the caller passes the stream's Renderer) and
// released on destruction, while that Renderer and its module still exist.
#include <Welkara/Extension/Vertex.h>
#include <Welkara/MemObject.h>

namespace Welkara {

class IndexBuffer;
class Renderer;
class ThreadCameraStreamData;

class VertexBuffer : public MemObject {
public:
    // A failed allocation leaves a null handle and the stated count.
    VertexBuffer(int count, const char* debugName, Renderer* renderer, bool flag);
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    virtual ~VertexBuffer();

    void Allocate(int count, const char* debugName);
    void Release();

    // The pointer from GetVertices is valid between Lock and Unlock.
    bool Lock();
    void Unlock();
    Vertex* GetVertices();

    bool Read(int start, Vertex* out, int count);
    bool Update(int start, const Vertex* in, int count, bool flag);
    bool DrawIndexed(IndexBuffer* indices, bool vertexFlag);

    void* GetHandle() const { return handle_; }
    int GetCount() const { return count_; }
    ThreadCameraStreamData* GetStream() const { return stream_; }

private:
    void* handle_ = nullptr;
    int count_ = 0;
    ThreadCameraStreamData* stream_;
    Renderer* renderer_;
    bool flag_;
};

} // namespace Welkara
