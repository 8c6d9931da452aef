/*
 * Pairs a GL uniform buffer with memory on the host: an optional system copy and a ring of staging
 * blocks that grows on demand. Upload and UploadBlock send a whole block to the buffer, while
 * WriteTextureHandle updates one handle in place. For a run of uploads, call ResetBlocks once and
 * then NextBlock before each; the reset just rewinds an index and frees nothing.
 */
#include "UniformBufferOpenGL.h"

#include <Marova/Allocator.h>

#include <cstring>

namespace Marova {

namespace {

std::uint8_t* AllocateZeroed(int size)
{
    // At least one byte, so an empty block still has a distinct address.
    const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 1;
    auto* block = static_cast<std::uint8_t*>(GetAllocator()->Allocate(bytes));
    if (block) std::memset(block, 0, bytes);
    return block;
}

} // namespace

UniformBufferGL::UniformBufferGL(const char* blockName, int size, GLenum usage, bool hasSystemCopy, bool bindless,
                                 EnvironmentGL* environment)
    : size_(size > 0 ? size : 0),
      blockName_(blockName ? blockName : ""),
      bindless_(bindless ? 1 : 0),
      environment_(environment)
{
    // The system copy must exist before the buffer is created, because it is passed as the initial
    // contents.
    if (hasSystemCopy) systemCopy_ = AllocateZeroed(size_);
    buffer_ = OpenGLUtils::CreateBuffer(GL_UNIFORM_BUFFER, size_, usage, systemCopy_, bindless_ != 0);
}

UniformBufferGL::~UniformBufferGL()
{
    OpenGLUtils::DeleteBuffer(buffer_, GL_UNIFORM_BUFFER, environment_);
    GetAllocator()->Free(systemCopy_);
    // The ring owns its blocks, so pointers from NextBlock end with this object.
    for (std::uint8_t* block : ring_) GetAllocator()->Free(block);
}

UniformBlockData UniformBufferGL::GetSystemBlock() const
{
    return systemCopy_ ? UniformBlockData(systemCopy_, size_) : UniformBlockData();
}

void UniformBufferGL::SetBinding(GLuint program, GLuint binding)
{
    OpenGLUtils::SetUniformBlockBinding(program, blockName_.c_str(), binding);
}

void UniformBufferGL::SetBinding(GLuint program, GLuint patchProgram, GLuint binding)
{
    OpenGLUtils::SetUniformBlockBindingOfPair(program, patchProgram, blockName_.c_str(), binding);
}

void UniformBufferGL::Bind(GLuint binding, Stream* stream)
{
    if (bindless_)
        OpenGLUtils::SetUniformBufferAddress(binding, buffer_, size_, stream);
    else
        OpenGLUtils::BindUniformBlock(binding, buffer_, stream);
}

void UniformBufferGL::Unbind(GLuint binding, Stream* stream)
{
    if (!bindless_) OpenGLUtils::UnbindUniformBlock(binding, stream);
}

void UniformBufferGL::Upload(Stream* stream)
{
    if (systemCopy_) OpenGLUtils::UpdateBuffer(buffer_, 0, size_, systemCopy_, bindless_ != 0, GL_UNIFORM_BUFFER, stream);
}

void UniformBufferGL::UploadBlock(Stream* stream, const std::uint8_t* block)
{
    if (block) OpenGLUtils::UpdateBuffer(buffer_, 0, size_, block, bindless_ != 0, GL_UNIFORM_BUFFER, stream);
}

void UniformBufferGL::WriteTextureHandle(int offset, GLuint texture, Stream* stream)
{
    // The handle must land inside the system copy as well as the buffer.
    if (!systemCopy_ || offset < 0 || offset > size_ - 8) return;
    // Eight bytes from offset fit here: with size_ 16, offset 8 is the last one accepted, and the
    // -1 of a missing uniform has already returned.
    OpenGLUtils::UpdateBufferTextureHandle(buffer_, offset, 8, reinterpret_cast<std::uint64_t*>(systemCopy_ + offset),
                                           bindless_ != 0, GL_UNIFORM_BUFFER, stream, texture);
}

std::uint8_t* UniformBufferGL::NextBlock()
{
    // The index starts at -1, so the first call after a reset gives block 0. With two blocks in
    // the ring, a third call reaches index 2, equal to the size, and appends one. A reused block
    // still holds its earlier values.
    ++ringIndex_;
    if (ringIndex_ == static_cast<int>(ring_.size())) ring_.push_back(AllocateZeroed(size_));
    return ring_[static_cast<std::size_t>(ringIndex_)];
}

} // namespace Marova
