#pragma once
// The fixed texture unit of every sampler the grid and patch programs
// declare. The programs get these units as soon as they link, and every class
// that binds one of these textures takes its unit from here. A sampler whose
// texture is absent thus still reads a unit of its own: left on unit 0, a 2-D
// sampler would share the unit with the environment cube map, and OpenGL
// refuses to draw with samplers of two types on one unit.
#include "opengl/base/OpenGLUtils.h"

namespace Marova {

enum GridSampler {
    kCubeMapSampler, kBreakerTexSampler, kDisplacementMapSampler, kSlopeFoamMapSampler, kWashTexSampler,
    kHeightMapSampler, kPlanarReflectionMapSampler, kNoiseTexSampler, kDisplacementTextureSampler,
    kLightFoamTexSampler, kBreakingWaveMapSampler, kDepthMapSampler, kHullWakeTextureSampler,
    kGridSamplerCount
};

// Only the cube map is a samplerCube; it alone uses unit 0.
inline constexpr SamplerUnit kGridSamplerUnits[kGridSamplerCount] = {
    {"marv_cubeMap", GL_TEXTURE0},
    {"marv_breakerTex", GL_TEXTURE1},
    {"marv_displacementMap", GL_TEXTURE2},
    {"marv_slopeFoamMap", GL_TEXTURE3},
    {"marv_washTex", GL_TEXTURE4},
    {"marv_heightMap", GL_TEXTURE5},
    {"marv_planarReflectionMap", GL_TEXTURE6},
    {"marv_noiseTex", GL_TEXTURE7},
    {"marv_displacementTexture", GL_TEXTURE8},
    {"marv_lightFoamTex", GL_TEXTURE9},
    {"marv_breakingWaveMap", GL_TEXTURE10},
    {"marv_depthMap", GL_TEXTURE11},
    {"marv_hullWakeTexture", GL_TEXTURE12},
};

constexpr GLenum GetGridSamplerUnit(GridSampler sampler) { return kGridSamplerUnits[sampler].unit; }
// The value the sampler uniform holds: the unit's index.
constexpr int GetGridSamplerUnitIndex(GridSampler sampler)
{
    return static_cast<int>(kGridSamplerUnits[sampler].unit - GL_TEXTURE0);
}

} // namespace Marova
