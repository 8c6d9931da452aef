#pragma once
// Constant locations of the billboard program. Its wrapper fills it on OpenGL
// renderers only.
#include "ConstantLocationArray.h"

namespace Welkara {

class Renderer;

class BillboardShaderConstantLocations : public ConstantLocationArray<10> {
public:
    enum Constant {
        kModelView,
        kModelViewProj,
        kBillboard,
        kBasis,
        kFlipTCoordsAndFogDensity,
        kFogColor,
        kBillboardColor,
        kFade,
        kOutputScale,
        kNoSpin
    };
    // The names in the order of Constant.
    static const char* const kNames[kCount];

    virtual ~BillboardShaderConstantLocations() = default;

    void Init(Renderer* renderer, void* program);
};

} // namespace Welkara
