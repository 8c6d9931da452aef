/*
 * Looks up the billboard constants' locations in a loaded program, so later writes can go by index
 * instead of by name.
 */
#include "BillboardShaderConstantLocations.h"

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

// Ties the last enumerator to the array size only: a name left out of the list below would still
// compile and leave a null entry.
static_assert(BillboardShaderConstantLocations::kNoSpin + 1 == BillboardShaderConstantLocations::kCount, "one name per location");

const char* const BillboardShaderConstantLocations::kNames[kCount] = {
    "wk_modelView",
    "wk_modelViewProj",
    "wk_billboard",
    "wk_basis",
    "wk_flipTCoordsAndFogDensity",
    "wk_fogColor",
    "wk_billboardColor",
    "wk_fade",
    "wk_outputScale",
    "wk_noSpin",
};

void BillboardShaderConstantLocations::Init(Renderer* renderer, void* program)
{
    Reset();
    LookUp(renderer, program, kNames);
}

} // namespace Welkara
