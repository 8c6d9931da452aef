#include "model/SolarSpectrum.h"
#include "model/Spectrum.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/SkyModel.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Welkara::Configuration;
using Welkara::SolarSpectrum;
using Welkara::Spectrum;
using Welkara::Vector3;

constexpr double Pi = 3.14159265;

double Radians(double degrees) { return degrees * Pi / 180.0; }

// Configuration keys are process-wide: each test starts from an empty table.
class SolarSpectrumTest : public ::testing::Test {
protected:
    SolarSpectrumTest() { Configuration::Clear(); }
    ~SolarSpectrumTest() override { Configuration::Clear(); }

    // Transmitted and scattered XYZ for a sun at a zenith angle in degrees.
    void Light(double zenithDegrees, double turbidity, double altitude, Vector3* direct,
               Vector3* diffuse) const
    {
        Spectrum transmitted, scattered;
        const double z = Radians(zenithDegrees);
        sun.ApplyAtmosphericTransmittance(z, std::cos(z), turbidity, altitude, &transmitted, &scattered,
                                          Welkara::HosekWilkie);
        *direct = SolarSpectrum::ToXYZ(transmitted);
        *diffuse = SolarSpectrum::ToXYZ(scattered);
    }

    SolarSpectrum sun;
};

// The grid takes the first row above the next wavelength, so the table is
// sampled half a step late.
TEST_F(SolarSpectrumTest, SamplesTheExtraterrestrialTableOneRowAhead)
{
    EXPECT_DOUBLE_EQ(sun[0], 1033.8);
    EXPECT_DOUBLE_EQ(sun[1], 1479.1);
    EXPECT_DOUBLE_EQ(sun[2], 1479.1);
    EXPECT_DOUBLE_EQ(sun[3], 1701.3);
    EXPECT_DOUBLE_EQ(sun[36], 1840.0); // 560 nm: the 0.57 row
    EXPECT_DOUBLE_EQ(sun[80], 1148.0);
}

TEST_F(SolarSpectrumTest, EqualEnergySpectrumIsTheWhitePoint)
{
    Spectrum flat;
    flat.Fill(1.0);
    const Vector3 xyz = SolarSpectrum::ToXYZ(flat);
    const double sum = xyz.x + xyz.y + xyz.z;
    EXPECT_NEAR(xyz.x / sum, 1.0 / 3.0, 2e-4);
    EXPECT_NEAR(xyz.y / sum, 1.0 / 3.0, 2e-4);
    // The 5 nm sums of each matching function (380 nm has no weight here).
    EXPECT_NEAR(xyz.x, 21.37, 0.02);
    EXPECT_NEAR(xyz.y, 21.37, 0.02);
    EXPECT_NEAR(xyz.z, 21.37, 0.04);
}

TEST_F(SolarSpectrumTest, MatchingFunctionsHaveThePublishedAnchors)
{
    // A spike at one sample reads the matching values of its wavelength.
    Spectrum spike;
    spike[36] = 1.0; // 560 nm
    const Vector3 at560 = SolarSpectrum::ToXYZ(spike);
    EXPECT_DOUBLE_EQ(at560.x, 0.5945);
    EXPECT_DOUBLE_EQ(at560.y, 0.9950);
    EXPECT_DOUBLE_EQ(at560.z, 0.0039);

    Spectrum last;
    last[80] = 1.0; // 780 nm
    EXPECT_EQ(SolarSpectrum::ToXYZ(last), Vector3(0.0, 0.0, 0.0));

    // Sample 0 (380 nm) is never used.
    Spectrum first;
    first[0] = 1.0;
    EXPECT_EQ(SolarSpectrum::ToXYZ(first), Vector3(0.0, 0.0, 0.0));
}

TEST_F(SolarSpectrumTest, RedShiftPairsMatchingValuesWithLaterSamples)
{
    Configuration::Set("spectrum-red-shift", "2");
    Spectrum spike;
    spike[3] = 1.0;
    // Only the 385 nm matching values (entry 1) read sample 3.
    const Vector3 xyz = SolarSpectrum::ToXYZ(spike);
    Configuration::Clear();
    Spectrum reference;
    reference[1] = 1.0;
    EXPECT_EQ(xyz, SolarSpectrum::ToXYZ(reference));

    // The last two entries repeat sample 80.
    Configuration::Set("spectrum-red-shift", "2");
    Spectrum end;
    end[80] = 1.0;
    const Vector3 shifted = SolarSpectrum::ToXYZ(end);
    Configuration::Clear();
    Spectrum tail;
    tail[78] = tail[79] = tail[80] = 1.0;
    EXPECT_DOUBLE_EQ(shifted.x, SolarSpectrum::ToXYZ(tail).x);
    EXPECT_GT(shifted.x, 0.0);
}

TEST_F(SolarSpectrumTest, LightAtOrBelowTheHorizonIsZero)
{
    // The horizon as the sky update finds it (acos of a zero sine), and below.
    for (double z : {std::acos(0.0), Radians(95.0)}) {
        Spectrum transmitted, scattered;
        transmitted.Fill(7.0);
        scattered.Fill(7.0);
        sun.ApplyAtmosphericTransmittance(z, std::cos(z), 3.0, 0.0, &transmitted, &scattered,
                                          Welkara::Preetham);
        EXPECT_EQ(SolarSpectrum::ToXYZ(transmitted), Vector3(0.0, 0.0, 0.0)) << z;
        EXPECT_EQ(SolarSpectrum::ToXYZ(scattered), Vector3(0.0, 0.0, 0.0)) << z;
    }
}

// One sample of the model worked by hand: 550 nm (sample 34, which holds the
// 0.57 um row, 1840; no gas absorption but ozone 0.085), sun at the zenith,
// turbidity 2, sea level.
TEST_F(SolarSpectrumTest, DirectIrradianceFollowsTheModelAtOneWavelength)
{
    Spectrum transmitted, scattered;
    sun.ApplyAtmosphericTransmittance(0.0, 1.0, 2.0, 0.0, &transmitted, &scattered, Welkara::HosekWilkie);

    const double lambda = 0.55;
    const double M = 1.0 / (1.0 + 0.50572 * std::pow(96.07995, -1.6364));
    const double Tr = std::exp(-M / (std::pow(lambda, 4) * (115.6406 - 1.3366 / (lambda * lambda))));
    const double beta = 0.04608 * 2.0 - 0.04586;
    const double Ta = std::exp(-beta * std::pow(2.0 * lambda, -1.206) * M);
    const double To = std::exp(-0.085 * 0.35 * 1.003454 / std::sqrt(1.0 + 0.006908));
    EXPECT_NEAR(transmitted[34], 1840.0 * Tr * Ta * To, 1e-9);
    EXPECT_GT(scattered[34], 0.0);
}

TEST_F(SolarSpectrumTest, TransmittanceFallsWithAirMass)
{
    Vector3 previousDirect, previousDiffuse;
    Light(0.0, 3.0, 0.0, &previousDirect, &previousDiffuse);
    for (double zenith : {30.0, 60.0, 75.0, 85.0, 89.0}) {
        Vector3 direct, diffuse;
        Light(zenith, 3.0, 0.0, &direct, &diffuse);
        EXPECT_LT(direct.y, previousDirect.y) << zenith;
        // A lower sun loses blue first: the direct light reddens.
        EXPECT_GT(direct.x / direct.z, previousDirect.x / previousDirect.z) << zenith;
        previousDirect = direct;
    }
}

TEST_F(SolarSpectrumTest, HazeAndAltitudeChangeTheLight)
{
    Vector3 clearDirect, clearDiffuse, hazyDirect, hazyDiffuse, highDirect, highDiffuse;
    Light(40.0, 2.0, 0.0, &clearDirect, &clearDiffuse);
    Light(40.0, 8.0, 0.0, &hazyDirect, &hazyDiffuse);
    Light(40.0, 2.0, 5000.0, &highDirect, &highDiffuse);
    EXPECT_LT(hazyDirect.y, clearDirect.y);
    EXPECT_GT(hazyDiffuse.y, clearDiffuse.y);
    EXPECT_GT(highDirect.y, clearDirect.y);

    // The clear sky's diffuse light is bluer than the sun's direct light.
    const double diffuseX = clearDiffuse.x / (clearDiffuse.x + clearDiffuse.y + clearDiffuse.z);
    const double directX = clearDirect.x / (clearDirect.x + clearDirect.y + clearDirect.z);
    EXPECT_LT(diffuseX, directX);
}

TEST_F(SolarSpectrumTest, AirMassModelsAgreeOverheadAndDifferNearTheHorizon)
{
    Vector3 defaultDirect, direct, diffuse;
    Light(0.0, 3.0, 0.0, &defaultDirect, &diffuse);
    for (const char* model : {"NREL", "ICQ", "Kasten-Young"}) {
        Configuration::Set("air-mass-model", model);
        Light(0.0, 3.0, 0.0, &direct, &diffuse);
        EXPECT_NEAR(direct.y / defaultDirect.y, 1.0, 0.01) << model;
    }

    Configuration::Set("air-mass-model", "NREL");
    Vector3 nrel;
    Light(89.0, 3.0, 0.0, &nrel, &diffuse);
    Configuration::Set("air-mass-model", "ICQ");
    Vector3 icq;
    Light(89.0, 3.0, 0.0, &icq, &diffuse);
    EXPECT_NE(nrel.y, icq.y);
}

} // namespace
