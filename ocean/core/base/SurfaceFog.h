#pragma once
// The fog the ocean's programs draw with, worked out here once for every
// graphics interface.
#include <Marova/Vector3.h>

namespace Marova {

class Environment;

// The exponential density that leaves 2% of the contrast (-ln 0.02 = 3.912)
// at the visibility distance.
double FogDensity(double visibility);

// The fog on the camera's side of the sea surface, and the density of the
// water's own fog below it (the environment's underwater visibility override
// when one is set).
struct SurfaceFog {
    Vector3 color;
    double density = 0.0;
    double densityBelow = 0.0;
    bool underwater = false;
};

SurfaceFog ComputeSurfaceFog(const Environment& environment, bool aboveWater);

} // namespace Marova
