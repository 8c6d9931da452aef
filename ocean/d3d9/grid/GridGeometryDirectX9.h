#pragma once
// The geometry of the Direct3D 9 projected grid, as plain arrays: the
// screen-space grid of R x R points cut into bands whose strips fit 16-bit
// indices, and the camera-centred patch mesh of M x M points that stretches
// out to the mesh size with a sixth-power falloff.
#include <cstdint>
#include <vector>

namespace Marova {

struct GridBandsDX9 {
    int resolution = 0;       // R
    int rowsPerBand = 0;      // n = 32767 / (2R + 2)
    int bandCount = 0;        // ceil((R - 1) / (n - 1)); bands share their edge rows
    int verticesPerBand = 0;  // n R
    int indexCount = 0;       // (2R + 2)(n - 1): one index buffer serves every band

    // Rows of the grid band b holds: n, but the last band only those up to row R - 1.
    int RowsOf(int band) const;
    // Strip primitives drawing the first rows of a band.
    int PrimitivesFor(int rows) const { return (2 * resolution + 2) * (rows - 1) - 2; }
};

// False for resolutions whose bands would hold fewer than two rows (R > 8190)
// or fewer than two points a side.
bool LayOutGridBands(int resolution, GridBandsDX9& bands);
// n R float2 points of band b: (2c / (R - 1) - 1, 2r / (R - 1) - 1) for grid
// row r = b(n - 1) + k; rows past R - 1 lie beyond 1.
void FillGridBand(const GridBandsDX9& bands, int band, float* points);
// Per row pair k: kR, then (kR + c, (k + 1)R + c) for every column, then
// (k + 2)R - 1: strips joined by degenerate triangles.
std::vector<std::uint16_t> GridBandIndices(const GridBandsDX9& bands);

// M x M points of (x, y, -z, 1): a square of inner = int(0.75 M) uniform
// cells of 4 x tile / inner, stretched outside it by 1 + g t^6 to reach the
// mesh size at the border; z drops the points onto a sphere of the earth's
// radius on round worlds (0 elsewhere).
std::vector<float> PatchMeshVertices(int resolution, double fftTileSizeY, double meshSize, double earthRadius,
                                     bool roundEarth);
// 2 (M - 1)(M + 1) indices with the grid's strip pattern.
std::vector<std::uint32_t> PatchMeshIndices(int resolution);

} // namespace Marova
