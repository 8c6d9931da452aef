#pragma once
// The library's own generator: a 31-bit linear congruential sequence,
// seed = (seed * 1103515245 + 12345) mod 2^31, advanced before every draw.
// Distinct from the Windows rand() sequence (Platform::CRandom).
#include <Welkara/RandomNumberGenerator.h>

#include <cstdint>

namespace Welkara {

class DefaultRandomNumberGenerator : public RandomNumberGenerator {
public:
    DefaultRandomNumberGenerator() = default;

    void Reset() override;
    float UniformRandomFloat() override;
    double UniformRandomDouble() override;
    int UniformRandomIntRange(unsigned a, unsigned b) override;
    void Seed(int seed) override;

    // UniformRandomDouble without the virtual call, for loops that draw
    // millions of times from a generator known to be this one.
    double NextDouble() { return Next() / 2147483647.0; }

private:
    int Next()
    {
        // Unsigned arithmetic wraps where the signed product would overflow;
        // the 31-bit mask keeps the seed non-negative.
        const std::uint32_t next = static_cast<std::uint32_t>(seed_) * 1103515245u + 12345u;
        seed_ = static_cast<int>(next & 0x7FFFFFFFu);
        return seed_;
    }

    int seed_ = 0;
};

} // namespace Welkara
