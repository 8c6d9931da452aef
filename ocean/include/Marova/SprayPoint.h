#pragma once
// A wave-crest point that may throw spray: a horizontal position inside the
// FFT tile (tile position plus the horizontal displacement there, world
// units) and the water height at it. Filled by the CPU height-field path and
// by the GPU plug-ins, so its layout crosses module boundaries.
#include <Marova/MarovaAllocator.h>

#include <vector>

namespace Marova {

struct SprayPoint {
    double x;      // along the tile's x axis
    double y;      // along the tile's other horizontal axis
    double height;
};

static_assert(sizeof(SprayPoint) == 24, "SprayPoint is shared with the FFT plug-ins");

// The list the FFT back-ends fill. Its buffer comes from the library
// allocator; a plug-in grows it through the allocator its factory received.
using SprayPointVector = std::vector<SprayPoint, MarovaAllocator<SprayPoint>>;

} // namespace Marova
