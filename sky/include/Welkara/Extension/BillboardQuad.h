#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// One billboard queued for batching: its four vertices from the start index
// in a shared vertex buffer, drawn in its colour.
#include <Welkara/Color.h>

#include <cstdint>

namespace Welkara {

class VertexBuffer;

struct BillboardQuad {
    std::int32_t start = 0;
    Color colour{1.0f, 1.0f, 1.0f, 1.0f};
    VertexBuffer* buffer = nullptr;
};

} // namespace Welkara
