#pragma once
// The random numbers of an environment (wave fields, wake sources).

namespace Marova {

class RandomNumberGenerator {
public:
    virtual ~RandomNumberGenerator() = default;

    // Uniform in [min(a, b), max(a, b)].
    virtual double UniformRandomDouble(double a, double b) = 0;
    // From the smaller bound up to, not including, the larger one.
    virtual int UniformRandomIntRange(int a, int b) = 0;
    virtual void SetSeed(int seed) = 0;
};

} // namespace Marova
