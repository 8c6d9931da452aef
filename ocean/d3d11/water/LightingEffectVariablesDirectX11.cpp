/*
 * Names the effect variables the lighting model looks up, with the kind of handle for each. An
 * entry's position is its slot, so the order must follow LightingVariable: LIGHT_FOAM_SCALE is 7
 * and "foamScale" stands at index 7. Insert or move a variable in both places together.
 */
#include "LightingEffectVariablesDirectX11.h"

namespace Marova {

const EffectVariableSpec kLightingVariables[LIGHT_VARIABLE_COUNT] = {
    {"L", VariableKind::Vector},
    {"lightColor", VariableKind::Vector},
    {"ambientColor", VariableKind::Vector},
    {"refractColor", VariableKind::Vector},
    {"cubeMap", VariableKind::Resource},
    {"shininess", VariableKind::Scalar},
    {"foamTex", VariableKind::Resource},
    {"foamScale", VariableKind::Scalar},
    {"noiseTex", VariableKind::Resource},
    {"hasEnvMap", VariableKind::Scalar},
    {"hasPlanarReflectionMap", VariableKind::Scalar},
    {"planarReflectionMap", VariableKind::Resource},
    {"planarReflectionDisplacementScale", VariableKind::Scalar},
    {"foamBlend", VariableKind::Scalar},
    {"washTex", VariableKind::Resource},
    {"breakerTex", VariableKind::Resource},
    {"hullWakeTexture", VariableKind::Resource},
};

} // namespace Marova
