/*
 * Gives the water model's effect variables their names and kinds by slot. The order must follow
 * WaterVariable: WATER_TIME is 7 and "time" is the eighth entry.
 */
#include "WaterEffectVariables.h"

namespace Marova {

const EffectVariableSpec kWaterVariables[WATER_VARIABLE_COUNT] = {
    {"displacementMap", VariableKind::Resource}, {"slopeFoamMap", VariableKind::Resource},
    {"textureSize", VariableKind::Vector},       {"noiseAmplitude", VariableKind::Scalar},
    {"invNoiseDistance", VariableKind::Scalar},  {"invDampingDistance", VariableKind::Scalar},
    {"textureLODBias", VariableKind::Scalar},    {"time", VariableKind::Scalar},
};

} // namespace Marova
