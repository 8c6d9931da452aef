/*
 * Fills a table of shader constant locations for one program, looking each up by its name; a
 * constant and its name share the same index.
 */
#include "StratocumulusShaderConstantLocations.h"

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

// Enumerators count from 0, so kClearance is 20 and the count 21. A constant added after it fails
// here until both this check and the base's size follow.
static_assert(StratocumulusShaderConstantLocations::kClearance + 1 == StratocumulusShaderConstantLocations::kCount, "one name per location");

const char* const StratocumulusShaderConstantLocations::kNames[kCount] = {
    "wk_projectionMatrix",
    "wk_lightColor",
    "wk_lightObjectDirAndConstTerm",
    "wk_lightTexCoords",
    "wk_viewSampleDimensions",
    "wk_lightSampleDimensions",
    "wk_voxelDimensions",
    "wk_lightWorldDirAndExtinction",
    "wk_cameraTexCoords",
    "wk_skyLightColor",
    "wk_originTexCoords",
    "wk_fadeFlag",
    "wk_fogColorAndDensity",
    "wk_multipleScatteringTerm",
    "wk_noiseOffset",
    "wk_extinctionCoefficient",
    "wk_jitter",
    "wk_unitScale",
    "wk_outputScale",
    "wk_roundCenter",
    "wk_clearance",
};

void StratocumulusShaderConstantLocations::Init(Renderer* renderer, void* program)
{
    Reset();
    LookUp(renderer, program, kNames);
}

} // namespace Welkara
