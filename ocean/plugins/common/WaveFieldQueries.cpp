/*
 * Answers point samples and the spray scan from plain host arrays, keeping no state. The caller
 * must keep the arrays readable for the whole call, for instance by holding a buffer mapped.
 */
#include "WaveFieldQueries.h"

#include "shared/WindowedSinc.h"

#include <cstddef>

namespace Marova::Plugin {

float SampleField(const float* field, unsigned int nx, unsigned int ny, float u, float v, bool interpolate)
{
    // Written as a negated range test so that NaN coordinates also give 0 and never reach the
    // integer conversion.
    if (!field || !(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) return 0.0f;
    unsigned int x = static_cast<unsigned int>(nx * u);
    unsigned int y = static_cast<unsigned int>(ny * v);
    // u just below 1 may round up to nx.
    if (x >= nx) x = nx - 1;
    if (y >= ny) y = ny - 1;
    auto at = [field, nx](unsigned int column, unsigned int row) {
        return field[static_cast<std::size_t>(row) * nx + column];
    };
    if (!interpolate) return at(x, y);
    float value = 0.0f;
    // Rows come before columns here, and coordinates are in samples: u = 0.25 on 256 columns is
    // 64.
    SampleBandLimited<1>(field, static_cast<int>(ny), static_cast<int>(nx), double(v) * ny, double(u) * nx, 0, 1,
                         &value);
    return value;
}

void AppendSprayPoints(SprayPointVector& points, const WaveFieldCopies& copies, float sizeX, float sizeY,
                       float threshold, SprayScan scan)
{
    if (!copies.height || !copies.dx || !copies.dz || !copies.foam) return;
    const unsigned int nx = copies.nx, ny = copies.ny;
    auto visit = [&](unsigned int x, unsigned int y) {
        const std::size_t i = static_cast<std::size_t>(y) * nx + x;
        // The negated comparison also skips cells whose foam is NaN.
        if (!(copies.foam[i] > threshold)) return;
        // Column 64 of 256 in a patch 100 wide lies at 25, before its displacement is added.
        const float px = static_cast<float>(x) * sizeX / static_cast<float>(nx) + copies.dx[i];
        const float py = static_cast<float>(y) * sizeY / static_cast<float>(ny) + copies.dz[i];
        points.push_back(SprayPoint{px, py, copies.height[i]});
    };
    if (scan == SprayScan::RowByRow) {
        for (unsigned int y = 0; y < ny; ++y)
            for (unsigned int x = 0; x < nx; ++x) visit(x, y);
    } else {
        // Both scans append the same points; only their order in the list differs.
        for (unsigned int x = 0; x < nx; ++x)
            for (unsigned int y = 0; y < ny; ++y) visit(x, y);
    }
}

} // namespace Marova::Plugin
