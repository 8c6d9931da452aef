/*
 * Expands the shared parameter list into names and kinds; the enum expands the same list, so slots
 * and entries agree.
 */
#include "WaterEffectVariablesDirectX11.h"

#include "d3d11/base/EffectWriterDirectX11.h"

namespace Marova {

const EffectVariableSpec kWaterVariables[kWaterVariableCount] = {
#define MAROVA_WATER_PARAMETER(Id, Name, Kind) {Name, ParameterKindDX11::Kind},
#include "water/WaterParameterList.inc"
};

} // namespace Marova
