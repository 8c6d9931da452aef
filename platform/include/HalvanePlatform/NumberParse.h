#pragma once
// Number parsing that ignores the process locale: "0.5" is one half everywhere.

namespace Platform {

// Like atof in the "C" locale: leading white space skipped, the longest valid
// prefix converted, 0 when there is none.
double ParseDouble(const char* text) noexcept;

// Like atoi: leading white space, optional sign and decimal digits, "1e3"
// gives 1, 0 when none. Out of range clamps to INT_MIN/INT_MAX, as the Windows
// run time's atoi does.
int ParseInt(const char* text) noexcept;

} // namespace Platform
