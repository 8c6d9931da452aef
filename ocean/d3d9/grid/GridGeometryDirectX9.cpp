/*
 * Computes the vertices and indices of the ocean grids as plain arrays, without touching a device.
 * LayOutGridBands has to succeed first, because FillGridBand and GridBandIndices rely on the
 * counts it stores. One strip generator serves both the 16-bit bands and the 32-bit patch mesh, so
 * a change to its pattern alters both.
 */
#include "GridGeometryDirectX9.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {

// Repeating the first and last index of a row pair makes zero-area triangles that carry the strip
// over to the next pair. With 3 columns and 3 rows it gives 0 0 3 1 4 2 5 5, then 3 3 6 4 7 5 8 8.
template <class Index>
std::vector<Index> StripIndices(int columns, int rows)
{
    std::vector<Index> indices;
    indices.reserve(static_cast<std::size_t>(2 * columns + 2) * (rows - 1));
    for (int k = 0; k + 1 < rows; ++k) {
        const int base = k * columns;
        indices.push_back(static_cast<Index>(base));
        for (int c = 0; c < columns; ++c) {
            indices.push_back(static_cast<Index>(base + c));
            indices.push_back(static_cast<Index>(base + columns + c));
        }
        indices.push_back(static_cast<Index>((k + 2) * columns - 1));
    }
    return indices;
}

} // namespace

int GridBandsDX9::RowsOf(int band) const
{
    // Stepping by one row less than a band holds makes neighbours share an edge row. For R = 256
    // band 4 starts at row 248 and holds 8 rows.
    const int firstRow = band * (rowsPerBand - 1);
    return std::min(rowsPerBand, resolution - firstRow);
}

bool LayOutGridBands(int resolution, GridBandsDX9& bands)
{
    bands = GridBandsDX9();
    if (resolution < 2) return false;
    // R = 256 gives 32767 / 514 = 63 rows, 5 bands and 31868 indices. The limit also keeps rows x
    // R below 16384, so a vertex index fits 16 bits.
    const int rows = 32767 / (2 * resolution + 2);
    if (rows < 2) return false;
    bands.resolution = resolution;
    bands.rowsPerBand = rows;
    bands.bandCount = (resolution - 1 + rows - 2) / (rows - 1);
    bands.verticesPerBand = rows * resolution;
    bands.indexCount = (2 * resolution + 2) * (rows - 1);
    return true;
}

void FillGridBand(const GridBandsDX9& bands, int band, float* points)
{
    const int R = bands.resolution;
    const float span = static_cast<float>(R) - 1.0f;
    for (int k = 0; k < bands.rowsPerBand; ++k) {
        const int row = band * (bands.rowsPerBand - 1) + k;
        for (int c = 0; c < R; ++c) {
            *points++ = 2.0f * static_cast<float>(c) / span - 1.0f;
            *points++ = 2.0f * static_cast<float>(row) / span - 1.0f;
        }
    }
}

std::vector<std::uint16_t> GridBandIndices(const GridBandsDX9& bands)
{
    return StripIndices<std::uint16_t>(bands.resolution, bands.rowsPerBand);
}

std::vector<float> PatchMeshVertices(int resolution, double fftTileSizeY, double meshSize, double earthRadius,
                                     bool roundEarth)
{
    const int M = resolution;
    const double size = 4.0 * fftTileSizeY;
    const int inner = static_cast<int>(0.75 * M);
    const double cell = inner > 0 ? size / inner : 0.0;
    const double g = cell > 0.0 ? meshSize / (M * cell) : 0.0;
    const int half = M >> 1;
    const int h = inner >> 1;
    const int lo = half - h;
    const int hi = half + h;
    std::vector<float> vertices;
    vertices.reserve(static_cast<std::size_t>(M) * M * 4);
    for (int i = 0; i < M; ++i)
        for (int k = 0; k < M; ++k) {
            double x = (k - 0.5 * M) * cell;
            double y = (i - 0.5 * M) * cell;
            // Rows or columns by which the point lies outside the uniform square; zero or less
            // inside it. For M = 256 the square spans 32 to 224, so column 0 has d = 32 and t = 1,
            // the full stretch of 1 + g.
            const int d = std::max({i - hi, lo - i, lo - k, k - hi});
            if (d > 0) {
                const double t = 2.0 * d / (0.25 * M);
                const double f = g * std::pow(t, 6.0) + 1.0;
                x *= f;
                y *= f;
            }
            double z = 0.0;
            if (roundEarth) {
                const float planar = static_cast<float>(x) * static_cast<float>(x) + static_cast<float>(y) * static_cast<float>(y);
                z = std::sqrt(planar + earthRadius * earthRadius) - earthRadius;
            }
            vertices.push_back(static_cast<float>(x));
            vertices.push_back(static_cast<float>(y));
            vertices.push_back(static_cast<float>(-z));
            vertices.push_back(1.0f);
        }
    return vertices;
}

std::vector<std::uint32_t> PatchMeshIndices(int resolution) { return StripIndices<std::uint32_t>(resolution, resolution); }

} // namespace Marova
