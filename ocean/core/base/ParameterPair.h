#pragma once
// Two values a program takes together (near and far distances, a viewport's
// reciprocal size): a vec2 in the OpenGL programs, a float4 (first, second,
// 0, 1) in the Direct3D effects.

namespace Marova {

struct ParameterPair {
    double first = 0.0;
    double second = 0.0;
};

} // namespace Marova
