/*
 * Checks how a tone mapper turns scene luminance into display values, and the colour conversions
 * around it. SetWorldAdaptation takes scotopic then photopic luminance, divides both by the
 * configured brightness and derives two scales and a mesopic blend from them. Apply and
 * ApplyLuminance then use that state, so the tests adapt a mapper before mapping with it. Settings
 * live in the static Configuration, shared between tests, while the conversion tests need neither
 * settings nor a mapper.
 */
#include "model/ColorConversion.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/ToneMapper.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Welkara::ColorConversion;
using Welkara::Configuration;
using Welkara::ToneMapper;
using Welkara::Vector3;

// Clears the settings on both sides of a test, so that a brightness or tint set in one cannot
// shift the numbers expected in the next.
class ToneMapperTest : public ::testing::Test {
protected:
    ToneMapperTest() { Configuration::Clear(); }
    ~ToneMapperTest() override { Configuration::Clear(); }
};

TEST_F(ToneMapperTest, ThresholdsFollowTheirPiecewiseFits)
{
    // The logarithm of 1 is 0, so this input leaves just the constants of the fit.
    EXPECT_DOUBLE_EQ(ToneMapper::PhotopicThreshold(1.0), std::exp(std::pow(0.65, 2.7) - 0.72));
    EXPECT_DOUBLE_EQ(ToneMapper::ScotopicThreshold(1.0), std::exp(-0.395));
    // Plateaus below the fitted range, 0 included.
    EXPECT_DOUBLE_EQ(ToneMapper::PhotopicThreshold(0.0), std::exp(-0.72));
    EXPECT_DOUBLE_EQ(ToneMapper::PhotopicThreshold(0.05), std::exp(-0.72));
    EXPECT_DOUBLE_EQ(ToneMapper::ScotopicThreshold(0.0), std::exp(-2.86));
    // Weber's law above it.
    EXPECT_DOUBLE_EQ(ToneMapper::PhotopicThreshold(100.0), std::exp(std::log(100.0) - 1.255));
}

TEST_F(ToneMapperTest, AdaptationSetsScalesAndMesopicBlend)
{
    ToneMapper mapper;
    mapper.SetWorldAdaptation(80.0, 80.0);
    // Divided by the default brightness 0.8.
    EXPECT_DOUBLE_EQ(mapper.GetPhotopicAdaptation(), 100.0);
    EXPECT_DOUBLE_EQ(mapper.GetScotopicAdaptation(), 100.0);
    // Each scale is the photopic threshold at the display's 100 over the eye's own threshold at
    // its adaptation. Here the photopic adaptation is also 100, so the ratio is 1.
    EXPECT_DOUBLE_EQ(mapper.GetPhotopicScale(), 1.0);
    EXPECT_DOUBLE_EQ(mapper.GetScotopicScale(),
                     ToneMapper::PhotopicThreshold(100.0) / ToneMapper::ScotopicThreshold(100.0));
    EXPECT_DOUBLE_EQ(mapper.GetMesopicBlend(), 75.0 / 200.0);
    EXPECT_DOUBLE_EQ(mapper.GetDisplayMax(), 100.0);

    // Daylight: fully photopic; darkness: fully scotopic.
    mapper.SetWorldAdaptation(10000.0, 10000.0);
    EXPECT_EQ(mapper.GetMesopicBlend(), 0.0);
    // Negative luminance is held at 0, where the threshold sits on its plateau, exp(-0.72), and
    // the scale stays finite.
    mapper.SetWorldAdaptation(-5.0, -5.0);
    EXPECT_EQ(mapper.GetPhotopicAdaptation(), 0.0);
    EXPECT_DOUBLE_EQ(mapper.GetMesopicBlend(), 1.0);
    EXPECT_DOUBLE_EQ(mapper.GetPhotopicScale(), ToneMapper::PhotopicThreshold(100.0) / std::exp(-0.72));

    // The existing mapper picks up a new brightness at its next adaptation: 10 / 0.5 = 20 and 20 /
    // 0.5 = 40. The unequal arguments also pin their order.
    Configuration::Set("brightness", "0.5");
    mapper.SetWorldAdaptation(10.0, 20.0);
    EXPECT_DOUBLE_EQ(mapper.GetScotopicAdaptation(), 20.0);
    EXPECT_DOUBLE_EQ(mapper.GetPhotopicAdaptation(), 40.0);
}

// A scene adapted to its own luminance maps that luminance to a constant
// display value, so day and night skies both land in the display range.
TEST_F(ToneMapperTest, MapsTheAdaptedLuminanceIntoTheDisplayRange)
{
    for (double luminance : {10000.0, 1000.0, 30.0}) {
        ToneMapper mapper;
        Vector3 xyz = ColorConversion::XyYToXYZ(0.3127, 0.329, luminance);
        const double scotopic = 1.039 * xyz.y - 0.702 * xyz.x + 0.433 * xyz.z;
        // For 10000 the adaptation is 10000 / 0.8 = 12500. The photopic scale is then 100 / 12500
        // = 0.008 and the blend 0, so Y becomes 10000 x 0.008 / 100 = 0.8.
        mapper.SetWorldAdaptation(scotopic, xyz.y);
        mapper.Apply(xyz);
        EXPECT_GT(xyz.y, 0.1) << luminance;
        EXPECT_LT(xyz.y, 1.5) << luminance;
    }
    // Against a bright adaptation a dim light maps near black.
    ToneMapper mapper;
    mapper.SetWorldAdaptation(20000.0, 20000.0);
    Vector3 dim(0.5, 0.5, 0.5);
    mapper.Apply(dim);
    EXPECT_LT(dim.y, 0.01);
}

TEST_F(ToneMapperTest, ApplyBlendsPhotopicColourWithTintedScotopicGrey)
{
    Configuration::Set("scotopic-x", "0.2");
    ToneMapper mapper;
    // Adapting to 80 / 0.8 = 100 makes the photopic scale 1, which is why the expected values
    // below carry no such factor. The blend k is 0.375.
    mapper.SetWorldAdaptation(80.0, 80.0);
    const double k = mapper.GetMesopicBlend();
    Vector3 xyz(10.0, 20.0, 30.0);
    const double V = 1.039 * 20.0 - 0.702 * 10.0 + 0.433 * 30.0;
    mapper.Apply(xyz);
    EXPECT_DOUBLE_EQ(xyz.x, (10.0 * (1 - k) + V * 0.2 * k * mapper.GetScotopicScale()) / 100.0);
    EXPECT_DOUBLE_EQ(xyz.z, (30.0 * (1 - k) + V * 0.4 * k * mapper.GetScotopicScale()) / 100.0);

    // ApplyLuminance does not weight the photopic part by 1 - k.
    double Y = 20.0;
    // Chromaticities of the same colour (10, 20, 30), whose sum is 60, so the scotopic luminance
    // rebuilt from x, y and Y is V again.
    const double x = 10.0 / 60.0, y = 20.0 / 60.0;
    mapper.ApplyLuminance(x, y, &Y);
    EXPECT_NEAR(Y, (V * mapper.GetScotopicScale() * k + 20.0) / 100.0, 1e-12);
}

TEST_F(ToneMapperTest, DisabledOrChromaticityYZeroPassesUnchanged)
{
    ToneMapper mapper;
    mapper.SetWorldAdaptation(1.0, 1.0);
    double Y = 5.0;
    // X and Z come from dividing by y, so a zero y has no usable colour and Y is left alone.
    mapper.ApplyLuminance(0.3, 0.0, &Y);
    EXPECT_EQ(Y, 5.0);

    mapper.SetDisabled(true);
    Vector3 xyz(1.0, 2.0, 3.0);
    mapper.Apply(xyz);
    EXPECT_EQ(xyz, Vector3(1.0, 2.0, 3.0));
    mapper.ApplyLuminance(0.3, 0.3, &Y);
    EXPECT_EQ(Y, 5.0);
}

TEST(ColorConversionTest, XyYAndXYZRoundTrip)
{
    // X = 0.25 x 8 / 0.5 = 4, and Z = (1 - 0.25 - 0.5) x 8 / 0.5 = 4.
    const Vector3 xyz = ColorConversion::XyYToXYZ(0.25, 0.5, 8.0);
    EXPECT_DOUBLE_EQ(xyz.x, 4.0);
    EXPECT_DOUBLE_EQ(xyz.y, 8.0);
    EXPECT_DOUBLE_EQ(xyz.z, 4.0);
    double x = -1, y = -1, Y = -1;
    ASSERT_TRUE(ColorConversion::XYZToXyY(xyz, &x, &y, &Y));
    EXPECT_DOUBLE_EQ(x, 0.25);
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_DOUBLE_EQ(Y, 8.0);

    EXPECT_EQ(ColorConversion::XyYToXYZ(0.3, 0.0, 2.0), Vector3(0.0, 2.0, 0.0));
    x = y = 0.2;
    // Black has a zero sum and so no chromaticity: the call reports false and x keeps its earlier
    // value.
    EXPECT_FALSE(ColorConversion::XYZToXyY(Vector3(), &x, &y, &Y));
    EXPECT_EQ(x, 0.2);
}

TEST(ColorConversionTest, MatrixRowsAreTheInputs)
{
    // X alone gives the first row.
    const Vector3 red = ColorConversion::XYZToRGB(Vector3(1, 0, 0), ColorConversion::SrgbMatrix());
    EXPECT_EQ(red, Vector3(3.240479, -0.969256, 0.055648));
    const Vector3 z = ColorConversion::XYZToRGB(Vector3(0, 0, 1), ColorConversion::CieRgbMatrix());
    // Z alone picks the third row, its weights for red, green and blue. A transposed matrix would
    // fail here.
    EXPECT_EQ(z, Vector3(-0.470634, 0.0885814, 1.0094));
    // D65 white maps to sRGB grey.
    const Vector3 white = ColorConversion::XYZToRGB(ColorConversion::XyYToXYZ(0.3127, 0.329, 1.0),
                                                    ColorConversion::SrgbMatrix());
    EXPECT_NEAR(white.x, 1.0, 2e-3);
    EXPECT_NEAR(white.y, 1.0, 2e-3);
    EXPECT_NEAR(white.z, 1.0, 2e-3);
}

TEST(ColorConversionTest, DisplayClampLiftsScalesThenAppliesGamma)
{
    // Lifted so the smallest is 0, then scaled so the largest is 1.
    const Vector3 linear = ColorConversion::DisplayClampLinear(Vector3(-1.0, 1.0, 3.0));
    // Adding 1 gives (0, 2, 4), and dividing by 4 gives (0, 0.5, 1).
    EXPECT_EQ(linear, Vector3(0.0, 0.5, 1.0));
    const Vector3 gamma = ColorConversion::DisplayClamp(Vector3(-1.0, 1.0, 3.0), 0.5);
    EXPECT_EQ(gamma.x, 0.0);
    // The gamma argument is the exponent itself, not its inverse: 0.5 to the power 0.5.
    EXPECT_DOUBLE_EQ(gamma.y, std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(gamma.z, 1.0);
    // In-range colours keep their values before the gamma.
    EXPECT_EQ(ColorConversion::DisplayClampLinear(Vector3(0.1, 0.2, 0.3)), Vector3(0.1, 0.2, 0.3));
}

} // namespace
