#pragma once
// Measures the significant wave height of the simulated sea against wind
// speed and prints it beside the published sea-state relations.
#include <Marova/Environment.h>

namespace OceanHeights {

// Prints, for each of the three spectra and for several tile sizes, Hs = 4
// sigma of the surface elevation over the whole FFT field at wind speeds of
// 3 to 25 m/s. The environment must be initialised (NO_RENDERER).
void PrintSeaStateTable(Marova::Environment* environment);

} // namespace OceanHeights
