/*
 * Checks the two sky models against numbers worked by hand and against the data tables they read.
 * The Preetham tests compute the coefficient rows for a turbidity, read them back, and call the
 * static Perez and angle functions directly. The Hosek-Wilkie tests compute first and read
 * afterwards: Compute takes turbidity, ground albedo, sun elevation and a radiance factor, while
 * ComputeCoefficients finds the elevation from a sun direction and the albedo from the
 * configuration. Both leave nine configuration values and one radiance per channel in the model,
 * and Radiance works from that state.
 */
#include "model/HosekWilkieModel.h"
#include "model/PreethamModel.h"

#include <Welkara/Extension/Configuration.h>

#include "model/SkyDataTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Welkara::Configuration;
using Welkara::HosekWilkieModel;
using Welkara::PreethamModel;
using Welkara::Vector3;

constexpr double Pi = 3.14159265;

// Configuration keys are process-wide, so they are cleared on both sides of a test. A key such as
// perez-c-scale would otherwise still be set for whichever test runs next.
class SkyModelsTest : public ::testing::Test {
protected:
    SkyModelsTest() { Configuration::Clear(); }
    ~SkyModelsTest() override { Configuration::Clear(); }
};

TEST_F(SkyModelsTest, PerezCoefficientsAtTurbidityTwo)
{
    PreethamModel model;
    model.ComputePerezCoefficients(2.0);
    // Each coefficient is linear in turbidity. For luminance, A is 0.1787 * 2 - 1.463 = -1.1056
    // and E is 0.3702 - 0.067 * 2 = 0.2362.
    const double expectedY[5] = {-1.1056, -0.2833, 5.2797, -2.3359, 0.2362};
    const double expectedX[5] = {-0.2978, -0.1322, 0.2117, -1.0271, 0.0386};
    const double expectedYChroma[5] = {-0.2942, -0.1808, 0.1944, -1.7419, 0.0311};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(model.GetLuminanceCoefficients()[i], expectedY[i], 1e-12) << i;
        EXPECT_NEAR(model.GetXCoefficients()[i], expectedX[i], 1e-12) << i;
        EXPECT_NEAR(model.GetYCoefficients()[i], expectedYChroma[i], 1e-12) << i;
    }

    // The scale keys touch the luminance row only.
    Configuration::Set("perez-c-scale", "2");
    // Computed again so that the new key takes part: luminance C doubles from 5.2797 to 10.5594.
    model.ComputePerezCoefficients(2.0);
    EXPECT_NEAR(model.GetLuminanceCoefficients()[2], 2 * 5.2797, 1e-12);
    EXPECT_NEAR(model.GetXCoefficients()[2], 0.2117, 1e-12);
}

TEST_F(SkyModelsTest, PerezFunctionAndAngles)
{
    // Handed straight to the static function, so the formula is tested apart from the turbidity
    // rule.
    const double c[5] = {-1.0, -0.3, 5.0, -2.5, 0.25};
    const double theta = 0.6, gamma = 1.1;
    const double expected = (1 + c[0] * std::exp(c[1] / std::cos(theta)))
                            * (1 + c[2] * std::exp(c[3] * gamma) + c[4] * std::cos(gamma) * std::cos(gamma));
    EXPECT_DOUBLE_EQ(PreethamModel::Perez(c, theta, gamma), expected);

    EXPECT_NEAR(PreethamModel::AngleBetween(Vector3(0, 2, 0), Vector3(3, 0, 0)), std::acos(0.0), 1e-15);
    // The tolerance is wider here because acos is steep near 1: a cosine of 1 - 1.1e-16, one
    // rounding step short, already gives an angle of about 1.5e-8.
    EXPECT_NEAR(PreethamModel::AngleBetween(Vector3(1, 1, 0), Vector3(2, 2, 0)), 0.0, 1e-7);
    // Rounding past 1 is clamped rather than giving NaN.
    EXPECT_FALSE(std::isnan(PreethamModel::AngleBetween(Vector3(0.1, 0.7, 0.3), Vector3(0.1, 0.7, 0.3))));
    // A zero vector stays zero: cosine 0.
    EXPECT_NEAR(PreethamModel::AngleBetween(Vector3(), Vector3(0, 1, 0)), std::acos(0.0), 1e-15);
}

// Below the horizon only control point 0 counts, so turbidity 1 and albedo 0
// give the opening values of each data set.
TEST_F(SkyModelsTest, HosekWilkieSunBelowHorizonUsesTheFirstControlPoint)
{
    HosekWilkieModel model;
    model.Compute(1.0, 0.0, -0.2, 1.0);
    const double x[9] = {-1.117001, -0.1867262, -11.13505, 12.59865, -0.03937339,
                         1.167571, 0.007100686, 3.592678, 0.6083296};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(model.GetConfiguration(0)[i], x[i]) << i;
    // One or two entries from each other channel show that the channels don't share a table.
    EXPECT_DOUBLE_EQ(model.GetConfiguration(1)[0], -1.127942);
    EXPECT_DOUBLE_EQ(model.GetConfiguration(1)[2], -12.52356);
    EXPECT_DOUBLE_EQ(model.GetConfiguration(2)[1], -0.4407658);
    EXPECT_DOUBLE_EQ(model.GetRadiance(0), 1.560219);

    // The radiance function worked from those coefficients
    // (A B C D E F G I H: index 7 the zenith term, 8 the Mie anisotropy).
    const double theta = 0.7, gamma = 0.9;
    const double H = x[8];
    const double cg = std::cos(gamma);
    // The glow around the sun. With H about 0.608 it is about 33 at gamma 0 and about 0.62 at a
    // right angle.
    const double chi = (1 + cg * cg) / std::pow(1 + H * H - 2 * H * cg, 1.5);
    const double expected = (1 + x[0] * std::exp(x[1] / (std::cos(theta) + 0.01)))
                            * (x[2] + x[3] * std::exp(x[4] * gamma) + x[5] * cg * cg + x[6] * chi
                               + x[7] * std::sqrt(std::cos(theta)));
    EXPECT_NEAR(model.Radiance(0, theta, gamma), expected, 1e-12);

    // Below the horizon cos theta is held at 1e-10.
    const double low = (1 + x[0] * std::exp(x[1] / (1e-10 + 0.01)))
                       * (x[2] + x[3] * std::exp(x[4] * gamma) + x[5] * cg * cg + x[6] * chi + x[7] * 1e-5);
    // An angle of 2.0 is past the horizon, with a cosine of about -0.416. Holding it at 1e-10
    // keeps the square root real and makes the zenith term x[7] * 1e-5.
    EXPECT_NEAR(model.Radiance(0, 2.0, gamma), low, 1e-9);

    // The fourth argument multiplies the radiance: 3 * 1.560219 = 4.680657.
    model.Compute(1.0, 0.0, -0.2, 3.0);
    EXPECT_DOUBLE_EQ(model.GetRadiance(0), 3 * 1.560219);
}

TEST_F(SkyModelsTest, HosekWilkieSunAtZenithUsesTheLastControlPoint)
{
    HosekWilkieModel model;
    // Straight up, with y as the up axis. The length of 5 must not matter, only the elevation of
    // 90 degrees, which puts all the weight on the last of the six control points.
    model.ComputeCoefficients(4.0, Vector3(0.0, 5.0, 0.0));
    // Turbidity 4, albedo 0, control point 5.
    for (int channel = 0; channel < 3; ++channel) {
        // The table runs by albedo, then ten turbidities, six control points and nine values.
        // Turbidity 4 is row 3, so the values start at (3 * 6 + 5) * 9 = 207; the radiance table
        // has one value per control point, here at 23.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(model.GetConfiguration(channel)[i],
                        Welkara::HosekWilkieCoefficients[channel][((0 * 10 + 3) * 6 + 5) * 9 + i], 1e-6)
                << channel << " " << i;
        EXPECT_NEAR(model.GetRadiance(channel), Welkara::HosekWilkieRadiances[channel][(0 * 10 + 3) * 6 + 5], 1e-6);
    }
}

TEST_F(SkyModelsTest, HosekWilkieInterpolatesTurbidityAndAlbedo)
{
    // Mixing in turbidity and albedo is linear, so a halfway input must give the mean of its two
    // neighbours. The elevation is the same throughout, which gives the control points equal
    // weights in all six models.
    const double elevation = 0.4;
    HosekWilkieModel t2, t3, t25, a0, a1, ahalf;
    t2.Compute(2.0, 0.0, elevation, 1.0);
    t3.Compute(3.0, 0.0, elevation, 1.0);
    t25.Compute(2.5, 0.0, elevation, 1.0);
    a0.Compute(5.0, 0.0, elevation, 1.0);
    a1.Compute(5.0, 1.0, elevation, 1.0);
    ahalf.Compute(5.0, 0.5, elevation, 1.0);
    for (int channel = 0; channel < 3; ++channel) {
        for (int i = 0; i < 9; ++i) {
            EXPECT_NEAR(t25.GetConfiguration(channel)[i],
                        0.5 * (t2.GetConfiguration(channel)[i] + t3.GetConfiguration(channel)[i]), 1e-12);
            EXPECT_NEAR(ahalf.GetConfiguration(channel)[i],
                        0.5 * (a0.GetConfiguration(channel)[i] + a1.GetConfiguration(channel)[i]), 1e-12);
        }
        EXPECT_NEAR(t25.GetRadiance(channel), 0.5 * (t2.GetRadiance(channel) + t3.GetRadiance(channel)), 1e-12);
    }

    // The ground albedo key selects the table.
    Configuration::Set("ground-albedo-hosek", "1");
    HosekWilkieModel configured;
    // This direction has elevation 0.4 again, so the result can be held against a1, which was
    // given albedo 1 as an argument.
    configured.ComputeCoefficients(5.0, Vector3(std::cos(elevation), std::sin(elevation), 0.0));
    EXPECT_NEAR(configured.GetRadiance(1), a1.GetRadiance(1), 1e-12);
}

// The data end at turbidity 10: it mixes only its own corners, and turbidities
// outside 1..10 are held at the ends instead of reading past the tables.
TEST_F(SkyModelsTest, HosekWilkieTurbidityStaysWithinTheData)
{
    // NaN, which would not even convert to an index, takes the clearest sky.
    HosekWilkieModel ten, above, one, below, nan;
    ten.Compute(10.0, 0.3, 0.5, 1.0);
    above.Compute(14.0, 0.3, 0.5, 1.0);
    one.Compute(1.0, 0.3, 0.5, 1.0);
    below.Compute(0.2, 0.3, 0.5, 1.0);
    // NaN fails every ordered comparison, so limits tested with less-than and greater-than alone
    // could let it through.
    nan.Compute(std::nan(""), 0.3, 0.5, 1.0);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(nan.GetRadiance(channel), one.GetRadiance(channel));
        for (int i = 0; i < 9; ++i) {
            // Exact equality, since a held turbidity must give the same inputs and so the same
            // bits.
            EXPECT_EQ(above.GetConfiguration(channel)[i], ten.GetConfiguration(channel)[i]);
            EXPECT_EQ(below.GetConfiguration(channel)[i], one.GetConfiguration(channel)[i]);
            EXPECT_EQ(nan.GetConfiguration(channel)[i], one.GetConfiguration(channel)[i]);
            EXPECT_TRUE(std::isfinite(ten.GetConfiguration(channel)[i]));
        }
    }
    // Turbidity 10 at elevation 0: albedo 0, control point 0 of the t = 10 block.
    HosekWilkieModel edge;
    edge.Compute(10.0, 0.0, 0.0, 1.0);
    // Turbidity 10 is row 9, so its block starts at 9 * 6 * 9 = 486. One row further on, the
    // albedo 1 data begin.
    EXPECT_DOUBLE_EQ(edge.GetConfiguration(0)[0], Welkara::HosekWilkieCoefficients[0][(9 * 6 + 0) * 9 + 0]);
}

TEST_F(SkyModelsTest, HosekWilkieNoonSkyIsBrightestNearTheSunAndBlueAtTheZenith)
{
    HosekWilkieModel model;
    model.Compute(3.0, 0.1, 60.0 * Pi / 180.0, 1.0);
    const double sunZenith = 30.0 * Pi / 180.0;
    // The radiance function gives the shape of the sky and the channel radiance its level, so XYZ
    // needs both factors.
    auto xyz = [&](double theta, double gamma) {
        return Vector3(model.Radiance(0, theta, gamma) * model.GetRadiance(0),
                       model.Radiance(1, theta, gamma) * model.GetRadiance(1),
                       model.Radiance(2, theta, gamma) * model.GetRadiance(2));
    };
    const Vector3 nearSun = xyz(sunZenith + 0.1, 0.1);
    const Vector3 zenith = xyz(0.0, sunZenith);
    // The first two points lie at or on the sun's side of the zenith. This one lies beyond it, so
    // the angles add up: 1.2 + 0.52 = 1.72 radians from the sun.
    const Vector3 opposite = xyz(1.2, sunZenith + 1.2);
    EXPECT_GT(nearSun.y, zenith.y);
    EXPECT_GT(zenith.y, 0.0);
    EXPECT_GT(opposite.y, 0.0);
    // Bluish: z above x at the zenith.
    EXPECT_GT(zenith.z, zenith.x);
}

} // namespace
