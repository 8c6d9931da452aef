// The stratocumulus cloud with the voxels' edges smoothed: each voxel's
// cloud averaged over itself and three points about a light step around it,
// as the filtered lookups of the volume give it.
#include "clouds/stratocumulus/StratocumulusClearance.h"
#include "clouds/stratocumulus/StratocumulusSmoothing.h"

#include "support/VoxelVolume.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Welkara::StratocumulusClearance;
using Welkara::StratocumulusSmoothedCloud;
using StratocumulusTest::At;
using StratocumulusTest::Volume;
using StratocumulusTest::Voxel;

Welkara::WkVector<std::uint8_t> Smoothed(const Welkara::WkVector<std::uint8_t>& volume, int gx, int gz, int gy,
                                         bool wrap, double lightStep)
{
    return StratocumulusSmoothedCloud(volume, StratocumulusClearance(volume, gx, gz, gy, wrap), gx, gz, gy, wrap,
                                      lightStep);
}

TEST(StratocumulusSmoothing, AVoxelsCloudIsAveragedOverItselfAndThreePointsALightStepAround)
{
    // One cloud voxel, a light step of one voxel: at its centre the three
    // points around keep 0.4 x 0.5 x 0.6, 0.4 x 0.7 x 0.5 and 0.9 x 0.5 x
    // 0.4 of it, so (1 + 0.12 + 0.14 + 0.18) / 4 = 0.36 of full cloud; the
    // neighbour on its -x side takes what two points reaching it carry,
    // (0.6 x 0.5 x 0.6 + 0.1 x 0.5 x 0.4) / 4 = 0.05, and a voxel two away,
    // beyond every point, nothing.
    const auto smoothed = Smoothed(Volume(8, 8, 6, {{3, 3, 2}}), 8, 8, 6, false, 1.0);
    const struct {
        Voxel voxel;
        int value;
    } cases[] = {
        {{3, 3, 2}, 92},   // 0.36
        {{2, 3, 2}, 13},   // 0.05
        {{5, 3, 2}, 0},
        {{3, 3, 4}, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(At(smoothed, 8, 8, c.voxel), c.value, 1) << c.voxel.x << " " << c.voxel.z << " " << c.voxel.y;
}

TEST(StratocumulusSmoothing, SolidCloudStaysFullAndTheVolumesSidesWrapOnlyForAWrappingDeck)
{
    Welkara::WkVector<std::uint8_t> solid = Volume(6, 6, 4, {});
    for (std::size_t i = 0; i < solid.size(); i += 2) solid[i] = 255;
    for (std::uint8_t v : Smoothed(solid, 6, 6, 4, false, 1.0)) EXPECT_EQ(v, 255);

    // Cloud along the first column: across the side a wrapping volume's
    // last column takes some of it, a clamped one's none.
    const auto edge = Volume(8, 8, 4, {{0, 4, 2}});
    EXPECT_GT(At(Smoothed(edge, 8, 8, 4, true, 1.0), 8, 8, {7, 4, 2}), 0);
    EXPECT_EQ(At(Smoothed(edge, 8, 8, 4, false, 1.0), 8, 8, {7, 4, 2}), 0);
}

} // namespace
