/*
 * Approximates a power by scaling the distance of x's high word from that of 1.0 by the exponent.
 * The low word of the result is zero, so only about 20 mantissa bits carry information.
 */
#include "FastPower.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Marova {

namespace {
constexpr double kOneHighWord = 1072632447.0; // 0x3FEF127F: the high word of about 1.0
}

double FastPower(double x, double exponent)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const std::int32_t high = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
    // For x = 4 and exponent 0.5 the word 1074790400 becomes 1073711423, which reads back as about
    // 1.97.
    double k = std::trunc((static_cast<double>(high) - kOneHighWord) * exponent + kOneHighWord);
    // Out-of-range words (huge exponents) saturate instead of overflowing the conversion.
    if (!(k >= std::numeric_limits<std::int32_t>::min())) k = std::numeric_limits<std::int32_t>::min();
    if (k > std::numeric_limits<std::int32_t>::max()) k = std::numeric_limits<std::int32_t>::max();
    const std::uint32_t word = static_cast<std::uint32_t>(static_cast<std::int32_t>(k));
    const std::uint64_t resultBits = static_cast<std::uint64_t>(word) << 32;
    double result;
    std::memcpy(&result, &resultBits, sizeof result);
    return result;
}

} // namespace Marova
