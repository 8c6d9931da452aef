/*
 * Computes the direct and the scattered sunlight at the ground per wavelength, and sums a spectrum
 * to XYZ. The constructor fills the samples from the table of irradiance above the atmosphere;
 * ApplyAtmosphericTransmittance dims them by one factor per absorber or scatterer, and ToXYZ can
 * take either of its results. The absorption tables are read by sample index, so they must follow
 * the same wavelength grid as Wavelength.
 */
#include "SolarSpectrum.h"

#include "SkyDataTables.h"
#include "SpectralTables.h"
#include "core/ConfigValue.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/SkyModel.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Welkara {

namespace {

// Optical air mass term added to cos Z; Z in degrees. Without a configured
// model the Kasten-Young fit is used, the most accurate of the three near the
// horizon.
double AirMassTerm(double zenithDegrees, double cosZenith)
{
    const char* model = nullptr;
    // An unknown name falls through to the default fit. The powers need a base above 0, which
    // holds because the caller returns at 90 degrees. Near the horizon the default term is about
    // 0.026, which holds the air mass to about 38 where 1 / cos Z would grow without bound.
    if (Configuration::GetString("air-mass-model", model) && model) {
        if (std::strcmp(model, "NREL") == 0)
            return 0.15 * std::pow(93.885 - zenithDegrees, -1.253);
        if (std::strcmp(model, "ICQ") == 0)
            return 0.025 * std::exp(-11.0 * cosZenith);
    }
    return 0.50572 * std::pow(96.07995 - zenithDegrees, -1.6364);
}

} // namespace

SolarSpectrum::SolarSpectrum()
{
    double x = 0.38;
    for (int j = 0; j < SpectrumSampleCount; ++j) {
        x += 0.005;
        // Stands when no row lies above x, so wavelengths past the table's end take its last
        // value.
        double value = ExtraterrestrialIrradiance[ExtraterrestrialRowCount - 1];
        for (int row = 1; row < ExtraterrestrialRowCount; ++row) {
            // Takes the first row above x without interpolating, which needs the rows in rising
            // order of wavelength.
            if (ExtraterrestrialWavelengths[row] > x) {
                value = ExtraterrestrialIrradiance[row];
                break;
            }
        }
        samples[j] = value;
    }
}

void SolarSpectrum::ApplyAtmosphericTransmittance(double zenithAngle, double cosZenith,
                                                  double turbidity, double altitude,
                                                  Spectrum* transmitted, Spectrum* scattered,
                                                  int skyModel) const
{
    const double Z = zenithAngle * 180.0 / Pi();
    const double c = cosZenith;
    // Turbidity 1 gives 0.00022, almost no aerosol, and 2 gives 0.0463. Below about 0.995 it turns
    // negative and the aerosol would amplify the light.
    const double beta = 0.04608 * turbidity - 0.04586;

    // A sun at or below the horizon gives no light, and the air mass below is not evaluated there.
    if (Z >= 90.0) {
        transmitted->Fill(0.0);
        scattered->Fill(0.0);
        return;
    }

    // Altitude must come in the same scaled units. By default a height of 8435 m cuts the air mass
    // to 1/e, about 0.37 of its ground value.
    const double scaleHeight = ConfigDouble("atmosphere-scale-height-meters", 8435.0) * UnitScale;
    const double M = 1.0 / (c + AirMassTerm(Z, c)) * ConfigDouble("air-mass-multiplier", 1.0)
                     * std::exp(-altitude / scaleHeight);

    const double O3 = ConfigDouble("atmosphere-ozone-mass", 0.35);
    // Ozone has its own air mass, about 1 overhead and 12 at the horizon, which altitude and the
    // multiplier leave alone.
    const double Mo = 1.003454 / std::sqrt(c * c + 0.006908);
    const double W = ConfigDouble("atmosphere-water-vapor-mass", 2.5);
    const double rg = skyModel == HosekWilkie ? ConfigDouble("ground-albedo-hosek", 0.3)
                                              : ConfigDouble("ground-albedo-preetham", 0.3);

    // Aerosol forward-scattering fraction for an asymmetry factor of 0.65.
    const double ALG = std::log(0.35);
    const double AFS = ALG * (1.459 + ALG * (0.1595 + 0.4129 * ALG));
    const double BFS = ALG * (0.0783 - ALG * (0.3824 + 0.5874 * ALG));
    // Rises from 0.5 with the sun at the horizon to about 0.90 overhead. FsP is the same
    // expression at a cosine of 1 / 1.8.
    const double Fs = 1.0 - 0.5 * std::exp((AFS + BFS * c) * c);
    const double FsP = 1.0 - 0.5 * std::exp((AFS + BFS / 1.8) / 1.8);

    // Primed values are the same transmittances at the air mass 1.8 of the
    // sky's reflectance back toward the ground.
    const double MP = 1.8;
    for (int j = 0; j < SpectrumSampleCount; ++j) {
        const double lambda = Wavelength(j);
        const double H0 = samples[j];
        const double ao = OzoneAbsorption[j];
        const double au = MixedGasAbsorption[j];
        const double aw = WaterVaporAbsorption[j];

        // Falls with about the fourth power of the wavelength in micrometres: 0.36 at 0.4 but
        // 0.098 at 0.55, so blue is scattered most.
        const double rayleighDepth = 1.0 / (std::pow(lambda, 4.0) * (115.6406 - 1.3366 / (lambda * lambda)));
        const double Tr = std::exp(-M * rayleighDepth);
        const double TrP = std::exp(-MP * rayleighDepth);

        const double alpha = lambda < 0.5 ? 1.0274 : 1.206;
        // At 0.5 the base is 1 and the depth is beta for either exponent, so the switch of alpha
        // makes no jump.
        const double ta = beta * std::pow(2.0 * lambda, -alpha);
        const double Ta = std::exp(-ta * M);

        const double lnRatio = std::log(lambda / 0.4);
        const double w = 0.945 * std::exp(-0.095 * lnRatio * lnRatio);
        // w is the scattered share of the aerosol depth, so Taa (absorption) times Tas
        // (scattering) equals Ta.
        const double Taa = std::exp(-(1.0 - w) * ta * M);
        const double Tas = std::exp(-w * ta * M);
        const double TaaP = std::exp(-(1.0 - w) * ta * MP);
        const double TasP = std::exp(-w * ta * MP);

        const double Tw = std::exp(-0.2385 * aw * W * M / std::pow(1.0 + 20.07 * aw * W * M, 0.45));
        // The air mass 1.8 is already multiplied into these numbers (0.2385 * 1.8 = 0.4293, 20.07
        // * 1.8 = 36.126), and likewise in TuP. A change of MP must be carried into them by hand.
        const double TwP = std::exp(-0.4293 * aw * W / std::pow(1.0 + 36.126 * aw * W, 0.45));
        const double To = std::exp(-ao * O3 * Mo);
        const double Tu = std::exp(-1.41 * au * M / std::pow(1.0 + 118.3 * au * M, 0.45));
        const double TuP = std::exp(-2.538 * au / std::pow(1.0 + 212.94 * au, 0.45));

        // Measured on a surface facing the sun; the cosine for level ground enters only in the
        // diffuse sum.
        const double Id = H0 * Tr * Ta * Tw * To * Tu;
        (*transmitted)[j] = Id;

        const double D = H0 * c * To * Tw * Tu * Taa;
        const double Ir = 0.5 * D * (1.0 - std::pow(Tr, 0.95));
        const double Ia = D * std::pow(Tr, 1.5) * (1.0 - Tas) * Fs;
        const double rs = TuP * TwP * TaaP * (0.5 * (1.0 - TrP) + (1.0 - FsP) * TrP * (1.0 - TasP));
        // Reaches 1 at 0.45, so the correction ends without a step.
        const double Cs = lambda <= 0.45 ? std::pow(lambda + 0.55, 1.8) : 1.0;

        // The fraction sums the repeated bounces between ground and sky: albedo 0.3 and rs 0.1 add
        // 0.03 / 0.97, about 3 percent. It needs rs * rg below 1.
        const double diffuse = ((Id * c + Ir + Ia) * rg * rs / (1.0 - rs * rg) + Ir + Ia) * Cs;
        (*scattered)[j] = std::max(diffuse, 0.0);
    }
}

Vector3 SolarSpectrum::ToXYZ(const Spectrum& spectrum)
{
    int shift = 0;
    Configuration::GetInt("spectrum-red-shift", shift);
    Vector3 xyz;
    for (int k = 1; k < SpectrumSampleCount; ++k) {
        // A shift of 2 weights sample 12 with row 10, so longer wavelengths count as shorter ones;
        // the clamp repeats the end sample. The sum is not multiplied by the wavelength step.
        const int sample = std::clamp(k + shift, 1, SpectrumSampleCount - 1);
        const double s = spectrum[sample];
        xyz.x += Cie1931ColorMatching[k][0] * s;
        xyz.y += Cie1931ColorMatching[k][1] * s;
        xyz.z += Cie1931ColorMatching[k][2] * s;
    }
    return xyz;
}

} // namespace Welkara
