#pragma once
// The kernels' constant buffer (register b0 of FFTWaterModel.hlsl) as the
// tests read and write it: described here apart from the module's own, so
// that a module writing another layout shows.
#include <cstdint>

struct KernelConstants {
    float time;
    std::uint32_t nx;
    std::uint32_t ny;
    float depth;
    float sizeX;
    float sizeY;
    float cellX;      // 2 sizeX / nx
    float cellY;      // 2 sizeY / ny
    float choppiness;
    float deltaTime;
    float unused[2];
};
static_assert(sizeof(KernelConstants) == 48, "register b0 holds 48 bytes");
