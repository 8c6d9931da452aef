#pragma once
// The wake decay laws' approximation of x^e: it works on the high word of the
// IEEE-754 double, where the exponent and leading mantissa bits act as a
// logarithm. The wakes' look depends on this approximation, not on an exact
// power.

namespace Marova {

double FastPower(double x, double exponent);

} // namespace Marova
