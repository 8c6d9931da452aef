/*
 * Builds the god rays' geometry on the CPU in one stateless function: first the two vertex layers,
 * then indices that join them into sheets and close the top.
 */
#include "GodRayLatticeDirectX11.h"

namespace Marova {

GodRayLattice MakeGodRayLattice(int n, float effectDepth)
{
    GodRayLattice lattice;
    // Dimension 0 or less gives an empty lattice; 1 gives two vertices and no indices.
    if (n < 1) return lattice;
    const std::uint32_t layer = static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(n);
    const float c = (n - 1) * 0.5f;
    // Eight floats per grid point, four in each layer: n = 3 makes 72 floats, or 18 vertices.
    lattice.vertices.reserve(static_cast<std::size_t>(layer) * 8);
    for (int bottom = 0; bottom < 2; ++bottom)
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                lattice.vertices.push_back(a - c);
                lattice.vertices.push_back(0.0f);
                lattice.vertices.push_back(b - c);
                lattice.vertices.push_back(bottom ? effectDepth : 0.0f);
            }

    // For n = 3, top(1, 2) is 5 and low(1, 2) is 9 + 5 = 14.
    auto top = [n](int a, int b) { return static_cast<std::uint32_t>(a * n + b); };
    auto low = [n, layer](int a, int b) { return layer + static_cast<std::uint32_t>(a * n + b); };
    std::vector<std::uint32_t>& out = lattice.indices;
    // The exact total: n = 3 gives 72 + 24 = 96.
    out.reserve(static_cast<std::size_t>(12) * n * (n - 1) + static_cast<std::size_t>(6) * (n - 1) * (n - 1));
    for (int a = 0; a < n; ++a)
        for (int b = 0; b + 1 < n; ++b)
            out.insert(out.end(), {top(a, b), low(a, b), top(a, b + 1), low(a, b), low(a, b + 1), top(a, b + 1)});
    for (int b = 0; b < n; ++b)
        for (int a = 0; a + 1 < n; ++a)
            out.insert(out.end(), {top(a, b), top(a + 1, b), low(a + 1, b), top(a, b), low(a + 1, b), low(a, b)});
    for (int b = 0; b + 1 < n; ++b)
        for (int a = 0; a + 1 < n; ++a)
            out.insert(out.end(),
                       {top(a, b), top(a, b + 1), top(a + 1, b), top(a, b + 1), top(a + 1, b + 1), top(a + 1, b)});
    return lattice;
}

} // namespace Marova
