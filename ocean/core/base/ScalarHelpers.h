#pragma once
// Small scalar rules shared by the ocean's simulation and wake code.
#include <algorithm>
#include <cmath>

namespace Marova {

// a brought into [0, length); values a hair below 0 count as 0 so that they do
// not wrap to the far edge. T keeps the caller's precision.
template <typename T>
T Wrap(T a, T length)
{
    if (length == T(0)) return a;
    if (a > T(-1e-6) && a < T(0)) a = T(0);
    return a - std::floor(a / length) * length;
}

inline double Clamp01(double value)
{
    return std::min(1.0, std::max(0.0, value));
}

template <typename T>
bool IsPowerOfTwo(T value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

} // namespace Marova
