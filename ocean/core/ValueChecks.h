#pragma once
// What the public setters refuse: values no caller can mean (NaN, infinities,
// negative lengths and speeds), which would otherwise turn the sea into NaN
// or garbage while the call looks successful. Each check that fails logs
// "<operation> ignored: <what> must be <rule> (got <value>)." and returns
// false; the caller then keeps its previous value.
namespace Marova {

class Vector3;

bool CheckFinite(const char* operation, const char* what, double value);
bool CheckFinite(const char* operation, const char* what, const Vector3& value);
// Finite and at least 0.
bool CheckNonNegative(const char* operation, const char* what, double value);

} // namespace Marova
