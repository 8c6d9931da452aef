#pragma once
// The random-number interface that the façade and each camera stream hand to
// every randomised part of the sky library. A host may supply its own.

namespace Welkara {

class RandomNumberGenerator {
public:
    virtual ~RandomNumberGenerator() = default;

    // Returns the generator to its starting state.
    virtual void Reset() {}

    // Uniform in [0, 1].
    virtual float UniformRandomFloat() = 0;
    virtual double UniformRandomDouble() = 0;

    // Uniform in [min(a, b), max(a, b)]. Callers keep the span below 2^31 - 1.
    virtual int UniformRandomIntRange(unsigned a, unsigned b) = 0;

    virtual void Seed(int seed) = 0;
};

// The library's process-wide generator: made by the first Atmosphere, deleted
// by the last. Null while none exists.
RandomNumberGenerator* GetProcessRandomNumberGenerator();
void SetProcessRandomNumberGenerator(RandomNumberGenerator* generator);

} // namespace Welkara
