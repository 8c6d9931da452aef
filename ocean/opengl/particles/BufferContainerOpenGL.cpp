/*
 * Carves one GL buffer into equal slices, one per particle system, and turns slice offsets into
 * buffer offsets. The constructor sizes the buffer and makes the slices, which keep a plain
 * pointer to it and must not outlive the container.
 */
#include "BufferContainerOpenGL.h"

#include "ParticleShaderSettingsOpenGL.h"

#include "particles/ParticleSystem.h"

#include <algorithm>
#include <limits>

namespace Marova {

BufferForParticleSystemOpenGL::BufferForParticleSystemOpenGL(GLBuffer* buffer, int index, int size, Stream* stream)
    : buffer_(buffer), index_(index), size_(size), stream_(stream)
{
}

void BufferForParticleSystemOpenGL::UpdateRange(int offset, int size, int sourceOffset)
{
    // The system copy has the buffer's layout, so both offsets move by the same base: with slices
    // of 19200 bytes, offset 48 in slice 2 is byte 38448.
    const int base = index_ * size_;
    buffer_->UpdateRange(offset + base, size, sourceOffset + base);
}

void BufferForParticleSystemOpenGL::Upload() { buffer_->Update(index_ * size_, size_); }

BufferContainerOpenGL::BufferContainerOpenGL(Stream* stream, bool labels, bool bindless,
                                             const ParticleShaderSettings& settings, EnvironmentGL* environment)
{
    // Widened before multiplying: 100 systems of 200000 particles with 4 vertices need 3840000000
    // bytes, beyond an int. The buffer is then made with size 0.
    const std::int64_t sliceSize = std::int64_t(std::max(settings.particlesPerSystem, 0)) *
                                   std::max(settings.verticesPerParticle, 0) * kParticleVertexBytes;
    const std::int64_t total = sliceSize * std::max(settings.systemCount, 0);
    const bool fits = total <= std::numeric_limits<int>::max();
    buffer_ = std::make_unique<GLBuffer>(fits ? static_cast<int>(total) : 0, bindless, labels, stream, environment);
    if (!fits) return;
    for (int i = 0; i < settings.systemCount; ++i)
        slices_.push_back(std::make_unique<BufferForParticleSystemOpenGL>(buffer_.get(), i,
                                                                          static_cast<int>(sliceSize), stream));
}

BufferForParticleSystemOpenGL* BufferContainerOpenGL::GetBufferForSystem(const ParticleSystem& system) const
{
    const int index = system.GetDrawOffset();
    if (index < 0 || index >= static_cast<int>(slices_.size())) return nullptr;
    return slices_[static_cast<std::size_t>(index)].get();
}

} // namespace Marova
