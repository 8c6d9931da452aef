// Glare: intensity from the tone-mapped luminance and the share of the
// source in sight, the adaptation modes, culling, and the point-spread images
// behind the textures.
#include "model/Glare.h"
#include "model/GlarePointSpread.h"
#include "model/GlareResources.h"

#include <Welkara/Extension/Configuration.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

using Welkara::Glare;
using Welkara::GlarePointSpread;
using Welkara::GlareResources;

class GlareTest : public ::testing::Test {
protected:
    // The settings are global to the process. Without this, the cap set by one test would change
    // the intensities that a later one expects.
    GlareTest() { Welkara::Configuration::Clear(); }
};

TEST_F(GlareTest, IntensityIsTheToneMappedLuminanceAboveOneUpToTheCap)
{
    Glare glare(nullptr, false, Welkara::BillboardBufferSlot());
    // The intensity is min(luminance, cap) - 1, never below zero. 4.0 is cut to the default cap of
    // 1.5 and gives 0.5, while 1.0 and 0.7 are not above white and give nothing.
    const double cases[][2] = {{1.2, 0.2}, {1.5, 0.5}, {4.0, 0.5}, {1.0, 0.0}, {0.7, 0.0}};
    for (const auto& c : cases) {
        glare.SetToneMappedLuminance(c[0]);
        EXPECT_NEAR(glare.GetIntensity(), c[1], 1e-6) << c[0];
    }
    // The cap changes after the glare was constructed and must still take effect, so it can't be
    // fixed in the constructor. 4.0 is now cut to 3 and gives 2.
    Welkara::Configuration::Set("glare-luminance-cap", "3");
    glare.SetToneMappedLuminance(4.0);
    EXPECT_NEAR(glare.GetIntensity(), 2.0, 1e-6);
}

TEST_F(GlareTest, TheGlareTakesTheShareInSightOfTheLightAVeilLetsThrough)
{
    Glare glare(nullptr, false, Welkara::BillboardBufferSlot());
    // A sun 6.7 times white, as the tour's low sun is tone-mapped.
    glare.SetToneMappedLuminance(6.7);
    // The expected value is share * (min(6.7 * transmission, 1.5) - 1), with the bracket floored
    // at zero. For 0.2 and 0.2 the veiled luminance is 1.34, so 0.34 * 0.2 = 0.068. At a
    // transmission of 0.5 the luminance is 3.35, still over the cap, so only the share dims the
    // glare.
    const struct {
        float share, transmission, intensity;
    } cases[] = {
        {1.0f, 1.0f, 0.5f},      // in sight
        {0.5f, 1.0f, 0.25f},     // half its disc hidden
        {0.5f, 0.5f, 0.25f},     // a thin veil over it
        {0.2f, 0.2f, 0.068f},    // a veil that leaves it 1.34 times white
        {0.1f, 0.1f, 0.0f},      // an overcast that leaves it under white
        {0.05f, 0.1f, 0.0f},     // the same, half the disc hidden besides
        {0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // The luminance is set once, before the loop. Each call has to replace the previous share
        // and transmission rather than multiply into them, or the later rows would come out too
        // dark.
        glare.SetVisibleShare(c.share, c.transmission);
        EXPECT_NEAR(glare.GetDrawnIntensity(), c.intensity, 1e-6) << c.share << " " << c.transmission;
    }
}

TEST_F(GlareTest, IsCulledOnTheNegativeSideOfAnyPlane)
{
    Glare glare(nullptr, false, Welkara::BillboardBufferSlot());
    const double position[3] = {0.0, 0.0, -10.0};
    glare.SetSourcePosition(position);
    // With a zero normal and a distance of 1, each plane evaluates to 1 for any position, so none
    // of them culls.
    double planes[6][4] = {};
    for (auto& plane : planes) plane[3] = 1.0;
    EXPECT_FALSE(glare.IsCulled(planes));
    // The source at z = -10 gives -10 + 1 = -9. Only the last of the six planes rejects it, so a
    // loop that stops early would fail here.
    planes[5][2] = 1.0;  // z + 1 >= 0
    EXPECT_TRUE(glare.IsCulled(planes));
}

TEST_F(GlareTest, AdaptationPicksTheTexture)
{
    Welkara::Configuration::Set("max-glare-diameter", "10");
    GlareResources resources(nullptr, nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(resources.GetPixelScale(), 10.0 / 512);
    EXPECT_DOUBLE_EQ(GlareResources::GetMaxGlareDiameter(), 10.0);
    EXPECT_EQ(resources.GetMode(), GlareResources::kPhotopic);
    // 0.01 already belongs to the mesopic range and 3.0 to the photopic one. The first row leaves
    // the photopic start mode, so a Begin that didn't change the mode would be caught at once.
    const struct { double adaptation; int mode; } cases[] = {
        {0.005, GlareResources::kScotopic}, {0.01, GlareResources::kMesopic}, {1.0, GlareResources::kMesopic},
        {3.0, GlareResources::kPhotopic}, {5.0, GlareResources::kPhotopic}};
    for (const auto& c : cases) {
        // Begin reports failure because there is no shader, yet it must still choose the mode from
        // the adaptation level.
        EXPECT_FALSE(resources.Begin(c.adaptation)) << "no glare shader";
        EXPECT_EQ(resources.GetMode(), c.mode) << c.adaptation;
    }
    EXPECT_FALSE(resources.HasShader());
    EXPECT_EQ(resources.GetTexture(GlareResources::kCurrent), nullptr);
}

TEST(GlarePointSpreadTerms, FollowTheEyeModel)
{
    const GlarePointSpread::Terms centre = GlarePointSpread::At(0.0, 1.0);
    EXPECT_DOUBLE_EQ(centre.f0, 2610000.0);
    // The denominators are the cube and the square of 0.02. That offset keeps both terms finite at
    // angle zero.
    EXPECT_NEAR(centre.f1, 20.91 / 8e-6, 1e-6);
    EXPECT_NEAR(centre.f2, 72.37 / 4e-4, 1e-9);
    // The red halo peaks at 3 x 650 / 568 degrees.
    const GlarePointSpread::Terms halo = GlarePointSpread::At(3.0 * 650.0 / 568.0, 2.0);
    // The second argument of At, here 2, multiplies the halo term. At its peak the red halo is 2 *
    // 568 / 650 * 436.9, about 763.6. The blue channel is lower at this angle.
    EXPECT_NEAR(halo.f3[0], 2.0 * 568.0 / 650.0 * 436.9, 1e-9);
    EXPECT_LT(halo.f3[2], halo.f3[0]);
}

TEST(GlarePointSpreadImages, FlareLinesAreNormalisedAndHalosColourTheScotopicImage)
{
    const int n = GlarePointSpread::kSize;
    std::vector<unsigned char> rgba(n * n * 4, 0);
    // Only the red byte is written, and that is enough for the line to count. The lit pixels run
    // from the centre column to the right edge of row 256.
    for (int j = 256; j < n; ++j) rgba[(256 * n + j) * 4] = 255;  // one line to the right
    const std::vector<float> lines = GlarePointSpread::FlareLines(rgba.data(), 1.2);
    // The image is scaled so that its mean is 1, which makes the sum 512 * 512 = 262144 however
    // many pixels are lit.
    EXPECT_NEAR(std::accumulate(lines.begin(), lines.end(), 0.0), 262144.0, 0.5);
    EXPECT_EQ(lines[256 * n + 256], 0.0f);  // r = 0 at the centre
    EXPECT_EQ(lines[100 * n + 300], 0.0f);

    // An image without lines has a sum of zero to normalise by. The result must be all zeros, as a
    // NaN from 0 / 0 would fail the comparison.
    const std::vector<float> dark = GlarePointSpread::FlareLines(std::vector<unsigned char>(n * n * 4, 0).data(), 1.2);
    EXPECT_EQ(std::accumulate(dark.begin(), dark.end(), 0.0), 0.0);

    // Flare images of all ones drop out of the products, so the composed pixels show the bare
    // weights of the terms.
    const std::vector<float> a(n * n, 1.0f), b(n * n, 1.0f);
    GlarePointSpread::Options options;
    options.pixelScale = 10.0 / 512;
    std::vector<float> scotopic, mesopic, photopic;
    GlarePointSpread::Compose(a, b, options, &scotopic, &mesopic, &photopic);
    const int p = (256 * n + 256 + 176) * 3;  // 3.44 degrees out: on the halo ring
    const GlarePointSpread::Terms t = GlarePointSpread::At(176 * options.pixelScale, 1.0);
    EXPECT_NEAR(scotopic[p], (0.207 * t.f2 + 0.478 * t.f1) + 0.282 * t.f0 + 0.033 * t.f3[0], 1e-3);
    EXPECT_NEAR(mesopic[p + 2], (0.478 * t.f1 + 0.138 * t.f2) + 0.368 * t.f0 + 0.016 * t.f3[2], 1e-3);
    EXPECT_NE(scotopic[p], scotopic[p + 2]);
    EXPECT_EQ(photopic[p], photopic[p + 1]);
    EXPECT_EQ(photopic[p], photopic[p + 2]);

    // The output vectors are reused. Compose has to replace their contents, because appending
    // would leave the halo-coloured image at index p.
    options.lenticularHalos = false;
    GlarePointSpread::Compose(a, b, options, &scotopic, &mesopic, &photopic);
    EXPECT_EQ(scotopic[p], scotopic[p + 2]);
    EXPECT_EQ(mesopic[p], mesopic[p + 1]);
}

} // namespace
