#pragma once
// The variables of the grid and patch effects that the lighting model
// writes; an effect may leave out the wash and breaker textures.
#include "d3d11/base/EffectHandlesDirectX11.h"

namespace Marova {

enum LightingVariable {
    LIGHT_L, LIGHT_COLOR, LIGHT_AMBIENT_COLOR, LIGHT_REFRACT_COLOR, LIGHT_CUBE_MAP, LIGHT_SHININESS, LIGHT_FOAM_TEX,
    LIGHT_FOAM_SCALE, LIGHT_NOISE_TEX, LIGHT_HAS_ENV_MAP, LIGHT_HAS_PLANAR_REFLECTION_MAP,
    LIGHT_PLANAR_REFLECTION_MAP, LIGHT_PLANAR_REFLECTION_DISPLACEMENT_SCALE, LIGHT_FOAM_BLEND, LIGHT_WASH_TEX,
    LIGHT_BREAKER_TEX, LIGHT_HULL_WAKE_TEXTURE, LIGHT_VARIABLE_COUNT
};

extern const EffectVariableSpec kLightingVariables[LIGHT_VARIABLE_COUNT];

} // namespace Marova
