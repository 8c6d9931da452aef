#pragma once
// One shared vertex buffer for all particle systems of a program container,
// cut into one slice per system: slice i holds the particles of the system
// whose batch index (draw offset) is i, so every live system of a batch can
// be drawn from the one buffer.
#include "GLBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Marova {

class EnvironmentGL;
class ParticleSystem;
class Stream;
struct ParticleShaderSettings;

// Bytes of one particle vertex: position, velocity, size, start time, corner
// offset and texture coordinates, twelve floats.
constexpr int kParticleVertexBytes = 48;

class BufferForParticleSystemOpenGL {
public:
    BufferForParticleSystemOpenGL(GLBuffer* buffer, int index, int size, Stream* stream);

    // The slice's part of the shared system copy.
    std::uint8_t* GetData() const { return buffer_->GetData() + static_cast<std::size_t>(index_) * size_; }
    GLuint GetBuffer() const { return buffer_->GetBuffer(); }
    int GetBufferSize() const { return buffer_->GetSize(); }
    int GetSize() const { return size_; }
    // offset and sourceOffset are relative to the slice.
    void UpdateRange(int offset, int size, int sourceOffset);
    // The whole slice.
    void Upload();

private:
    GLBuffer* buffer_;   // the container's
    int index_;
    int size_;
    Stream* stream_;
};

class BufferContainerOpenGL {
public:
    // No slices when the buffer would not fit in an OpenGL size.
    BufferContainerOpenGL(Stream* stream, bool labels, bool bindless, const ParticleShaderSettings& settings,
                          EnvironmentGL* environment);

    BufferContainerOpenGL(const BufferContainerOpenGL&) = delete;
    BufferContainerOpenGL& operator=(const BufferContainerOpenGL&) = delete;

    // The slice at the system's batch index; null outside the slices.
    BufferForParticleSystemOpenGL* GetBufferForSystem(const ParticleSystem& system) const;
    GLBuffer* GetBuffer() const { return buffer_.get(); }

private:
    std::unique_ptr<GLBuffer> buffer_;
    std::vector<std::unique_ptr<BufferForParticleSystemOpenGL>> slices_;
};

} // namespace Marova
