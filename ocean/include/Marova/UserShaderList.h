#pragma once
// Shader objects of the host (OpenGL shader names) that the ocean's OpenGL
// renderer objects attach to each program they link.
#include <Marova/MarovaAllocator.h>

#include <cstdint>
#include <vector>

namespace Marova {

using UserShaderList = std::vector<std::uint32_t, MarovaAllocator<std::uint32_t>>;

} // namespace Marova
