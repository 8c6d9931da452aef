/*
 * Pairs each constant's name with its enumerator by position alone, then hands the table to the
 * inherited lookup.
 */
#include "StratusShaderConstants.h"

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

static_assert(StratusShaderConstants::kExtinctionFactor + 1 == StratusShaderConstants::kCount, "one name per location");

// The assert catches a changed count but not a swapped pair. A forgotten name would still compile
// and leave a null at the end of the table.
const char* const StratusShaderConstants::kNames[kCount] = {
    "wk_modelViewProj",
    "wk_modelView",
    "wk_modelPos",
    "wk_cameraPos",
    "wk_lightDirection",
    "wk_layerThicknessAndIsTop",
    "wk_groundColor",
    "wk_outputScale",
    "wk_cloudTint",
    "wk_displacementVectorAndContrast",
    "wk_fadeAndDisplacementFactor",
    "wk_upVectorAndThickness",
    "wk_sunColor",
    "wk_skyColor",
    "wk_invBasis",
    "wk_layerSizeAndUnitScale",
    "wk_fogColorAndDensity",
    "wk_extinctionFactor",
};

void StratusShaderConstants::Init(Renderer* renderer, void* program)
{
    if (renderer->IsOpenGL()) LookUp(renderer, program, kNames);
}

} // namespace Welkara
