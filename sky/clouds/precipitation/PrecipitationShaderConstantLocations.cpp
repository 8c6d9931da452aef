/*
 * Pairs the constants of a precipitation program with their shader names and looks up their
 * locations once per Init.
 */
#include "PrecipitationShaderConstantLocations.h"

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

// Inserting a constant before kLightingColor stops the build until the base class's array size
// matches.
static_assert(PrecipitationShaderConstantLocations::kLightingColor + 1 == PrecipitationShaderConstantLocations::kCount, "one name per location");

const char* const PrecipitationShaderConstantLocations::kNames[kCount] = {
    "wk_proj",
    "wk_cameraModelView",
    "wk_rotateTranslate",
    "wk_scale",
    "wk_outputScale",
    "wk_modelViewProj",
    "wk_lightingColor",
};

void PrecipitationShaderConstantLocations::Init(Renderer* renderer, void* program)
{
    // Clears locations left from an earlier program.
    Reset();
    program_ = program;
    if (!renderer->IsOpenGL()) return;
    LookUp(renderer, program, kNames);
}

} // namespace Welkara
