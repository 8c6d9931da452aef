// How far each voxel of a stratocumulus volume lies from cloud: the
// distance the ray march may stride through clear air.
#include "clouds/stratocumulus/StratocumulusClearance.h"

#include "support/VoxelVolume.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Welkara::StratocumulusClearance;
using StratocumulusTest::At;
using StratocumulusTest::Volume;
using StratocumulusTest::Voxel;

TEST(StratocumulusClearance, CountsVoxelsToTheNearestCloudAlongTheLargestAxisOffset)
{
    const auto clearance = StratocumulusClearance(Volume(12, 10, 4, {{2, 3, 1}}), 12, 10, 4, false);
    const struct {
        Voxel voxel;
        int expected;
    } cases[] = {
        {{2, 3, 1}, 0},   // the cloud itself
        {{3, 4, 2}, 1},   // a diagonal neighbour
        {{5, 3, 1}, 3},   // along x
        {{2, 9, 1}, 6},   // along z
        {{6, 1, 3}, 4},   // the largest of 4, 2 and 2
        {{11, 9, 0}, 9},  // the far corner: no wrapping
    };
    for (const auto& c : cases)
        EXPECT_EQ(At(clearance, 12, 10, c.voxel), c.expected) << c.voxel.x << ", " << c.voxel.z << ", " << c.voxel.y;
}

TEST(StratocumulusClearance, AWrappingVolumeCountsAcrossItsSidesButNotItsTopAndBottom)
{
    const auto clearance = StratocumulusClearance(Volume(12, 10, 6, {{0, 0, 0}}), 12, 10, 6, true);
    EXPECT_EQ(At(clearance, 12, 10, {11, 9, 0}), 1) << "across both sides";
    EXPECT_EQ(At(clearance, 12, 10, {7, 0, 0}), 5) << "the nearer way round";
    EXPECT_EQ(At(clearance, 12, 10, {0, 0, 5}), 5) << "up only";
}

TEST(StratocumulusClearance, ClearAirWithoutCloudAndFarAirKeepTheLargestClearance)
{
    const auto clear = StratocumulusClearance(Volume(4, 4, 2, {}), 4, 4, 2, false);
    for (std::uint8_t c : clear) EXPECT_EQ(c, Welkara::kMaxClearance);

    const int wide = Welkara::kMaxClearance + 10;
    const auto far = StratocumulusClearance(Volume(wide, 1, 1, {{0, 0, 0}}), wide, 1, 1, false);
    EXPECT_EQ(At(far, wide, 1, {Welkara::kMaxClearance - 1, 0, 0}), Welkara::kMaxClearance - 1);
    EXPECT_EQ(At(far, wide, 1, {wide - 1, 0, 0}), Welkara::kMaxClearance);
}

} // namespace
