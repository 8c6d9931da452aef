#pragma once
// Constant locations of a stratocumulus program. Its wrapper fills it on
// OpenGL renderers only.
#include "core/ConstantLocationArray.h"

namespace Welkara {

class Renderer;

class StratocumulusShaderConstantLocations : public ConstantLocationArray<21> {
public:
    enum Constant {
        kProjectionMatrix,
        kLightColor,
        kLightObjectDirAndConstTerm,
        kLightTexCoords,
        kViewSampleDimensions,
        kLightSampleDimensions,
        kVoxelDimensions,
        kLightWorldDirAndExtinction,
        kCameraTexCoords,
        kSkyLightColor,
        kOriginTexCoords,
        kFadeFlag,
        kFogColorAndDensity,
        kMultipleScatteringTerm,
        kNoiseOffset,
        kExtinctionCoefficient,
        kJitter,
        kUnitScale,
        kOutputScale,
        kRoundCenter,
        kClearance
    };
    // The names in the order of Constant.
    static const char* const kNames[kCount];

    void Init(Renderer* renderer, void* program);
};

} // namespace Welkara
