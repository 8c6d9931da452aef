#pragma once
// One OpenGL uniform buffer for a named uniform block, with an optional
// system-memory copy that the uniform setters write into and a ring of
// staging blocks. The staging blocks let a recording stream keep a distinct
// block per upload: each block handed out between two ResetBlocks calls is
// different and keeps its contents until it is handed out again.
#include "OpenGLHeaders.h"
#include "OpenGLUtils.h"

#include <Marova/MarovaAllocator.h>

#include <cstdint>
#include <vector>

namespace Marova {

class EnvironmentGL;
class Stream;

class UniformBufferGL {
public:
    // A negative size (no program to ask) makes an empty block. The system
    // copy and every staging block are zero-filled.
    UniformBufferGL(const char* blockName, int size, GLenum usage, bool hasSystemCopy, bool bindless,
                    EnvironmentGL* environment);
    ~UniformBufferGL();

    UniformBufferGL(const UniformBufferGL&) = delete;
    UniformBufferGL& operator=(const UniformBufferGL&) = delete;

    GLuint GetBuffer() const { return buffer_; }
    int GetSize() const { return size_; }
    const char* GetBlockName() const { return blockName_.c_str(); }
    // Null without a system copy.
    std::uint8_t* GetSystemCopy() const { return systemCopy_; }
    // The system copy as a setter target; empty without one.
    UniformBlockData GetSystemBlock() const;

    void SetBinding(GLuint program, GLuint binding);
    void SetBinding(GLuint program, GLuint patchProgram, GLuint binding);
    void Bind(GLuint binding, Stream* stream);
    // A bindless block stays bound.
    void Unbind(GLuint binding, Stream* stream);
    // The system copy into the buffer.
    void Upload(Stream* stream);
    // A staging block into the buffer.
    void UploadBlock(Stream* stream, const std::uint8_t* block);
    // The texture's resident handle, into the buffer and the system copy.
    void WriteTextureHandle(int offset, GLuint texture, Stream* stream);

    std::uint8_t* NextBlock();
    void ResetBlocks() { ringIndex_ = -1; }

private:
    std::uint8_t* systemCopy_ = nullptr;
    GLuint buffer_ = 0;
    int size_ = 0;
    MarovaString blockName_;
    std::uint8_t bindless_ = 0;
    std::vector<std::uint8_t*, MarovaAllocator<std::uint8_t*>> ring_;
    int ringIndex_ = -1;
    EnvironmentGL* environment_;
};

} // namespace Marova
