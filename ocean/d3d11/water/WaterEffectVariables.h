#pragma once
// The variables of the grid and patch effects that the water model writes.
#include "d3d11/base/EffectHandlesDirectX11.h"

namespace Marova {

enum WaterVariable {
    WATER_DISPLACEMENT_MAP, WATER_SLOPE_FOAM_MAP, WATER_TEXTURE_SIZE, WATER_NOISE_AMPLITUDE,
    WATER_INV_NOISE_DISTANCE, WATER_INV_DAMPING_DISTANCE, WATER_TEXTURE_LOD_BIAS, WATER_TIME, WATER_VARIABLE_COUNT
};

extern const EffectVariableSpec kWaterVariables[WATER_VARIABLE_COUNT];

} // namespace Marova
