#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// A back-end buffer of 32-bit indices, allocated through a camera stream's
// Renderer (the caller passes the stream's Renderer) and released on
// destruction.
#include <Welkara/MemObject.h>

namespace Welkara {

class Renderer;
class ThreadCameraStreamData;

class IndexBuffer : public MemObject {
public:
    IndexBuffer(int count, const char* debugName, Renderer* renderer, bool flag);
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;
    virtual ~IndexBuffer();

    void Allocate(int count, const char* debugName);
    void Release();

    // The pointer from GetIndices is valid between Lock and Unlock.
    bool Lock();
    void Unlock();
    unsigned* GetIndices();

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
