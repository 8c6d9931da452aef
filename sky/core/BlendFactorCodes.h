#pragma once
// The back-end's blend-factor codes, which the library passes through to
// EnableBlending. The OpenGL back-ends map them in OpenGL's own order.

namespace Welkara {

enum BlendFactorCode : int {
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendSourceColor = 2,
    kBlendOneMinusSourceColor = 3,
    kBlendSourceAlpha = 4,
    kBlendOneMinusSourceAlpha = 5,
    kBlendDestinationAlpha = 6,
    kBlendOneMinusDestinationAlpha = 7,
    kBlendDestinationColor = 8,
    kBlendOneMinusDestinationColor = 9,
};

} // namespace Welkara
