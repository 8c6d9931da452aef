/*
 * Builds pyramids of the lowest and highest ground over a height map and answers box queries from
 * them. Until Build has been given heights, the queries return their cautious answers, minus
 * infinity for the lowest and HUGE_VAL for the highest. A query turns its box into sample indices,
 * LevelFor picks a level where these span few blocks, and ForBlocks visits them, so a large box
 * costs no more than a small one. Blocks may reach past the box, which can only make the lowest
 * lower and the highest higher.
 */
#include "LandHeights.h"

#include <Marova/Vector4.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Marova {

namespace {

// Blocks of a level a query may span along each side: fewer pick a coarser
// level, whose blocks reach further past the box.
constexpr int kBlocksPerQuery = 3;

} // namespace

void LandHeights::Build(const float* heights, int width, int height, const Matrix4& worldToMap)
{
    levels_.clear();
    width_ = width;
    height_ = height;
    worldToMap_ = worldToMap;
    if (!heights || width < 1 || height < 1) return;
    auto ground = [&](int column, int row) { return heights[static_cast<std::size_t>(row) * width + column]; };
    // Each level from the one below it (the first from the heights).
    int belowWidth = width, belowHeight = height;
    // A map of 5 x 3 samples gives levels of 3 x 2, 2 x 1 and 1 x 1. The test for no levels gives
    // even a single sample one.
    while (levels_.empty() || belowWidth > 1 || belowHeight > 1) {
        Level level;
        level.width = (belowWidth + 1) / 2;
        level.height = (belowHeight + 1) / 2;
        level.minima.resize(static_cast<std::size_t>(level.width) * level.height);
        level.maxima.resize(level.minima.size());
        // Points into levels_, so it holds only until the push_back at the end of this round.
        const Level* below = levels_.empty() ? nullptr : &levels_.back();
        for (int row = 0; row < level.height; ++row) {
            for (int column = 0; column < level.width; ++column) {
                float lowest = std::numeric_limits<float>::infinity();
                float highest = -std::numeric_limits<float>::infinity();
                // With an odd size the last block has only one row or column below it. It is never
                // without samples, since sizes are rounded up from the level below.
                for (int r = 2 * row; r < std::min(2 * row + 2, belowHeight); ++r) {
                    for (int c = 2 * column; c < std::min(2 * column + 2, belowWidth); ++c) {
                        const std::size_t at = static_cast<std::size_t>(r) * (below ? below->width : 0) + c;
                        lowest = std::min(lowest, below ? below->minima[at] : ground(c, r));
                        highest = std::max(highest, below ? below->maxima[at] : ground(c, r));
                    }
                }
                level.minima[static_cast<std::size_t>(row) * level.width + column] = lowest;
                level.maxima[static_cast<std::size_t>(row) * level.width + column] = highest;
            }
        }
        belowWidth = level.width;
        belowHeight = level.height;
        levels_.push_back(std::move(level));
    }
}

Vector3 LandHeights::ToMap(const Vector3& world) const
{
    // The result is not divided by its w, so worldToMap has to be affine.
    const Vector4 t = Vector4(world.x, world.y, world.z, 1.0).MultiplyMatrix(worldToMap_);
    return Vector3(t.x, t.y, 0.0);
}

double LandHeights::LowestGround(double u0, double v0, double u1, double v1) const
{
    constexpr double kSea = -std::numeric_limits<double>::infinity();
    // Written as a negated test so that a NaN coordinate also counts as beyond the map.
    if (levels_.empty() || !(u0 >= 0.0 && v0 >= 0.0 && u1 < 1.0 && v1 < 1.0)) return kSea;
    double lowest = HUGE_VAL;
    ForBlocks(u0, v0, u1, v1, [&](const Level& level, std::size_t block) {
        lowest = std::min<double>(lowest, level.minima[block]);
    });
    return lowest;
}

double LandHeights::HighestGround(double u0, double v0, double u1, double v1, double beyond) const
{
    // A box with its ends swapped or a NaN in it gets the cautious answer.
    if (levels_.empty() || !(u0 <= u1 && v0 <= v1)) return HUGE_VAL;
    const bool past = !(u0 >= 0.0 && v0 >= 0.0 && u1 < 1.0 && v1 < 1.0);
    // Off the map altogether there are no samples to visit, and only the height beyond counts.
    if (!(u1 >= 0.0 && v1 >= 0.0 && u0 < 1.0 && v0 < 1.0)) return beyond;
    // A box partly off the map starts from beyond, so the ground on the map can raise the answer
    // but not lower it.
    double highest = past ? beyond : -HUGE_VAL;
    ForBlocks(u0, v0, u1, v1, [&](const Level& level, std::size_t block) {
        highest = std::max<double>(highest, level.maxima[block]);
    });
    return highest;
}

template <typename Visit>
void LandHeights::ForBlocks(double u0, double v0, double u1, double v1, Visit visit) const
{
    // The samples under the box's part on the map and one more on every
    // side, as the ground between samples comes from both.
    const int c0 = std::max(static_cast<int>(std::max(u0, 0.0) * width_) - 1, 0);
    const int c1 = std::min(static_cast<int>(std::min(u1, 1.0) * width_) + 1, width_ - 1);
    const int r0 = std::max(static_cast<int>(std::max(v0, 0.0) * height_) - 1, 0);
    const int r1 = std::min(static_cast<int>(std::min(v1, 1.0) * height_) + 1, height_ - 1);
    const std::size_t index = LevelFor(c0, c1, r0, r1);
    const Level& level = levels_[index];
    // Level i has blocks of 2^(i + 1) samples a side, so shifting a sample's index by i + 1 gives
    // its block.
    const int shift = static_cast<int>(index) + 1;
    for (int row = r0 >> shift; row <= std::min(r1 >> shift, level.height - 1); ++row)
        for (int column = c0 >> shift; column <= std::min(c1 >> shift, level.width - 1); ++column)
            visit(level, static_cast<std::size_t>(row) * level.width + column);
}

std::size_t LandHeights::LevelFor(int c0, int c1, int r0, int r1) const
{
    std::size_t index = 0;
    while (index + 1 < levels_.size()) {
        const int shift = static_cast<int>(index) + 1;
        // Samples 24 to 31 fall in blocks 12 to 15 of the first level, one too many, but in blocks
        // 6 and 7 of the second, which is taken if the other side fits too. The last level is a
        // single block, so the loop needs no test there.
        if ((c1 >> shift) - (c0 >> shift) < kBlocksPerQuery && (r1 >> shift) - (r0 >> shift) < kBlocksPerQuery) break;
        ++index;
    }
    return index;
}

} // namespace Marova
