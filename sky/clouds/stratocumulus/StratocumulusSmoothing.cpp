#include "StratocumulusSmoothing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <map>
#include <tuple>

namespace Welkara {

namespace {

struct Tap {
    int dx, dy, dz;
    double weight;
};

// The four filtered lookups of a voxel (its centre and the three points
// around it), each spread over the eight voxels around its point, as one
// stencil of voxel offsets and weights that add up to 1: the points lie at
// the same place in every voxel.
WkVector<Tap> Stencil(double lightStep)
{
    std::map<std::tuple<int, int, int>, double> weights;
    auto spread = [&weights](double x, double y, double z) {
        const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
        const double t[3] = {x - fx, y - fy, z - fz};
        for (int c = 0; c < 8; ++c) {
            const int cx = c & 1, cy = (c >> 1) & 1, cz = (c >> 2) & 1;
            const double w = (cx ? t[0] : 1.0 - t[0]) * (cy ? t[1] : 1.0 - t[1]) * (cz ? t[2] : 1.0 - t[2]);
            if (w > 0.0)
                weights[{static_cast<int>(fx) + cx, static_cast<int>(fy) + cy, static_cast<int>(fz) + cz}] += 0.25 * w;
        }
    };
    spread(0.0, 0.0, 0.0);
    for (const auto& o : kSmoothingOffsets) spread(o[0] * lightStep, o[1] * lightStep, o[2] * lightStep);
    WkVector<Tap> stencil;
    for (const auto& entry : weights)
        stencil.push_back({std::get<0>(entry.first), std::get<1>(entry.first), std::get<2>(entry.first), entry.second});
    return stencil;
}

int Clamp(int i, int count)
{
    return i < 0 ? 0 : (i >= count ? count - 1 : i);
}

} // namespace

WkVector<std::uint8_t> StratocumulusSmoothedCloud(const WkVector<std::uint8_t>& volume,
                                                  const WkVector<std::uint8_t>& clearance, int gridX, int gridZ,
                                                  int gridY, bool wrap, double lightStep)
{
    const std::size_t count = static_cast<std::size_t>(gridX) * gridZ * gridY;
    WkVector<std::uint8_t> smoothed(count, 0);
    if (count == 0 || volume.size() < count * 2 || clearance.size() < count) return smoothed;
    const WkVector<Tap> stencil = Stencil(lightStep);
    // A voxel with no cloud within the stencil's reach stays clear.
    int reach = 0;
    for (const Tap& tap : stencil)
        reach = std::max({reach, std::abs(tap.dx), std::abs(tap.dy), std::abs(tap.dz)});
    // The voxel each offset reaches along each axis, wrapped or held at the
    // border, looked up rather than worked out per tap.
    auto axis = [reach](int n, bool repeats) {
        WkVector<int> index(static_cast<std::size_t>(n) + 2 * reach);
        for (int i = -reach; i < n + reach; ++i)
            index[i + reach] = repeats ? ((i % n) + n) % n : Clamp(i, n);
        return index;
    };
    const WkVector<int> xs = axis(gridX, wrap), zs = axis(gridZ, wrap), ys = axis(gridY, false);
    std::size_t i = 0;
    for (int y = 0; y < gridY; ++y)
        for (int z = 0; z < gridZ; ++z)
            for (int x = 0; x < gridX; ++x, ++i) {
                if (clearance[i] > reach) continue;
                double sum = 0.0;
                for (const Tap& tap : stencil) {
                    const std::size_t v =
                        (static_cast<std::size_t>(ys[y + tap.dy + reach]) * gridZ + zs[z + tap.dz + reach]) *
                            static_cast<std::size_t>(gridX) +
                        xs[x + tap.dx + reach];
                    if (volume[2 * v] != 0) sum += tap.weight;
                }
                smoothed[i] = static_cast<std::uint8_t>(std::lround(std::fmin(sum, 1.0) * 255.0));
            }
    return smoothed;
}

} // namespace Welkara
