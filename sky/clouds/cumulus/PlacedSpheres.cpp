#include "PlacedSpheres.h"

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

// The grid keeps about as many cells as spheres, within these bounds (4 MB
// of cells at most), and no more than kMostAlongSide along a side, so that
// a deck of no width makes no more cells than a square one.
constexpr double kFewestCells = 256.0;
constexpr double kMostCells = 1048576.0;
constexpr double kMostAlongSide = 4096.0;
// No cell narrower than this share of the box's coordinates: the rounding
// of a coordinate then moves it by far less than a cell, and one cell more
// on each side of a candidate's reach finds every sphere within it.
constexpr double kFinestCell = 1e-6;

} // namespace

void PlacedSpheres::Reset(double boxMinX, double boxMinZ, double boxMaxX, double boxMaxZ)
{
    minX = boxMinX;
    minZ = boxMinZ;
    maxX = boxMaxX;
    maxZ = boxMaxZ;
    spheres.clear();
    widest = 0.0;
    Rebuild();
}

bool PlacedSpheres::InGrid(const Sphere& s) const
{
    // Written so that NaN fails each test.
    return s.x >= minX && s.x <= maxX && s.z >= minZ && s.z <= maxZ && std::isfinite(s.radius);
}

int PlacedSpheres::Cell(double offset, int cells) const
{
    const double cell = std::floor(offset * inverseCell);
    // Written so that NaN takes the first cell.
    if (!(cell > 0.0)) return 0;
    return cell >= cells - 1 ? cells - 1 : static_cast<int>(cell);
}

void PlacedSpheres::Rebuild()
{
    const double length = maxX - minX, width = maxZ - minZ;
    const double wanted = std::clamp(static_cast<double>(spheres.size()), kFewestCells, kMostCells);
    const double scale = std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minZ), std::fabs(maxZ)});
    cellSize = std::max({widest, kFinestCell * scale, std::sqrt(length * width / wanted),
                         std::max(length, width) / kMostAlongSide});
    // A box of no size, or of sizes that are no numbers, is one cell.
    const bool sized = cellSize > 0.0 && std::isfinite(cellSize) && length >= 0.0 && width >= 0.0;
    inverseCell = sized ? 1.0 / cellSize : 0.0;
    columns = sized ? static_cast<int>(length * inverseCell) + 1 : 1;
    rows = sized ? static_cast<int>(width * inverseCell) + 1 : 1;
    sizedFor = spheres.size();
    head.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), -1);
    next.assign(spheres.size(), -1);
    loose.clear();
    for (std::size_t i = 0; i < spheres.size(); ++i) File(static_cast<std::int32_t>(i));
}

void PlacedSpheres::File(std::int32_t index)
{
    const Sphere& s = spheres[static_cast<std::size_t>(index)];
    if (!InGrid(s)) {
        loose.push_back(index);
        return;
    }
    const std::size_t cell = static_cast<std::size_t>(Cell(s.x - minX, columns)) +
                             static_cast<std::size_t>(Cell(s.z - minZ, rows)) * static_cast<std::size_t>(columns);
    next[static_cast<std::size_t>(index)] = head[cell];
    head[cell] = index;
}

void PlacedSpheres::Add(const Sphere& sphere)
{
    spheres.push_back(sphere);
    next.push_back(-1);
    if (InGrid(sphere)) widest = std::max(widest, std::fabs(sphere.radius));
    // Cells narrower than a sphere, or crowded twice as much as they were
    // sized for, are made anew: a few times over a whole seeding.
    const double count = static_cast<double>(spheres.size()), sized = static_cast<double>(sizedFor);
    const bool crowded = sized < kMostCells && count >= 2.0 * std::max(sized, kFewestCells);
    if (widest > cellSize || crowded) Rebuild();
    else File(static_cast<std::int32_t>(spheres.size() - 1));
}

bool PlacedSpheres::Meets(double x, double y, double z, double radius) const
{
    for (std::int32_t i : loose)
        if (MeetsOne(spheres[static_cast<std::size_t>(i)], x, y, z, radius)) return true;
    // |radius + radius_i| is within |radius| + widest, in floating point too.
    const double reach = std::fabs(radius) + widest;
    if (!(std::isfinite(x) && std::isfinite(z) && std::isfinite(reach)))
        return std::any_of(spheres.begin(), spheres.end(),
                           [&](const Sphere& s) { return MeetsOne(s, x, y, z, radius); });
    const int c0 = std::max(0, Cell(x - reach - minX, columns) - 1);
    const int c1 = std::min(columns - 1, Cell(x + reach - minX, columns) + 1);
    const int r0 = std::max(0, Cell(z - reach - minZ, rows) - 1);
    const int r1 = std::min(rows - 1, Cell(z + reach - minZ, rows) + 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            for (std::int32_t i = head[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * columns]; i >= 0;
                 i = next[static_cast<std::size_t>(i)])
                if (MeetsOne(spheres[static_cast<std::size_t>(i)], x, y, z, radius)) return true;
    return false;
}

} // namespace Welkara
