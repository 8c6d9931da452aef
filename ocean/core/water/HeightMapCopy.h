#pragma once
// A camera's system-memory copy of the host's terrain height map, made by the
// renderers' water models and sampled for depths and breaking waves.
#include <Marova/Matrix4.h>
#include <Marova/MemObject.h>

#include <cstdint>

namespace Marova {

struct HeightMapCopy : public MemObject {
    float* data = nullptr;   // width * height samples, row after row; library allocator, owned
    int width = 0;
    int height = 0;
    Matrix4 worldToTexture;  // a world point (w = 1) as a row vector to texture (u, v)
    void* userData = nullptr;
    // Tells the data's copies apart: a new number each time the data is
    // copied into system memory (0: never).
    std::uint64_t revision = 0;
};

} // namespace Marova
