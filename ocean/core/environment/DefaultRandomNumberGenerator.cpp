#include "DefaultRandomNumberGenerator.h"

#include <HalvanePlatform/CRandom.h>

#include <algorithm>
#include <cstdint>

namespace Marova {

double DefaultRandomNumberGenerator::UniformRandomDouble(double a, double b)
{
    const double low = std::min(a, b), high = std::max(a, b);
    return low + (static_cast<double>(Platform::CRand()) / Platform::kCRandMax) * (high - low);
}

int DefaultRandomNumberGenerator::UniformRandomIntRange(int a, int b)
{
    if (a < b) return a + Platform::CRand() % (b - a);
    if (b < a) return b + Platform::CRand() % (a - b);
    return a;
}

void DefaultRandomNumberGenerator::SetSeed(int seed)
{
    Platform::CSRand(static_cast<std::uint32_t>(seed));
}

} // namespace Marova
