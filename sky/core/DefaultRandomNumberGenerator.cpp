#include <Welkara/DefaultRandomNumberGenerator.h>

#include <cstdint>

namespace Welkara {

void DefaultRandomNumberGenerator::Reset()
{
    seed_ = 0;
}

void DefaultRandomNumberGenerator::Seed(int seed)
{
    seed_ = seed;
}

int DefaultRandomNumberGenerator::Next()
{
    // Unsigned arithmetic wraps where the signed product would overflow; the
    // 31-bit mask keeps the seed non-negative.
    const std::uint32_t next = static_cast<std::uint32_t>(seed_) * 1103515245u + 12345u;
    seed_ = static_cast<int>(next & 0x7FFFFFFFu);
    return seed_;
}

double DefaultRandomNumberGenerator::UniformRandomDouble()
{
    return Next() / 2147483647.0;
}

float DefaultRandomNumberGenerator::UniformRandomFloat()
{
    return static_cast<float>(Next() / 2147483647.0);
}

int DefaultRandomNumberGenerator::UniformRandomIntRange(unsigned a, unsigned b)
{
    const unsigned lo = a > b ? b : a;
    const unsigned hi = a > b ? a : b;
    const int value = Next();
    const int span = static_cast<int>(hi - lo + 1u);
    return static_cast<int>(lo + static_cast<unsigned>(value % span));
}

} // namespace Welkara
