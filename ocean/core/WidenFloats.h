#pragma once
// Floats to doubles, for the CPU transform's double-precision buffer.
#include <cstddef>

namespace Marova {

// Widens count floats to doubles (exactly). Blocks of a fixed length let the
// compiler vectorise where its cost model would not risk a loop with a
// run-time trip count.
inline void WidenFloats(const float* __restrict source, double* __restrict target, std::size_t count)
{
    constexpr std::size_t kBlock = 16;
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock)
        for (std::size_t j = 0; j < kBlock; ++j) target[i + j] = static_cast<double>(source[i + j]);
    for (; i < count; ++i) target[i] = static_cast<double>(source[i]);
}

} // namespace Marova
