/*
 * Pairs the numbers of the sky constants with their shader names, and looks up an OpenGL program's
 * locations only when the cached ones are stale.
 */
#include "SkyShaderConstantLocations.h"

#include <Welkara/Extension/Renderer.h>

namespace Welkara {

// Ties the last enum entry to the array size, so the enum cannot grow without the count; the order
// of the names is not checked.
static_assert(SkyShaderConstantLocations::kModelViewProj + 1 == SkyShaderConstantLocations::kCount, "one name per location");

const char* const SkyShaderConstantLocations::kNames[kCount] = {
    "wk_XHosekABC",
    "wk_XHosekDEF",
    "wk_XHosekGHI",
    "wk_YHosekABC",
    "wk_YHosekDEF",
    "wk_YHosekGHI",
    "wk_ZHosekABC",
    "wk_ZHosekDEF",
    "wk_ZHosekGHI",
    "wk_HosekRadiances",
    "wk_sunPos",
    "wk_sunPerez",
    "wk_zenithPerez",
    "wk_moonPos",
    "wk_moonPerez",
    "wk_zenithMoonPerez",
    "wk_xPerezABC",
    "wk_xPerezDE",
    "wk_yPerezABC",
    "wk_yPerezDE",
    "wk_YPerezABC",
    "wk_YPerezDE",
    "wk_luminanceScales",
    "wk_kAndLdmax",
    "wk_overcast",
    "wk_fog",
    "wk_outputScale",
    "wk_XYZtoRGB",
    "wk_modelView",
    "wk_modelViewProj",
};

void SkyShaderConstantLocations::Reset()
{
    ConstantLocationArray::Reset();
    // program_ keeps its value, so this flag alone makes Init look the same program up again.
    needsLookup_ = true;
}

void SkyShaderConstantLocations::Init(Renderer* renderer, void* program)
{
    if (!needsLookup_ && program_ == program) return;
    if (!renderer->IsOpenGL()) return;
    program_ = program;
    LookUp(renderer, program, kNames);
    needsLookup_ = false;
}

} // namespace Welkara
