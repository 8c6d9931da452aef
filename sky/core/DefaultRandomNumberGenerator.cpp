/*
 * Turns the raw values of a seeded sequence into uniform numbers, and reasons about that sequence
 * without drawing from it: JumpOver folds many steps into one, and CountBelow tells how many raw
 * values fall below a probability once divided by kDivisor.
 */
#include <Welkara/DefaultRandomNumberGenerator.h>

#include <cmath>

namespace Welkara {

void DefaultRandomNumberGenerator::Reset()
{
    seed_ = 0;
}

void DefaultRandomNumberGenerator::Seed(int seed)
{
    seed_ = seed;
}

double DefaultRandomNumberGenerator::UniformRandomDouble()
{
    return NextDouble();
}

float DefaultRandomNumberGenerator::UniformRandomFloat()
{
    return static_cast<float>(NextDouble());
}

int DefaultRandomNumberGenerator::UniformRandomIntRange(unsigned a, unsigned b)
{
    const unsigned lo = a > b ? b : a;
    const unsigned hi = a > b ? a : b;
    const int value = NextValue();
    // Both bounds are included, in either order: 5 and 3 give lo 3 and span 3, so a raw value of 7
    // yields 3 + 7 % 3 = 4.
    const int span = static_cast<int>(hi - lo + 1u);
    return static_cast<int>(lo + static_cast<unsigned>(value % span));
}

DefaultRandomNumberGenerator::Jump DefaultRandomNumberGenerator::JumpOver(std::uint64_t draws)
{
    // Square-and-multiply on the affine map; arithmetic modulo 2^32 keeps the
    // low 31 bits exact.
    Jump total;
    // These hold the step for 1, 2, 4, ... draws; total takes in those whose bit is set, so 5
    // draws use the first and the third.
    std::uint32_t multiplier = 1103515245u, increment = 12345u;
    for (; draws; draws >>= 1) {
        if (draws & 1u) {
            total.multiplier *= multiplier;
            total.increment = total.increment * multiplier + increment;
        }
        // Must come before the squaring: applying x * m + c twice gives x * m * m + c * (m + 1)
        // with the old m.
        increment *= multiplier + 1u;
        multiplier *= multiplier;
    }
    return total;
}

std::uint32_t DefaultRandomNumberGenerator::CountBelow(double p)
{
    constexpr std::uint32_t kValues = 0x80000000u;
    // Written as a negation so that NaN also returns 0.
    if (!(p > 0.0)) return 0;
    if (p > 1.0) return kValues;
    // The division rounds: settle the estimate against it.
    std::uint32_t count = static_cast<std::uint32_t>(std::ceil(p * kDivisor));
    while (count > 0 && (count - 1) / kDivisor >= p) --count;
    while (count < kValues && count / kDivisor < p) ++count;
    return count;
}

} // namespace Welkara
