#pragma once
// Constant locations of the cirrus program; stays at -1 on renderers that are
// not OpenGL.
#include "core/ConstantLocationArray.h"

namespace Welkara {

class Renderer;

class CirrusShaderConstantLocations : public ConstantLocationArray<6> {
public:
    enum Constant {
        kModelView,
        kModelViewProj,
        kFogColorAndDensity,
        kLightingColor,
        kOutputScale,
        kTextureOffset
    };
    // The names in the order of Constant.
    static const char* const kNames[kCount];

    virtual ~CirrusShaderConstantLocations() = default;

    void Init(Renderer* renderer, void* program);
};

} // namespace Welkara
