#pragma once
// Draws all live particle systems of a (stream, camera) in one indirect
// multi-draw: one command per live system reading its slice of the shared
// buffer, each with its own alpha as a per-instance attribute. Global heap;
// the systems are not owned.
#include <Marova/MarovaAllocator.h>

#include "particles/ParticleSystemManager.h"

#include <cstdint>
#include <vector>

namespace Marova {

class PSFXContainerOpenGL;

// The layout glMultiDrawArraysIndirect reads.
struct DrawArraysIndirectCommand {
    std::uint32_t count;
    std::uint32_t instanceCount;
    std::uint32_t first;
    std::uint32_t baseInstance;
};
static_assert(sizeof(DrawArraysIndirectCommand) == 16, "indirect draw commands are 16 bytes");

class ParticleSystemManagerOpenGL : public ParticleSystemManager {
public:
    using CommandList = std::vector<DrawArraysIndirectCommand, MarovaAllocator<DrawArraysIndirectCommand>>;

    ParticleSystemManagerOpenGL() = default;
    ~ParticleSystemManagerOpenGL() override = default;

    // context: the view's PSFXContainerOpenGL.
    void Draw(double time, const SeaFrame& frame, void* context, Camera* camera) override;

    const CommandList& GetCommands() const { return commands_; }

private:
    bool DrawBatch(PSFXContainerOpenGL& container, Camera* camera);

    CommandList commands_;
};

} // namespace Marova
