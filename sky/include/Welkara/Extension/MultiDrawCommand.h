#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// One bindless indirect indexed draw (the NV_bindless_multi_draw_indirect
// command with room for three vertex-buffer pointers), 120 bytes, as the
// back-end's DrawMultiStrips receives it in a list. The billboard batches'
// commands index separate triangles, two a quad, as their DrawStrip's
// cleared draw flag asks of the back-end.
#include <cstdint>
#include <vector>

namespace Welkara {

struct MultiDrawCommand {
    std::uint32_t indexCount = 0;
    std::uint32_t instanceCount = 0;
    std::uint32_t firstIndex = 0;
    std::int32_t baseVertex = 0;
    std::uint32_t baseInstance = 0;
    std::uint32_t reserved0 = 0;
    std::uint32_t indexBufferIndex = 0;
    std::uint32_t reserved1 = 0;
    std::uint64_t indexBufferAddress = 0;
    std::uint64_t indexBufferLength = 0;
    struct VertexBufferPointer {
        std::uint32_t index = 0;
        std::uint32_t reserved = 0;
        std::uint64_t address = 0;
        std::uint64_t length = 0;
    } vertexBuffers[3];
};

using MultiDrawCommandList = std::vector<MultiDrawCommand>;

} // namespace Welkara
