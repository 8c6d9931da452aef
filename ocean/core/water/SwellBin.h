#pragma once
// One swell placed on the FFT grid: the H0 element it replaces and the wave it
// puts there (16 bytes).

namespace Marova {

struct SwellBin {
    int row;         // H0 row, 0..nx
    int column;      // H0 column, 0..ny
    float amplitude;
    float phase;     // radians
};

static_assert(sizeof(SwellBin) == 16, "swell bins are 16-byte records");

} // namespace Marova
