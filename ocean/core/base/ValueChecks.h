#pragma once
// What the public setters refuse: values no caller can mean (NaN, infinities,
// negative lengths and speeds), which would otherwise turn the sea into NaN
// or garbage while the call looks successful. Each check that fails logs
// "<operation> ignored: <what> must be <rule> (got <value>)." and returns
// false; the caller then keeps its previous value.
namespace Marova {

class Vector3;

// No wind blows as fast as sound (the sky's wind bound too), and no swell
// stands higher than the sea such a wind would raise, fully developed
// (0.21 U^2 / g, about 2.5 km).
constexpr double kFastestWind = 340.0;                                      // metres per second
constexpr double kHighestSwell = 0.21 * kFastestWind * kFastestWind / 9.81;  // metres

bool CheckFinite(const char* operation, const char* what, double value);
bool CheckFinite(const char* operation, const char* what, const Vector3& value);
// Finite and at least 0.
bool CheckNonNegative(const char* operation, const char* what, double value);
// From 0 to largest, both in the unit named (so a value in world units is
// converted first).
bool CheckWithin(const char* operation, const char* what, double value, double largest, const char* unit);

// The time when it is finite; otherwise logs "<operation> ignored the time:
// it must be a finite number (got <time>); the sea stays as it was." and
// gives the last time instead, so that one bad clock reading leaves no NaN in
// the simulation.
double FiniteTimeOr(const char* operation, double time, double lastTime);

} // namespace Marova
