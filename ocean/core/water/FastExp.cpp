#include "FastExp.h"

#include <cmath>
#include <vector>

namespace Marova {

namespace {

constexpr int kTableSize = 100000;

const float* ExpTable()
{
    static const std::vector<float> table = [] {
        std::vector<float> entries(kTableSize);
        for (int n = 0; n < kTableSize; ++n) entries[n] = static_cast<float>(std::exp(-n / double(kTableSize)));
        return entries;
    }();
    return table.data();
}

} // namespace

float FastExp(float x)
{
    // Range-check before converting: -inf (Phillips in a calm) or a huge
    // argument must not reach the int conversion.
    const float scaled = -100000.0f * x;
    if (scaled >= 1.0f && scaled < float(kTableSize)) return ExpTable()[static_cast<int>(scaled)];
    return std::exp(x);
}

} // namespace Marova
