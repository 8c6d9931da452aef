#pragma once
// One wave vector of the transform grid with the terms the time evolution
// needs (40 bytes).
#include <complex>

namespace Marova {

struct KVector {
    float kx;
    float kz;
    float k;                  // |k|
    float omega;              // angular frequency (depends on depth and loop period)
    std::complex<float> ikx;  // (0, kx)
    std::complex<float> ikz;  // (0, kz)
    float khatx;              // kx / |k|, 0 at the origin
    float khatz;              // kz / |k|, 0 at the origin
};

static_assert(sizeof(KVector) == 40, "k-vectors are 40-byte records");

} // namespace Marova
