#pragma once
// The largest wave height a wind speed and the swells raise: the wave height
// of the wind's Beaufort force, or the highest swell's.
#include <Marova/Environment.h>

namespace Marova {

float MaximumWaveHeight(double windSpeed, const Environment::SwellList& swells);

} // namespace Marova
