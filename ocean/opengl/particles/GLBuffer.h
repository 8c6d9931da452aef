#pragma once
// A dynamic vertex buffer with a zero-filled system copy of the same size:
// callers write particle data into the copy and send ranges of it.
#include "opengl/base/OpenGLHeaders.h"

#include <Marova/MarovaAllocator.h>

#include <cstdint>
#include <vector>

namespace Marova {

class EnvironmentGL;
class Stream;

class GLBuffer {
public:
    // A GL_ARRAY_BUFFER of size bytes (GL_DYNAMIC_DRAW), made with
    // direct-state access when bindless; labelled
    // "ParticleSystemOpenGL::Vertex Buffer" with labels on.
    GLBuffer(int size, bool bindless, bool labels, Stream* stream, EnvironmentGL* environment);
    ~GLBuffer();

    GLBuffer(const GLBuffer&) = delete;
    GLBuffer& operator=(const GLBuffer&) = delete;

    // size bytes of the copy from sourceOffset into the buffer at offset;
    // ranges outside the buffer are dropped.
    void UpdateRange(int offset, int size, int sourceOffset);
    void Update(int offset, int size) { UpdateRange(offset, size, offset); }

    GLuint GetBuffer() const { return buffer_; }
    int GetSize() const { return static_cast<int>(copy_.size()); }
    std::uint8_t* GetData() { return copy_.data(); }

private:
    Stream* stream_;
    EnvironmentGL* environment_;
    GLuint buffer_ = 0;
    std::vector<std::uint8_t, MarovaAllocator<std::uint8_t>> copy_;
    bool bindless_;
};

} // namespace Marova
