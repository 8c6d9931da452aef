#pragma once
// The read-back queries of the GPU plug-ins, answered from host copies of a
// step's fields (each nx * ny floats, sample (x, y) at y * nx + x).
#include <Marova/SprayPoint.h>

namespace Marova::Plugin {

// A step's host copies; a null field is one the module does not keep.
struct WaveFieldCopies {
    const float* height = nullptr;
    const float* dx = nullptr;
    const float* dz = nullptr;
    const float* foam = nullptr;
    unsigned int nx = 0;
    unsigned int ny = 0;
};

// The field at texture coordinates (u, v): the sample of the cell holding
// them, or with interpolate the band-limited value there (the waves the
// samples hold, as the library's own query gives it). The field tiles. 0
// outside [0, 1).
float SampleField(const float* field, unsigned int nx, unsigned int ny, float u, float v, bool interpolate);

// The order in which the crest scan visits the cells.
enum class SprayScan { RowByRow, ColumnByColumn };

// Appends a point for each cell whose foam is strictly above the threshold:
// the cell's place in the patch (sizeX by sizeY world units) plus its
// horizontal displacement, and its height, in single precision. Needs all
// four fields.
void AppendSprayPoints(SprayPointVector& points, const WaveFieldCopies& copies, float sizeX, float sizeY,
                       float threshold, SprayScan scan);

} // namespace Marova::Plugin
