#include "SurfaceFog.h"

#include <Marova/Environment.h>

namespace Marova {

double FogDensity(double visibility) { return 3.912 / visibility; }

SurfaceFog ComputeSurfaceFog(const Environment& environment, bool aboveWater)
{
    SurfaceFog fog;
    fog.underwater = !aboveWater;
    fog.color = aboveWater ? environment.GetAboveWaterFogColor() : environment.GetBelowWaterFogColor();
    fog.density = FogDensity(aboveWater ? environment.GetAboveWaterVisibility() : environment.GetBelowWaterVisibility());
    fog.densityBelow = FogDensity(environment.IsBelowWaterAttenuationVisibilityOn()
                                      ? environment.GetBelowWaterAttenuationVisibility()
                                      : environment.GetBelowWaterVisibility());
    return fog;
}

} // namespace Marova
