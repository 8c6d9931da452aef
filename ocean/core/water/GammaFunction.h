#pragma once
// Gamma and log-gamma for the directional spreading of the wave spectra.

namespace Marova {

// 0 for x <= 0; saturates at the largest float (3.4028234663852886e38) above
// 171.624, where the double result would overflow.
double Gamma(double x);

// ln|Gamma(x)|; 0 for x <= 0.
double LnGamma(double x);

} // namespace Marova
