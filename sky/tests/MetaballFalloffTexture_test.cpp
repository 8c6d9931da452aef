// The generated metaball puff: Wyvill's falloff over the inscribed disc.

#include "core/MetaballFalloffTexture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Welkara::MetaballFalloffTexture;

// The reference curve in q = r squared: 1 at the centre, and at r = 1 it gives (9 - 22 + 17 - 4) /
// 9 = 0.
double Wyvill(double r)
{
    const double q = r * r;
    return 1.0 - 22.0 / 9.0 * q + 17.0 / 9.0 * q * q - 4.0 / 9.0 * q * q * q;
}

class MetaballFalloffSizes : public ::testing::TestWithParam<int> {};

TEST_P(MetaballFalloffSizes, CentreIsFullOutsideTheDiscIsEmpty)
{
    const int n = GetParam();
    MetaballFalloffTexture texture;
    ASSERT_TRUE(texture.Build(n));
    ASSERT_EQ(texture.GetDimension(), n);
    const unsigned char* t = texture.GetTexels();
    // Integer division picks the centre texel: 63 gives 31, so columns 0 and 62 both lie at r = 1,
    // while 64 gives 32, so only column 0 does. A size of 1 would make h zero and the division
    // below undefined, so it has a test of its own.
    const double h = n / 2;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const unsigned char* texel = t + (i * n + j) * 2;
            ASSERT_EQ(texel[0], texel[1]) << "luminance and alpha are equal";
            const double r = std::sqrt((h - j) * (h - j) + (h - i) * (h - i)) / h;
            // Only the corners lie beyond r = 1. On the rim, rounding could leave the polynomial
            // just below 0, so it is clamped before the truncating cast to a byte.
            if (r > 1.0)
                ASSERT_EQ(texel[0], 0) << i << "," << j;
            else
                ASSERT_EQ(texel[0], static_cast<unsigned char>(std::max(0.0, Wyvill(r)) * 255.0)) << i << "," << j;
        }
    EXPECT_EQ(t[(int(h) * n + int(h)) * 2], 255) << "centre texel";
}

INSTANTIATE_TEST_SUITE_P(Dimensions, MetaballFalloffSizes, ::testing::Values(2, 63, 64, 256));

TEST(MetaballFalloffTextureTest, FallsOffMonotonicallyAlongARow)
{
    MetaballFalloffTexture texture;
    ASSERT_TRUE(texture.Build(64));
    // Row 32 passes through the centre of a 64-texel image. A row takes 64 * 2 bytes, and r along
    // it is |32 - j| / 32.
    const unsigned char* row = texture.GetTexels() + 32 * 64 * 2;
    for (int j = 33; j < 64; ++j) EXPECT_LE(row[j * 2], row[(j - 1) * 2]) << j;
    EXPECT_EQ(row[0], 0) << "r = 1 at the left edge: the falloff is exactly 0";
}

TEST(MetaballFalloffTextureTest, DegenerateSizes)
{
    MetaballFalloffTexture texture;
    EXPECT_FALSE(texture.Build(0));
    EXPECT_FALSE(texture.Build(-5));
    EXPECT_EQ(texture.GetTexels(), nullptr);
    ASSERT_TRUE(texture.Build(1));
    EXPECT_EQ(texture.GetTexels()[0], 255) << "a single texel is the centre";
}

} // namespace
