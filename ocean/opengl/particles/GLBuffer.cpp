/*
 * Keeps a GL vertex buffer beside a system copy and sends ranges from one to the other. The copy's
 * size is also the buffer's.
 */
#include "GLBuffer.h"

#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLUtils.h"

namespace Marova {

GLBuffer::GLBuffer(int size, bool bindless, bool labels, Stream* stream, EnvironmentGL* environment)
    : stream_(stream), environment_(environment), copy_(static_cast<std::size_t>(size > 0 ? size : 0), 0),
      bindless_(bindless)
{
    buffer_ = OpenGLUtils::CreateBuffer(GL_ARRAY_BUFFER, GetSize(), GL_DYNAMIC_DRAW, copy_.data(), bindless);
    if (labels && buffer_ && GLFunctions().glObjectLabel)
        GLFunctions().glObjectLabel(GL_BUFFER, buffer_, -1, "ParticleSystemOpenGL::Vertex Buffer");
}

GLBuffer::~GLBuffer() { OpenGLUtils::DeleteBuffer(buffer_, GL_ARRAY_BUFFER, environment_); }

void GLBuffer::UpdateRange(int offset, int size, int sourceOffset)
{
    const int total = GetSize();
    // Compares with total - size because offset + size could overflow. A size above total makes
    // the difference negative, which an offset of 0 already exceeds.
    if (!buffer_ || size <= 0 || offset < 0 || sourceOffset < 0 || offset > total - size ||
        sourceOffset > total - size)
        return;
    OpenGLUtils::UpdateBuffer(buffer_, offset, size, copy_.data() + sourceOffset, bindless_, GL_ARRAY_BUFFER,
                              stream_);
}

} // namespace Marova
