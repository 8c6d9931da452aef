#pragma once
// Constant locations of the stratiform deck program; left as they are on
// renderers that are not OpenGL.
#include "core/ConstantLocationArray.h"

namespace Welkara {

class Renderer;

class StratusShaderConstants : public ConstantLocationArray<18> {
public:
    enum Constant {
        kModelViewProj,
        kModelView,
        kModelPos,
        kCameraPos,
        kLightDirection,
        kLayerThicknessAndIsTop,
        kGroundColor,
        kOutputScale,
        kCloudTint,
        kDisplacementVectorAndContrast,
        kFadeAndDisplacementFactor,
        kUpVectorAndThickness,
        kSunColor,
        kSkyColor,
        kInvBasis,
        kLayerSizeAndUnitScale,
        kFogColorAndDensity,
        kExtinctionFactor
    };
    // The names in the order of Constant.
    static const char* const kNames[kCount];

    virtual ~StratusShaderConstants() = default;

    // Not reset first: on a renderer that is not OpenGL nothing changes.
    void Init(Renderer* renderer, void* program);
};

} // namespace Welkara
