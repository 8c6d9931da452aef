/*
 * Looks up where the star program keeps its constants, using a name table in the order of the
 * enum.
 */
#include "StarShaderConstantLocations.h"

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

static_assert(StarShaderConstantLocations::kOutputScale + 1 == StarShaderConstantLocations::kCount, "one name per location");

// The enum value is the index, so reorder both together.
const char* const StarShaderConstantLocations::kNames[kCount] = {
    "wk_invBasis",
    "wk_modelView",
    "wk_modelViewProj",
    "wk_equatorialToHorizon",
    "wk_fog",
    "wk_fogDistance",
    "wk_up",
    "wk_outputScale",
};

void StarShaderConstantLocations::Init(Renderer* renderer, void* program)
{
    Reset();
    LookUp(renderer, program, kNames);
}

} // namespace Welkara
