#pragma once
// Pi as the ocean counts angles: to nine digits, the value its conversions
// and messages state (a turn as 6.2831853, a quarter turn as 1.570796325).
// The library, its renderers and its FFT plug-ins share it; in single
// precision each value is the float nearest the true one. Arithmetic that
// must stay exact over many turns (a sine's argument reduction, a wave's
// phase wrapped over hours) and the height queries' sinc kernel take the C
// library's M_PI instead.
namespace Marova {

constexpr double kPi = 3.14159265;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kHalfPi = kPi / 2.0;
constexpr float kPiF = static_cast<float>(kPi);
constexpr float kTwoPiF = static_cast<float>(kTwoPi);
constexpr float kHalfPiF = static_cast<float>(kHalfPi);

} // namespace Marova
