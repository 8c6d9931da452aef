#pragma once
// Constant locations of the lens-flare program. Its wrapper fills it on
// OpenGL renderers only.
#include "core/ConstantLocationArray.h"

namespace Welkara {

class Renderer;

class FlareShaderConstantLocations : public ConstantLocationArray<4> {
public:
    enum Constant {
        kModelView,
        kModelViewProj,
        kLightingColor,
        kOutputScale
    };
    // The names in the order of Constant.
    static const char* const kNames[kCount];

    void Init(Renderer* renderer, void* program);
};

} // namespace Welkara
