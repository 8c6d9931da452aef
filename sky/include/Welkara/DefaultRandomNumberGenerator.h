#pragma once
// The library's own generator: a 31-bit linear congruential sequence,
// seed = (seed * 1103515245 + 12345) mod 2^31, advanced before every draw.
// Distinct from the Windows rand() sequence (Platform::CRandom).
//
// Being linear, n steps of it are one step of another linear map: a Jump
// moves the generator over any number of draws in one multiply-add, as if
// they had been drawn, so that loops may skip work whose draws cannot
// change anything and still leave the sequence where drawing through it
// would.
#include <Welkara/RandomNumberGenerator.h>

#include <cstdint>

namespace Welkara {

class DefaultRandomNumberGenerator : public RandomNumberGenerator {
public:
    // The map of a number of steps: seed -> (seed * multiplier + increment) mod 2^31.
    struct Jump {
        std::uint32_t multiplier = 1;
        std::uint32_t increment = 0;
    };
    // Divides a raw draw into UniformRandomDouble's value.
    static constexpr double kDivisor = 2147483647.0;

    DefaultRandomNumberGenerator() = default;

    void Reset() override;
    float UniformRandomFloat() override;
    double UniformRandomDouble() override;
    int UniformRandomIntRange(unsigned a, unsigned b) override;
    void Seed(int seed) override;

    // The raw draw, 0 to 2^31 - 1, and UniformRandomDouble without the
    // virtual call, for loops that draw millions of times.
    int NextValue()
    {
        // Unsigned arithmetic wraps where the signed product would overflow;
        // the 31-bit mask keeps the seed non-negative.
        const std::uint32_t next = static_cast<std::uint32_t>(seed_) * 1103515245u + 12345u;
        seed_ = static_cast<int>(next & 0x7FFFFFFFu);
        return seed_;
    }
    double NextDouble() { return NextValue() / kDivisor; }

    // The jump over a number of draws, in O(log draws).
    static Jump JumpOver(std::uint64_t draws);
    void Apply(const Jump& jump)
    {
        seed_ = static_cast<int>((static_cast<std::uint32_t>(seed_) * jump.multiplier + jump.increment) & 0x7FFFFFFFu);
    }
    void Discard(std::uint64_t draws) { Apply(JumpOver(draws)); }

    // How many raw draws give a double below p: a draw v has
    // v / kDivisor < p exactly when v < CountBelow(p) (0 to 2^31).
    static std::uint32_t CountBelow(double p);

private:
    int seed_ = 0;
};

} // namespace Welkara
