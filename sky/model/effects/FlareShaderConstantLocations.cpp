/*
 * Looks up the lens-flare program's constants by name in the order of the Constant enum, so one
 * enum value indexes both the name and its location.
 */
#include "FlareShaderConstantLocations.h"

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

static_assert(FlareShaderConstantLocations::kOutputScale + 1 == FlareShaderConstantLocations::kCount, "one name per location");

const char* const FlareShaderConstantLocations::kNames[kCount] = {
    "wk_modelView",
    "wk_modelViewProj",
    "wk_lightingColor",
    "wk_outputScale",
};

void FlareShaderConstantLocations::Init(Renderer* renderer, void* program)
{
    Reset();
    LookUp(renderer, program, kNames);
}

} // namespace Welkara
