#pragma once
// The variables of the grid and patch effects that the water model writes.
#include "d3d11/base/EffectHandlesDirectX11.h"

namespace Marova {

// The water model's values every renderer's grid programs take
// (water/WaterParameterList.inc).
enum WaterVariable {
#define MAROVA_WATER_PARAMETER(Id, Name, Kind) kWater##Id,
#include "water/WaterParameterList.inc"
    kWaterVariableCount
};

extern const EffectVariableSpec kWaterVariables[kWaterVariableCount];

} // namespace Marova
