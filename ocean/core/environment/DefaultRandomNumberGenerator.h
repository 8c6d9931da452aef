#pragma once
// The environment's default generator: the process-wide C run-time sequence
// of the platform layer (values 0..32767), so a fixed seed repeats the same
// wave field on every run and platform.
#include <Marova/MemObject.h>

#include "base/RandomNumberGenerator.h"

namespace Marova {

class DefaultRandomNumberGenerator : public RandomNumberGenerator, public MemObject {
public:
    double UniformRandomDouble(double a, double b) override;
    // Equal bounds give that value.
    int UniformRandomIntRange(int a, int b) override;
    void SetSeed(int seed) override;
};

} // namespace Marova
