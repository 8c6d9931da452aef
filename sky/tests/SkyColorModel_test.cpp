/*
 * Checks the sky colour model's figures for given suns, moons, overcast and haze, mostly by
 * comparing directions or settings with one another rather than with stored values. Each test gets
 * its own model and tone mapper, and most fill them through one daylight set-up call before
 * reading chromaticity and luminance, XYZ or a display colour. Settings last until set again, so a
 * test takes a reading, changes one setting and reads again. A moon or twilight blend of a test's
 * own has to follow the set-up call, which overwrites both.
 */
#include "model/ColorConversion.h"
#include "model/SkyColorModel.h"
#include "model/SolarSpectrum.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/ToneMapper.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Welkara::Color;
using Welkara::Configuration;
using Welkara::SkyColorModel;
using Welkara::SolarSpectrum;
using Welkara::Spectrum;
using Welkara::ToneMapper;
using Welkara::Vector3;

constexpr double Pi = 3.14159265;

double Radians(double degrees) { return degrees * Pi / 180.0; }

// Chromaticity x and y with luminance Y. Y is in thousandths of the Y in an XYZ result, so
// comparisons between the two multiply by 1000.
struct XyY {
    double x = 0, y = 0, Y = 0;
};

// Sets the model up the way the sky's update does: coefficients for the
// turbidity, zenith values from the scattered sunlight, normalisers and the
// tone mapper's adaptation.
class SkyColorModelTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the destructor's clear is what gives the next
    // test's model empty settings from the start.
    SkyColorModelTest() { Configuration::Clear(); }
    ~SkyColorModelTest() override { Configuration::Clear(); }

    // Fills both coefficient sets whichever model is chosen, because the twilight blend can mix
    // them. The normalisers come after the coefficients, since they are Perez values for the
    // body's zenith angle. Overcast, altitude factor and single-body colours are left as they
    // were.
    void Daylight(Welkara::SkyModel skyModel, double sunElevationDegrees, double turbidity = 3.0)
    {
        const double e = Radians(sunElevationDegrees);
        const Vector3 sunDirection(0.0, std::sin(e), -std::cos(e)); // toward the north
        model.SetSkyModel(skyModel);
        model.SetLightDirections(sunDirection, Vector3(0.0, -1.0, 0.0));
        model.GetPreetham().ComputePerezCoefficients(turbidity);
        model.GetHosekWilkie().ComputeCoefficients(turbidity, sunDirection);

        // Angle from straight up: a sun 60 degrees high gives 30 degrees.
        const double zenithAngle = Pi / 2 - e;
        Spectrum transmitted, scattered;
        SolarSpectrum().ApplyAtmosphericTransmittance(zenithAngle, std::cos(zenithAngle), turbidity, 0.0,
                                                      &transmitted, &scattered, skyModel);
        const Vector3 sky = SolarSpectrum::ToXYZ(scattered);
        const double sum = sky.x + sky.y + sky.z;
        // Dividing by X + Y + Z gives chromaticity, and 0.001 brings Y to the model's luminance
        // unit.
        model.SetSunZenithValues(sky.x / sum, sky.y / sum, sky.y * 0.001);
        model.SetMoonZenithValues(0.2, 0.2, 0.0);
        // The moon's angle of Pi matches its direction straight down, and its zenith luminance of
        // 0 keeps it out until a test sets one.
        model.ComputeNormalizers(zenithAngle, Pi);
        // Above 1 degree the blend is 0, below the horizon it is 1, and between them it falls
        // linearly: a sun at 0.25 degrees gives 0.75.
        model.SetTwilightBlend(sunElevationDegrees > 1.0 ? 0.0 : sunElevationDegrees < 0.0 ? 1.0
                                                                                            : 1.0 - sunElevationDegrees);
        // Adaptation takes the unscaled XYZ values, not the thousandths stored as zenith
        // luminance.
        toneMapper.SetWorldAdaptation(1.039 * sky.y - 0.702 * sky.x + 0.433 * sky.z, sky.y);
    }

    XyY Sun(const Vector3& direction, double zenithOffset = 0.0) const
    {
        XyY v;
        model.GetSunSkyXyY(direction, zenithOffset, &v.x, &v.y, &v.Y);
        return v;
    }

    // Unit vector with y up and north along -z: azimuth 0 gives -z, 90 gives +x and 180 gives +z.
    // At azimuth 0 it equals the sun direction used by Daylight.
    static Vector3 AtElevation(double degrees, double azimuthFromNorth)
    {
        const double e = Radians(degrees), a = Radians(azimuthFromNorth);
        return Vector3(std::sin(a) * std::cos(e), std::sin(e), -std::cos(a) * std::cos(e));
    }

    SkyColorModel model;
    ToneMapper toneMapper;
};

TEST_F(SkyColorModelTest, WithoutLightDirectionsTheSkyIsBlack)
{
    // Starting from ones shows that zero is written, not merely left in place.
    XyY v{1, 1, 1};
    model.GetSunSkyXyY(Vector3(0, 1, 0), 0.0, &v.x, &v.y, &v.Y);
    EXPECT_EQ(v.Y, 0.0);
    model.GetMoonSkyXyY(Vector3(0, 1, 0), 0.0, &v.x, &v.y, &v.Y);
    EXPECT_EQ(v.x, 0.0);
    EXPECT_EQ(model.SkyXYZ(Vector3(0, 1, 0), 0.0), Vector3());
}

// The Perez distribution is normalised so the zenith holds the zenith values.
// With a high sun the zenith is brighter and bluer than the horizon opposite
// the sun, which is paler (chromaticity nearer white).
TEST_F(SkyColorModelTest, PreethamNoonSkyIsBrighterAndBluerAtTheZenith)
{
    Daylight(Welkara::Preetham, 60.0);
    const XyY zenith = Sun(Vector3(0, 1, 0));
    EXPECT_NEAR(zenith.Y, model.GetSun().zenithLuminance, 1e-7 * zenith.Y);
    EXPECT_NEAR(zenith.x, model.GetSun().zenithX, 1e-7);

    const XyY horizonAway = Sun(AtElevation(2.0, 180.0));
    EXPECT_GT(horizonAway.x, zenith.x);
    EXPECT_GT(horizonAway.y, zenith.y);
    EXPECT_LT(horizonAway.Y, zenith.Y);
    // The display colour agrees: more blue than red overhead, less so low down.
    const Color top = model.SkyColorAt(Vector3(0, 1, 0), 0.0, toneMapper, SkyColorModel::Haze());
    const Color low = model.SkyColorAt(AtElevation(2.0, 180.0), 0.0, toneMapper, SkyColorModel::Haze());
    EXPECT_GT(top.b, top.r);
    // Ratios are compared because the two directions differ in brightness as well as hue.
    EXPECT_GT(low.r / low.b, top.r / top.b);
    // The circumsolar sky is the brightest.
    EXPECT_GT(Sun(AtElevation(55.0, 0.0)).Y, horizonAway.Y);
}

TEST_F(SkyColorModelTest, SunsetSkyReddensTowardTheSun)
{
    for (auto skyModel : {Welkara::Preetham, Welkara::HosekWilkie}) {
        Daylight(skyModel, 3.0);
        // Ten degrees of azimuth beside the sun, against the same height on the opposite side, so
        // only the angle to the sun differs. A larger x is redder.
        const XyY towardSun = Sun(AtElevation(3.0, 10.0));
        const XyY awayFromSun = Sun(AtElevation(3.0, 180.0));
        EXPECT_GT(towardSun.x, awayFromSun.x) << skyModel;
        EXPECT_GT(towardSun.Y, awayFromSun.Y) << skyModel;
    }
}

TEST_F(SkyColorModelTest, OvercastFollowsTheCosineLawInGrey)
{
    Daylight(Welkara::HosekWilkie, 40.0);
    model.SetMoonZenithValues(0.3, 0.3, 0.002);
    model.SetOvercast(true, 1.0);
    const double L = model.GetSun().zenithLuminance;
    const XyY zenith = Sun(Vector3(0, 1, 0));
    const XyY horizon = Sun(Vector3(1, 0, 0));
    EXPECT_NEAR(zenith.Y, L, 1e-12 * L);
    // The law is L * (1 + 2 * sin(elevation)) / 3, which gives L overhead and L / 3 at the
    // horizon.
    EXPECT_NEAR(horizon.Y, L / 3.0, 1e-9 * L);
    for (const XyY& v : {zenith, horizon, Sun(AtElevation(20.0, 77.0))}) {
        EXPECT_NEAR(v.x, 0.31, 1e-12);
        EXPECT_NEAR(v.y, 0.316, 1e-12);
    }
    XyY moon;
    model.GetMoonSkyXyY(Vector3(0, 0, 1), 0.0, &moon.x, &moon.y, &moon.Y);
    EXPECT_NEAR(moon.Y, 0.002 / 3.0, 1e-12);
    EXPECT_NEAR(moon.x, 0.31, 1e-12);

    // Half overcast mixes half and half.
    model.SetOvercast(false, 0.0);
    const XyY clear = Sun(Vector3(0, 1, 0));
    model.SetOvercast(true, 0.5);
    const XyY half = Sun(Vector3(0, 1, 0));
    EXPECT_NEAR(half.Y, 0.5 * L + 0.5 * clear.Y, 1e-9 * L);
    // 0.155 is half of the overcast grey's x of 0.31.
    EXPECT_NEAR(half.x, 0.5 * clear.x + 0.155, 1e-12);
}

TEST_F(SkyColorModelTest, TwilightBlendMixesHosekWilkieAndPerez)
{
    const Vector3 direction = AtElevation(30.0, 120.0);
    Daylight(Welkara::HosekWilkie, 20.0);
    model.SetTwilightBlend(0.0);
    const XyY hosek = Sun(direction);
    model.SetTwilightBlend(1.0);
    const XyY perez = Sun(direction);
    model.SetTwilightBlend(0.5);
    const XyY mixed = Sun(direction);
    EXPECT_NEAR(mixed.x, 0.5 * (hosek.x + perez.x), 1e-12);
    EXPECT_NEAR(mixed.y, 0.5 * (hosek.y + perez.y), 1e-12);
    EXPECT_NEAR(mixed.Y, 0.5 * (hosek.Y + perez.Y), 1e-9 * mixed.Y);

    // Daylight Hosek-Wilkie luminance is the Y radiance scaled by the altitude factor.
    model.SetTwilightBlend(0.0);
    // With the blend at 0 no Perez share enters the reading. The earlier value was taken at the
    // default factor, so expecting exactly half also fixes that default at 1.
    model.SetAltitudeFactor(0.5);
    EXPECT_NEAR(Sun(direction).Y, 0.5 * hosek.Y, 1e-9 * hosek.Y);
}

// The sun's light alone draws the sky in daylight while the moon's zenith
// luminance stays within the negligible share: there its light adds less
// than a thousandth to any direction's luminance, toward the moon and low in
// the sky away from the sun, far below a display level.
TEST_F(SkyColorModelTest, SunlightAloneHoldsInDaylightWithANegligibleMoon)
{
    const Vector3 moon = AtElevation(40.0, 180.0);
    struct Case {
        double sunElevation, moonShare;
        bool alone;
    };
    // The moon's limit lies from 1e-5 up to below 2e-5 of the sun's zenith luminance. A sun at 1.5
    // degrees still counts as daylight, while at 0.5 degrees the twilight blend rules it out even
    // with no moon.
    for (const Case& c : {Case{30.0, 0.0, true}, Case{30.0, 1e-5, true}, Case{30.0, 2e-5, false},
                          Case{1.5, 1e-5, true}, Case{0.5, 0.0, false}, Case{-5.0, 0.0, false}}) {
        SCOPED_TRACE(testing::Message() << c.sunElevation << " degrees, moon " << c.moonShare);
        Daylight(Welkara::HosekWilkie, c.sunElevation);
        model.SetLightDirections(AtElevation(c.sunElevation, 0.0), moon);
        model.SetMoonZenithValues(0.28, 0.29, c.moonShare * model.GetSun().zenithLuminance);
        // The moon has moved from straight down to 40 degrees high, so its normalisers are
        // computed again for a zenith angle of 50 degrees.
        model.ComputeNormalizers(Radians(90.0 - c.sunElevation), Radians(50.0));
        EXPECT_EQ(model.SunlightAlone(), c.alone);
        if (!c.alone) continue;
        for (const Vector3& d : {moon, AtElevation(2.0, 180.0), AtElevation(60.0, 90.0), AtElevation(89.0, 0.0)}) {
            const double both = model.SkyXYZ(d, 0.0, true).y;
            const double sun = Sun(d).Y * 1000.0;
            // The difference is the moon's share alone.
            EXPECT_LT(both - sun, 1e-3 * both);
        }
    }
}

TEST_F(SkyColorModelTest, ZenithOffsetTiltsTheView)
{
    Daylight(Welkara::Preetham, 45.0);
    // The offset moves theta only; the angle to the sun stays 45 degrees.
    const XyY tilted = Sun(Vector3(0, 1, 0), Radians(30.0));
    const SkyColorModel::BodyLight& sun = model.GetSun();
    // Looking straight up, theta would be 0, so the offset makes it 30 degrees. A sun 45 degrees
    // high is also 45 degrees from the zenith, hence gamma.
    const double theta = Radians(30.0), gamma = Radians(45.0);
    EXPECT_NEAR(tilted.Y, model.GetPreetham().PerezLuminance(theta, gamma) / sun.normLuminance * sun.zenithLuminance,
                1e-6 * tilted.Y);
    EXPECT_NEAR(tilted.x, model.GetPreetham().PerezX(theta, gamma) / sun.normX * sun.zenithX, 1e-6);
}

TEST_F(SkyColorModelTest, SkyColorAtTreatsDownwardViewsAsTheHorizonAndBlendsHaze)
{
    Daylight(Welkara::HosekWilkie, 30.0);
    const SkyColorModel::Haze none;
    const Color down = model.SkyColorAt(Vector3(0.0, -1.0, 0.0), 0.0, toneMapper, none);
    const Color raised = model.SkyColorAt(Vector3(0.0, 0.01, 0.0), 0.0, toneMapper, none);
    // Exact equality: a view straight down gets the very colour of one with y at 0.01.
    EXPECT_EQ(down, raised);
    EXPECT_EQ(down.a, 1.0f);

    SkyColorModel::Haze haze;
    haze.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    haze.density = 1.0;
    haze.distance = 0.5;
    const Vector3 direction(0.0, 1.0, 1.0);
    const Color clear = model.SkyColorAt(direction, 0.0, toneMapper, none);
    const Color hazy = model.SkyColorAt(direction, 0.0, toneMapper, haze);
    // The share of sky left after haze is exp(-density * distance / height), where sqrt(0.5) is
    // the height of (0, 1, 1) at unit length. Here it is exp(-0.707), about 0.493, so red gains
    // 0.507 from the haze and green only shrinks.
    const float f = static_cast<float>(std::exp(-0.5 / std::sqrt(0.5)));
    EXPECT_NEAR(hazy.r, clear.r * f + (1.0f - f), 1e-6);
    EXPECT_NEAR(hazy.g, clear.g * f, 1e-6);
    // The sky stays opaque, within the display range.
    EXPECT_EQ(hazy.a, 1.0f);
}

TEST_F(SkyColorModelTest, SingleBodyColorsTakeTheBrighterBody)
{
    Daylight(Welkara::Preetham, 30.0);
    model.SetMoonZenithValues(0.3, 0.3, 0.001);
    model.ComputeNormalizers(Radians(60.0), Radians(60.0));
    model.SetLightDirections(AtElevation(30.0, 0.0), AtElevation(30.0, 180.0));
    // Due east is equally far from both bodies, which stand at the same height north and south, so
    // their contributions differ only through their zenith values.
    const Vector3 direction = AtElevation(45.0, 90.0);
    const Vector3 both = model.SkyXYZ(direction, 0.0);
    model.SetSingleBodyColors(true);
    const Vector3 sunOnly = model.SkyXYZ(direction, 0.0);
    EXPECT_LT(sunOnly.y, both.y);
    XyY sun = Sun(direction);
    EXPECT_NEAR(sunOnly.y, 1000.0 * sun.Y, 1e-9 * sunOnly.y);
    // The sky box adds both regardless.
    EXPECT_EQ(model.SkyXYZ(direction, 0.0, true), both);
}

TEST_F(SkyColorModelTest, AverageHorizonColorSamplesAcrossTheFieldOfView)
{
    Daylight(Welkara::HosekWilkie, 10.0);
    // One sample evaluates start - fov/2 alone, where start = azimuth - 90 degrees.
    const double fov = Radians(40.0);
    const Color one = model.GetAverageHorizonColor(100.0, 5.0, fov, 1, 0.0, toneMapper);
    // Azimuth 100 less 90 is 10 degrees, and less half of the 40 degree view is -10. The azimuth
    // and elevation arguments are in degrees, but the field of view is in radians.
    const double a = Radians(10.0) - fov / 2;
    const Color single = model.SkyColorAt(Vector3(std::cos(a), std::sin(Radians(5.0)), std::sin(a)), 0.0,
                                          toneMapper, SkyColorModel::Haze());
    EXPECT_FALSE(std::isnan(one.r));
    EXPECT_NEAR(one.r, single.r, 1e-6);
    EXPECT_NEAR(one.b, single.b, 1e-6);

    // A count of 0 behaves as one sample instead of dividing by zero.
    EXPECT_EQ(model.GetAverageHorizonColor(100.0, 5.0, fov, 0, 0.0, toneMapper), one);

    const Color many = model.GetAverageHorizonColor(100.0, 5.0, fov, 8, 0.0, toneMapper);
    EXPECT_EQ(many.a, 1.0f);
    for (float c : {many.r, many.g, many.b}) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, 1.0f);
    }
}

TEST_F(SkyColorModelTest, InverseGammaFollowsTheSkyModel)
{
    // The first value serves Preetham and the second Hosek-Wilkie. Both are kept, so switching the
    // model is enough to change the answer.
    model.SetInverseGammas(0.45, 0.5);
    model.SetSkyModel(Welkara::HosekWilkie);
    EXPECT_EQ(model.GetInverseGamma(), 0.5);
    model.SetSkyModel(Welkara::Preetham);
    EXPECT_EQ(model.GetInverseGamma(), 0.45);
}

} // namespace
