#pragma once
// The god rays' lattice of vertical light sheets for mesh dimension n, with
// c = (n - 1) / 2: a top layer of n x n vertices (a - c, 0, b - c, 0) at
// index a n + b, and below it the same positions with w = the effect depth
// (index n^2 + a n + b); the effect turns w into the sheet's depth. Indices
// (a triangle list): the sheets along each a, the sheets along each b, then
// the top surface; 12 n (n - 1) + 6 (n - 1)^2 of them.
#include <cstdint>
#include <vector>

namespace Marova {

struct GodRayLattice {
    std::vector<float> vertices;         // four floats a vertex
    std::vector<std::uint32_t> indices;
};

GodRayLattice MakeGodRayLattice(int meshDimension, float effectDepth);

} // namespace Marova
