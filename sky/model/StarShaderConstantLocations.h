#pragma once
// Constant locations of the star program. Its wrapper fills it on renderer
// type 5 only: the star draw sets constants by name on every other type.
#include "core/ConstantLocationArray.h"

namespace Welkara {

class Renderer;

class StarShaderConstantLocations : public ConstantLocationArray<8> {
public:
    enum Constant {
        kInvBasis,
        kModelView,
        kModelViewProj,
        kEquatorialToHorizon,
        kFog,
        kFogDistance,
        kUp,
        kOutputScale
    };
    // The names in the order of Constant.
    static const char* const kNames[kCount];

    virtual ~StarShaderConstantLocations() = default;

    void Init(Renderer* renderer, void* program);
};

} // namespace Welkara
