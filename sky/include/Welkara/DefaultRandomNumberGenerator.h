#pragma once
// The library's own generator: a 31-bit linear congruential sequence,
// seed = (seed * 1103515245 + 12345) mod 2^31, advanced before every draw.
// Distinct from the Windows rand() sequence (Platform::CRandom).
#include <Welkara/RandomNumberGenerator.h>

namespace Welkara {

class DefaultRandomNumberGenerator : public RandomNumberGenerator {
public:
    DefaultRandomNumberGenerator() = default;

    void Reset() override;
    float UniformRandomFloat() override;
    double UniformRandomDouble() override;
    int UniformRandomIntRange(unsigned a, unsigned b) override;
    void Seed(int seed) override;

private:
    int Next();

    int seed_ = 0;
};

} // namespace Welkara
