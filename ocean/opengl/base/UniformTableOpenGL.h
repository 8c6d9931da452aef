#pragma once
// The uniform tables of the grid's programs (the grid's own, the lighting
// model's and the water model's): one slot per name in a fixed list, holding
// the uniform's location, or its byte offset in a uniform block, -1 when the
// program lacks it. Each table keeps its own names; all are looked up here.
#include "OpenGLHeaders.h"

#include <cstdint>
#include <functional>

namespace Marova {

struct GLCapabilities;

enum class UniformKind {
    kValue,   // in the parameter block whenever blocks are in use
    kSampler, // in the texture-handle block only with bindless textures
    kSkipped  // not looked up: stays -1
};

// How the kinds of the parameter lists' entries are looked up.
namespace ParameterKindGL {
constexpr UniformKind Texture = UniformKind::kSampler;
constexpr UniformKind Pair = UniformKind::kValue;
constexpr UniformKind Scalar = UniformKind::kValue;
} // namespace ParameterKindGL

// Fills slots[0, count) for names[0, count), asking kindOf how to look each
// up; all -1 for program 0.
void LookupUniformTable(GLuint program, const GLCapabilities& capabilities, const char* const* names, int count,
                        const std::function<UniformKind(int slot)>& kindOf, std::int32_t* slots);

} // namespace Marova
