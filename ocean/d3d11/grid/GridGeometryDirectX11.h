#pragma once
// The vertices and index strips of the Direct3D 11 grid's two meshes.
#include <cstdint>
#include <vector>

namespace Marova {

// R x R screen-space vertices of two floats; vertex j R + k is
// (j / (R - 1) 2 - 1, k / (R - 1) 2 - 1).
std::vector<float> MakeScreenGridVertices(int resolution);

struct PatchMeshShape {
    int resolution = 0;         // M
    double tileLength = 0.0;    // the FFT tile along y, world units
    double meshSize = 0.0;      // world units
    bool roundEarth = false;
    double earthRadius = 0.0;   // world units
};

// M x M vertices of four floats (x, y, -z, 1): a uniform inner square of
// about 0.75 M vertices spaced 4 tiles / (0.75 M) apart, and a skirt that
// stretches outwards with the sixth power of the distance from it to reach
// the mesh size. On a round earth z drops the vertex below the tangent plane
// onto the sphere.
std::vector<float> MakePatchMeshVertices(const PatchMeshShape& shape);

// Both meshes are n x n vertex lattices stored row after row and drawn as one
// triangle strip: for each row r below the last, the index r n, the pairs
// (r n + c, (r + 1) n + c) across the row, and (r + 1) n + n - 1; the
// repeated first and last index join the rows with degenerate triangles.
// 2 (n + 1)(n - 1) indices; none below n = 2.
std::vector<std::uint32_t> MakeLatticeStripIndices(int n);

} // namespace Marova
