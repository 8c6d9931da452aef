/*
 * Computes vertex positions for a screen-space grid and a world-space patch, and the strip indices
 * that suit any square lattice stored row by row. Sizes too small to form a triangle give an empty
 * vector.
 */
#include "GridGeometryDirectX11.h"

#include <algorithm>
#include <cmath>

namespace Marova {

std::vector<float> MakeScreenGridVertices(int resolution)
{
    const int r = resolution;
    std::vector<float> vertices;
    if (r < 2) return vertices;
    vertices.reserve(static_cast<std::size_t>(r) * r * 2);
    for (int j = 0; j < r; ++j)
        for (int k = 0; k < r; ++k) {
            // With r = 3 the steps 0, 1, 2 give -1, 0, 1; r = 1 would divide by zero, hence the
            // guard above.
            vertices.push_back(static_cast<float>(static_cast<double>(j) / (r - 1) * 2.0 - 1.0));
            vertices.push_back(static_cast<float>(static_cast<double>(k) / (r - 1) * 2.0 - 1.0));
        }
    return vertices;
}

std::vector<float> MakePatchMeshVertices(const PatchMeshShape& shape)
{
    const int m = shape.resolution;
    std::vector<float> vertices;
    const int n = static_cast<int>(0.75 * m);
    if (m < 2 || n < 1) return vertices;
    vertices.reserve(static_cast<std::size_t>(m) * m * 4);
    // For m = 128, n is 96, so the inner square runs from index 16 to 112 and spans 96 spacings,
    // or four tiles.
    const double spacing = 4.0 * shape.tileLength / n;
    const int half = n / 2;
    const int lo = m / 2 - half;
    const int hi = m / 2 + half;
    const double stretch = shape.meshSize / (m * spacing);
    const double r = shape.earthRadius;
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < m; ++k) {
            double x = (k - m * 0.5) * spacing;
            double y = (i - m * 0.5) * spacing;
            if (i < lo || i > hi || k < lo || k > hi) {
                const int outside = std::max({i - hi, lo - i, lo - k, k - hi});
                // For m = 128 the first ring outside scales by almost exactly 1, so the skirt
                // joins smoothly; at index 0, 16 steps out, the power is 1 and s is stretch + 1.
                const double s = std::pow(2.0 * outside / (m * 0.25), 6.0) * stretch + 1.0;
                x *= s;
                y *= s;
            }
            // For x = 3, y = 4 and r = 12 this is 13 - 12 = 1, stored as -1.
            const double z = shape.roundEarth ? std::sqrt(x * x + y * y + r * r) - r : 0.0;
            vertices.push_back(static_cast<float>(x));
            vertices.push_back(static_cast<float>(y));
            vertices.push_back(static_cast<float>(-z));
            vertices.push_back(1.0f);
        }
    return vertices;
}

std::vector<std::uint32_t> MakeLatticeStripIndices(int n)
{
    std::vector<std::uint32_t> indices;
    if (n < 2) return indices;
    indices.reserve(static_cast<std::size_t>(n - 1) * (n + 1) * 2);
    for (int r = 0; r < n - 1; ++r) {
        const std::uint32_t b = static_cast<std::uint32_t>(r * n);
        indices.push_back(b);
        for (int c = 0; c < n; ++c) {
            indices.push_back(b + c);
            indices.push_back(b + c + n);
        }
        // For n = 3 the first row gives 0, 0, 3, 1, 4, 2, 5, 5. Each row has an even 2n + 2
        // indices, which keeps the winding the same from row to row.
        indices.push_back(b + n + n - 1);
    }
    return indices;
}

} // namespace Marova
