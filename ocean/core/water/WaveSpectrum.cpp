/*
 * Turns wind settings and a wave vector into a variance density. The constructor reduces the
 * settings to constants for the effective spectrum type, SpectrumBin::Make prepares the terms of
 * one wave vector, and Value joins the two. Bins hold nothing of wind or fetch, but their omega is
 * measured against peakOmega_, so bin and settings need the same gravity.
 */
#include "WaveSpectrum.h"

#include "FastExp.h"
#include "GammaFunction.h"

#include "shared/Pi.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {

constexpr float kOneOverTwoSqrtPi = 0.28209479f; // 1 / (2 sqrt(pi))
constexpr float kOneOverTwoPi = 0.15915494f;      // spreading of a sea from every direction
constexpr float kPeakEnhancement = 3.3f;          // JONSWAP gamma
// Dimensionless fetch g F / U^2 beyond which a sea stops growing: there the
// JONSWAP peak frequency, 22 (g^2 / U F)^(1/3), falls to the fully developed
// (Pierson-Moskowitz) one, 0.855 g / U.
constexpr float kFullyDevelopedFetch = (22.0f / 0.855f) * (22.0f / 0.855f) * (22.0f / 0.855f);

} // namespace

float DispersionFrequency(float k, float gravity, float depth, float loopPeriod)
{
    float omega = std::sqrt(gravity * k * std::tanh(k * std::max(1.0f, depth)));
    if (loopPeriod > 0.0f) {
        const double cyclesPerRadian = loopPeriod / kTwoPi;
        // Drops the fraction of a cycle: omega 1.0 with a period of 10 makes 1.59 cycles, cut to
        // 1, so omega becomes 0.628.
        omega = static_cast<float>(std::trunc(omega * cyclesPerRadian) / cyclesPerRadian);
    }
    return omega;
}

SpectrumBin SpectrumBin::Make(float kx, float kz, float gravity, float jacobianGravity, float depth,
                              float loopPeriod)
{
    SpectrumBin bin;
    bin.k2 = kx * kx + kz * kz;
    // Keeps the divisions by k finite at the origin, where khatx and khatz still come out 0.
    if (bin.k2 == 0.0f) bin.k2 = 1e-6f;
    const float k = std::sqrt(bin.k2);
    bin.omega = DispersionFrequency(k, gravity, depth, loopPeriod);
    bin.omega5 = bin.omega * bin.omega * bin.omega * bin.omega * bin.omega;
    bin.khatx = kx / k;
    bin.khatz = kz / k;
    bin.invK4 = 1.0f / (bin.k2 * bin.k2);
    bin.negInvK2 = -1.0f / bin.k2;
    bin.angle = (bin.khatx == 0.0f && bin.khatz == 0.0f) ? 0.0f : std::atan2(-bin.khatz, bin.khatx);
    // Deep-water d(omega)/dk is sqrt(g / k) / 2; the further 1 / k comes from the polar area
    // element k dk dtheta.
    bin.jacobian = (1.0f / (2.0f * k)) * std::sqrt(jacobianGravity / k);
    bin.period = kTwoPiF / bin.omega;
    return bin;
}

WaveSpectrum::WaveSpectrum(const Settings& settings) : settings_(settings), effectiveType_(settings.type)
{
    const float g = settings.gravity;
    const float u = settings.windSpeed;
    if (effectiveType_ == JONSWAP && settings.fetch == 0.0f) effectiveType_ = PIERSON_MOSKOWITZ;

    switch (effectiveType_) {
    case PHILLIPS: {
        sinTheta_ = std::sin(settings.waveDirection);
        cosTheta_ = std::cos(settings.waveDirection);
        const float largest = u * u / g; // largest wave arising from this wind
        largest_ = largest;
        invL2_ = 1.0f / (largest * largest);
        const float smallest = largest * 0.001f;
        smallL2_ = smallest * smallest;
        break;
    }
    case PIERSON_MOSKOWITZ:
    case JONSWAP:
        if (effectiveType_ == PIERSON_MOSKOWITZ) {
            alpha_ = settings.piersonMoskowitzConstant;
            peakOmega_ = 0.855f * g / u;
        } else {
            // A longer fetch adds nothing to a fully developed sea.
            const float f = u > 0.0f ? std::min(settings.fetch, kFullyDevelopedFetch * u * u / g) : settings.fetch;
            alpha_ = settings.jonswapConstant * std::pow(u * u / (f * g), 0.22f);
            peakOmega_ = 22.0f * std::cbrt(g * g / (u * f));
        }
        // Phillips takes the wind along (sin, cos) of waveDirection in x and z; atan2(-z, x) of
        // that vector is waveDirection - pi/2, so both families share one heading.
        referenceAngle_ = settings.waveDirection - kPiF / 2.0f;
        if (referenceAngle_ < -kPiF) referenceAngle_ += kTwoPiF;
        spreadingScale_ = 11.5f * std::pow(g / (peakOmega_ * u), 2.5f);
        break;
    default:
        known_ = false;
        break;
    }
}

float WaveSpectrum::Value(const SpectrumBin& bin) const
{
    switch (effectiveType_) {
    case PHILLIPS: return Phillips(bin);
    case PIERSON_MOSKOWITZ: return Directional(bin, false);
    case JONSWAP: return Directional(bin, true);
    default: return 0.0f;
    }
}

float WaveSpectrum::Phillips(const SpectrumBin& bin) const
{
    // Cosine between wave and wind. It enters squared below, so only the filter tells waves
    // against the wind from those along it.
    const float c = bin.khatx * sinTheta_ + bin.khatz * cosTheta_;
    float filter = 1.0f;
    if (settings_.confusedSea) filter = 0.5f;
    else if (c < 0.0f) filter = settings_.reflectionFilter;
    const float p = settings_.phillipsConstant * FastExp(bin.negInvK2 * invL2_) * c * c * bin.invK4
                    * FastExp(-bin.k2 * smallL2_) * filter;
    return std::max(settings_.precisionLimit, p);
}

float WaveSpectrum::Directional(const SpectrumBin& bin, bool jonswap) const
{
    // Without wind, peakOmega_ came from a division by zero; the negated test turns away NaN as
    // well.
    if (!(settings_.windSpeed > 0.0f)) return 0.0f;
    const float g = settings_.gravity;
    const float omega = bin.omega;
    const float ratio = peakOmega_ / omega;
    const float ratio2 = ratio * ratio;
    float s = alpha_ * g * g / bin.omega5 * FastExp(-1.25f * ratio2 * ratio2);
    if (jonswap) {
        const float sigma = omega <= peakOmega_ ? 0.07f : 0.09f;
        const float offset = omega - peakOmega_;
        const float r = FastExp(-(offset * offset) / (2.0f * sigma * sigma * peakOmega_ * peakOmega_));
        s *= std::pow(kPeakEnhancement, r);
    }
    // std::max returns its first argument when s is NaN, so the limit must stay first.
    s = std::max(settings_.precisionLimit, s);

    // Every spreading spends the same energy over the circle: a confused
    // sea is the wind's sea from all directions alike.
    float spreading = kOneOverTwoPi;
    if (!settings_.confusedSea) {
        // Spreading is tightest at the peak: with a scale of 17 the exponent drops to 0.53 at half
        // the peak frequency and 3.0 at twice it.
        const float mu = omega <= peakOmega_ ? 5.0f : -2.5f;
        const float exponent = spreadingScale_ * std::pow(omega / peakOmega_, mu);
        float delta = referenceAngle_ - bin.angle;
        // Brings the difference within half a turn, so that the cosine of its half does not go
        // negative: 3.0 - (-2.0) = 5.0 becomes -1.28. One turn is enough while both angles lie
        // within -pi to pi.
        if (delta >= kPiF) delta -= kTwoPiF;
        else if (delta <= -kPiF) delta += kTwoPiF;
        // The gamma ratio scales the lobe to integrate to 1 over the circle; an exponent of 0
        // gives 1 / (2 pi), the confused-sea value.
        const double gammaRatio = Gamma(exponent + 1.0) / Gamma(exponent + 0.5);
        spreading = static_cast<float>(gammaRatio) * kOneOverTwoSqrtPi
                    * std::pow(std::cos(delta / 2.0f), 2.0f * exponent);
        // Directly opposite the wind, rounding can leave the cosine slightly below zero, and pow
        // then returns NaN.
        if (std::isnan(spreading) || spreading < settings_.precisionLimit) spreading = settings_.precisionLimit;
    }
    return spreading * s * bin.jacobian;
}

float WaveSpectrum::PeakWavelength() const
{
    if (!known_ || !(settings_.windSpeed > 0.0f)) return 0.0f;
    // Phillips: k^-4 exp(-1 / (k L)^2) peaks at k = 1 / (L sqrt 2).
    if (effectiveType_ == PHILLIPS) return kTwoPiF * 1.4142136f * largest_;
    // Inverts the deep-water relation omega^2 = g k: Pierson-Moskowitz at wind 10 and gravity 9.81
    // peaks at 0.839 rad/s, a wavelength of about 87.6.
    return kTwoPiF * settings_.gravity / (peakOmega_ * peakOmega_);
}

} // namespace Marova
