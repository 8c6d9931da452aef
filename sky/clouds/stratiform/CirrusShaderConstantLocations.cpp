/*
 * Pairs each program constant with its name by position and looks the locations up on OpenGL
 * renderers.
 */
#include "CirrusShaderConstantLocations.h"

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

static_assert(CirrusShaderConstantLocations::kTextureOffset + 1 == CirrusShaderConstantLocations::kCount, "one name per location");

const char* const CirrusShaderConstantLocations::kNames[kCount] = {
    "wk_modelView",
    "wk_modelViewProj",
    "wk_fogColorAndDensity",
    "wk_lightingColor",
    "wk_outputScale",
    "wk_textureOffset",
};

void CirrusShaderConstantLocations::Init(Renderer* renderer, void* program)
{
    // Clearing first means a repeated Init keeps no location from an earlier program.
    Reset();
    if (renderer->IsOpenGL()) LookUp(renderer, program, kNames);
}

} // namespace Welkara
