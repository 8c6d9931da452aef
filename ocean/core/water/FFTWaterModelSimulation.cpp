// The per-frame part of FFTWaterModel: spectrum regeneration, time evolution
// and the CPU synthesis of height, slope and displacement fields.
#include "FFTWaterModel.h"

#include "Float4.h"
#include "KVector.h"
#include "SpectrumEvolution.h"
#include "WaveSpectrum.h"

#include <Marova/Environment.h>
#include <Marova/Swell.h>

#include "fft/FFT.h"
#include "fft/FFTCPU.h"
#include "base/LogMessage.h"
#include "base/SeaFrame.h"
#include "shared/Pi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Marova {

namespace {


// A tile holds a sea whose peak wavelength spans at least this many of its
// cells (from 6 m/s up the shipped 1,024 m tile of 128 points does; a third
// of the variance lies beyond the peak, and much of it is lost when the
// cells are coarser). Lighter airs get the tile halved until it does, but
// not below a 128th of the configured tile, where a float texture coordinate
// across a world of 100 km no longer tells its cells apart, nor below this
// many times the longest swell's wavelength (a swell's wavelength is rounded
// to the tile's over a whole number of waves: within a few percent at four).
// A wind sea whose peak would still be shorter than two cells, where the
// grid holds none of it (sea state 2: 4.9 m wavelets beside a 200 m swell on
// 8 m cells), gets the tile halved on as long as the swell still fits once.
constexpr float kPeakCells = 3.0f;
constexpr float kSmallestTileScale = 1.0f / 128.0f;
constexpr float kSwellsPerTile = 4.0f;
constexpr float kLeastPeakCells = 2.0f;

// The transforms take the time as a float, and their sines take w t: past
// this span (s) from the phases' origin the origin moves on by whole spans,
// so that the float time keeps a step of half a millisecond and w t a
// hundredth of a radian (at 1e6 s the step was 1/16 s, and at 1e18 s the
// sines' reduction failed: heights of 1e13 m).
constexpr double kPhaseSpan = 4096.0;

// sqrt by halving the float's exponent bits: within a few percent, and the
// spectrum is random-scaled anyway.
float ApproximateSqrt(float value)
{
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    bits = (bits >> 1) + 0x1fc00000;
    float result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

} // namespace

bool FFTWaterModel::Update(double time, const SeaFrame& frame)
{
    if (!environment_) return false;
    const double speed = frame.windSpeed, fetch = frame.fetch;
    currentNoiseAmplitude_ = static_cast<float>(noiseAmplitude_ * speed / 10.0);

    // A calm sea without swells keeps its last field from the third frame on.
    if (speed == 0.0 && environment_->GetSwells().empty()) {
        const bool frozen = calmFrameCount_ >= 2;
        if (!frozen) ++calmFrameCount_;
        if (frozen) {
            time_ = time;
            return true;
        }
    } else {
        calmFrameCount_ = 0;
    }

    const bool result = RunFrame(static_cast<float>(speed), time, static_cast<float>(fetch));
    time_ = time;
    return result;
}

void FFTWaterModel::TurnPhases(double seconds)
{
    // Each wave of h0 moves on by its own w seconds, as the evolution would
    // have taken it: h0(k) e^(iwt) + conj(h0(-k)) e^(-iwt) at t + s is the
    // same with h0 e^(iws) at t, and -k has the frequency of k.
    if (seconds == 0.0 || nx_ == 0 || ny_ == 0) return;
    const float gravity = static_cast<float>(gravity_ / environment_->GetUnitScale());
    const bool noTile = tileSizeX_ == 0.0f || tileSizeY_ == 0.0f;
    const float stepX = noTile ? 0.0f : kTwoPiF / tileSizeX_;
    const float stepZ = noTile ? 0.0f : kTwoPiF / tileSizeY_;
    for (int i = 0; i <= nx_; ++i) {
        for (int j = 0; j <= ny_; ++j) {
            // The k-vector table's k and frequency, as the evolution has them.
            const float kx = (j - ny_ / 2) * stepX, kz = (i - nx_ / 2) * stepZ;
            const float omega = DispersionFrequency(std::sqrt(kx * kx + kz * kz), gravity, depth_, loopPeriod_);
            const double phase = std::fmod(static_cast<double>(omega) * seconds, 2.0 * M_PI);
            std::complex<float>& h = h0_[i * (ny_ + 1) + j];
            h = std::complex<float>(std::complex<double>(h) * std::polar(1.0, phase));
        }
    }
}

bool FFTWaterModel::RunFrame(float windSpeed, double fullTime, float fetch)
{
    if (!fft_ || !h0_) return false;
    const float timeStep = previousTime_ != 0.0 ? static_cast<float>(fullTime - previousTime_) : 0.0f;
    previousTime_ = fullTime;
    const double origin = kPhaseSpan * std::trunc(fullTime / kPhaseSpan);
    const float time = static_cast<float>(fullTime - origin);

    if (depth_ != lastDepth_ || shallowWaterParameter_ != lastShallowWaterParameter_
        || loopPeriod_ != lastLoopPeriod_) {
        ComputeFrequencies();
        lastDepth_ = depth_;
        lastShallowWaterParameter_ = shallowWaterParameter_;
        lastLoopPeriod_ = loopPeriod_;
    }

    bool h0Changed = false;
    bool userSpectrumCleared = false;
    if (userSpectrumPending_) {
        userSpectrumPending_ = false;
        if (userSpectrum_) {
            std::memcpy(static_cast<void*>(h0_), userSpectrum_,
                        sizeof(std::complex<float>) * (nx_ + 1) * (ny_ + 1));
        } else {
            userSpectrumCleared = true;
        }
        h0Changed = true;
    }
    if (!userSpectrum_
        && (windSpeed != lastWindSpeed_ || waveDirection_ != lastWaveDirection_ || fetch != lastFetch_
            || swellsChanged_ || userSpectrumCleared)) {
        RegenerateH0(windSpeed, fetch);
        lastWindSpeed_ = windSpeed;
        lastWaveDirection_ = waveDirection_;
        lastFetch_ = fetch;
        swellsChanged_ = false;
        h0Changed = true;
    }

    // A new h0 holds the phases of time 0; one kept those of the last origin.
    if (h0Changed) {
        TurnPhases(origin);
    } else if (origin != phaseOrigin_) {
        TurnPhases(origin - phaseOrigin_);
        h0Changed = true;
    }
    phaseOrigin_ = origin;

    if (h0Changed) MeasureHeightDeviation();

    if (fft_->WritesOutputTextures()) {
        if (textureUpdateFrameDelayed_) fft_->UpdateOutputTextures(0.0, nullptr, nullptr);
        return fft_->TransformEndToEnd(h0_, time, timeStep, choppiness_, std::max(1.0f, depth_), loopPeriod_,
                                       h0Changed);
    }

    if (h0Changed) evolution_->SetAmplitudes(h0_, nx_);
    using Field = SpectrumEvolution::Field;
    Field fields[5];
    float* outputs[5];
    int count = 0;
    auto add = [&](Field field, float* output) {
        fields[count] = field;
        outputs[count++] = output;
    };
    add(SpectrumEvolution::HEIGHT, heightField_);
    if (exactNormals_) {
        add(SpectrumEvolution::SLOPE_X, slopeXField_);
        add(SpectrumEvolution::SLOPE_Z, slopeZField_);
    }
    if (choppinessEnabled_) {
        add(SpectrumEvolution::DISPLACEMENT_X, displacementXField_);
        add(SpectrumEvolution::DISPLACEMENT_Z, displacementZField_);
    }

    bool transformed = false;
    if (cpuFFT_) {
        // Every field's half spectrum is evolved straight into its
        // transform's input in one pass.
        transformed = cpuFFT_->InverseTransform2D(
            [this, &fields, time](std::complex<float>* const* halfSpectra, int fieldCount) {
                std::complex<float>* spectra[5] = {};
                for (int field = 0; field < fieldCount; ++field) spectra[fields[field]] = halfSpectra[field];
                evolution_->Evolve(time, spectra[0], spectra[1], spectra[2], spectra[3], spectra[4]);
                for (int field = 0; field < fieldCount; ++field) evolution_->TakeHermitianParts(halfSpectra[field]);
            },
            outputs, count);
    } else {
        // Other back-ends take float spectra, one evolved per field.
        std::complex<float>* const spectra[5] = {heightSpectrum_, slopeXSpectrum_, slopeZSpectrum_,
                                                 displacementXSpectrum_, displacementZSpectrum_};
        std::complex<float>* evolved[5] = {};
        const std::complex<float>* inputs[5];
        for (int field = 0; field < count; ++field) inputs[field] = evolved[fields[field]] = spectra[fields[field]];
        evolution_->Evolve(time, evolved[0], evolved[1], evolved[2], evolved[3], evolved[4]);
        transformed = fft_->InverseTransform2D(inputs, outputs, count);
    }
    if (!transformed || nx_ == 0 || ny_ == 0) return transformed;
    PostProcess();
    ++arraysGeneration_;
    return transformed;
}

void FFTWaterModel::MeasureHeightDeviation()
{
    // The field at x is the sum over the grid's wave vectors of
    // h(k, t) e^(ik.x), h(k, t) = h0(k) e^(iwt) + conj(h0(-k)) e^(-iwt):
    // over the tile and over time its variance is the sum of |h0(k)|^2 and
    // |h0(-k)|^2 (Parseval; the cross terms average out).
    double variance = 0.0;
    const int stride = ny_ + 1;
    for (int i = 0; i < nx_; ++i) {
        for (int j = 0; j < ny_; ++j) {
            variance += std::norm(std::complex<double>(h0_[i * stride + j]));
            variance += std::norm(std::complex<double>(h0_[(nx_ - i) * stride + (ny_ - j)]));
        }
    }
    heightDeviation_ = std::sqrt(variance);
}

void FFTWaterModel::ComputeFrequencies()
{
    const float gravity = static_cast<float>(gravity_ / environment_->GetUnitScale());
    const int count = nx_ * ny_;
    for (int n = 0; n < count; ++n)
        kVectors_[n].omega = DispersionFrequency(kVectors_[n].k, gravity, depth_, loopPeriod_);
    if (evolution_) evolution_->SetFrequencies(kVectors_);
}

void FFTWaterModel::FitTileToSea(float peakWavelength)
{
    // A calm keeps the tile it has: it has no waves to hold. A back-end that
    // synthesises the fields itself took its tile when it was set up.
    if (!(peakWavelength > 0.0f) || nx_ == 0 || ny_ == 0 || fft_->WritesOutputTextures()) return;
    float longestSwell = 0.0f;
    for (const Swell& swell : environment_->GetSwells()) longestSwell = std::max(longestSwell, swell.wavelength);
    // Columns run along x, rows along z: the larger cell decides.
    const float cell = std::max(configuredTileSizeX_ / ny_, configuredTileSizeY_ / nx_);
    const float shortestTile = std::min(configuredTileSizeX_, configuredTileSizeY_);
    float scale = 1.0f;
    auto halve = [&](float swellsPerTile) {
        while (scale > kSmallestTileScale && cell * scale * kPeakCells > peakWavelength &&
               shortestTile * scale * 0.5f >= swellsPerTile * longestSwell)
            scale *= 0.5f;
    };
    halve(kSwellsPerTile);
    if (cell * scale * kLeastPeakCells > peakWavelength) halve(1.0f);
    const float x = configuredTileSizeX_ * scale, y = configuredTileSizeY_ * scale;
    if (x == tileSizeX_ && y == tileSizeY_) return;
    tileSizeX_ = x;
    tileSizeY_ = y;
    BuildTables();
    ComputeFrequencies();
}

void FFTWaterModel::RegenerateH0(float windSpeed, float fetch)
{
    confusedSea_ = environment_->IsConfusedSea();

    WaveSpectrum::Settings settings;
    settings.type = waterModelType_;
    settings.windSpeed = windSpeed;
    settings.fetch = fetch;
    settings.waveDirection = waveDirection_;
    settings.gravity = static_cast<float>(gravity_ / environment_->GetUnitScale());
    settings.phillipsConstant = phillipsConstant_;
    settings.piersonMoskowitzConstant = piersonMoskowitzConstant_;
    settings.jonswapConstant = jonswapConstant_;
    settings.reflectionFilter = reflectionFilter_;
    settings.precisionLimit = precisionLimit_;
    settings.confusedSea = confusedSea_;
    const WaveSpectrum spectrum(settings);
    effectiveType_ = spectrum.GetEffectiveType();
    FitTileToSea(spectrum.PeakWavelength());

    // The spectrum is a variance density over the wave-vector plane: a bin
    // holds its value times the bin's area. The field's wave at k is built
    // from H0(k) and the conjugate of H0(-k), so it
    // carries twice |H0(k)|^2; half the bin's variance goes into each.
    const bool noTile = tileSizeX_ == 0.0f || tileSizeY_ == 0.0f;
    const float binArea = noTile ? 0.0f : (kTwoPiF / tileSizeX_) * (kTwoPiF / tileSizeY_);
    const float amplitudeScale = 0.5f * std::sqrt(binArea);

    const int binCount = (nx_ + 1) * (ny_ + 1);
    if (!spectrum.IsKnownType()) {
        LogMessage("Unexpected water model type encountered.");
        std::fill(h0_, h0_ + binCount, std::complex<float>(0.0f, 0.0f));
    } else {
        for (int b = 0; b < binCount; ++b) {
            const SpectrumBin& bin = spectrumBins_[b];
            if (bin.period > periodLimit_) {
                h0_[b] = std::complex<float>(0.0f, 0.0f);
                continue;
            }
            const float p = spectrum.Value(bin);
            const float r = useSqrtApproximation_ ? ApproximateSqrt(p) : std::sqrt(p);
            const float scale = amplitudeScale * r;
            h0_[b] = std::complex<float>(scale * gaussians_[b].real(), scale * gaussians_[b].imag());
        }
    }

    ClearSwellBins();
    for (const Swell& swell : environment_->GetSwells())
        AddSwellBin(swell.height * swellHeightMultiplier_, swell.wavelength, swell.direction, swell.phase);
    for (const SwellBin& bin : swellBins_) {
        const float phase = bin.phase + swellPhaseOffset_;
        h0_[bin.row * (ny_ + 1) + bin.column] =
            std::complex<float>(bin.amplitude * std::cos(phase), bin.amplitude * std::sin(phase));
    }
}

void FFTWaterModel::PostProcess()
{
    const float chop = choppinessEnabled_ ? choppiness_ : 0.0f;
    const int cells = nx_ * ny_;
    int first = 0;
    if (exactNormals_) {
        // The default road, four cells at a time: the foam channel stays 0
        // with exact normals.
        using Float4::Vector;
        const Vector chop4 = Float4::Splat(chop);
        const Vector one = Float4::Splat(1.0f);
        for (; first + 4 <= cells; first += 4) {
            const Vector dx = Float4::Load(displacementXField_ + first) * chop4;
            const Vector dz = Float4::Load(displacementZField_ + first) * chop4;
            const Vector h = Float4::Load(heightField_ + first);
            const Vector sx = Float4::Load(slopeXField_ + first);
            const Vector sz = Float4::Load(slopeZField_ + first);
            const Vector inverseLength = Float4::ReciprocalSqrt(sx * sx + sz * sz + one);
            Vector nx = -sx * inverseLength, nz = -sz * inverseLength, up = inverseLength, foam = Vector{};
            Float4::Transpose(nx, nz, up, foam);
            float* slopeFoam = slopeFoam_ + 4 * first;
            Float4::Store(slopeFoam, nx);
            Float4::Store(slopeFoam + 4, nz);
            Float4::Store(slopeFoam + 8, up);
            Float4::Store(slopeFoam + 12, foam);
            Float4::StoreTriples(displacementCopy_ + 3 * first, dx, dz, h);
        }
    }
    for (int u = first; u < cells; ++u) {
        const int i = u / ny_;
        const int j = u - i * ny_;
        float* displacement = displacementCopy_ + 3 * u;
        displacement[0] = displacementXField_[u] * chop;
        displacement[1] = displacementZField_[u] * chop;
        displacement[2] = heightField_[u];

        float sx, sz;
        float* slopeFoam = slopeFoam_ + 4 * u;
        if (exactNormals_) {
            sx = slopeXField_[u];
            sz = slopeZField_[u];
        } else {
            const int up = i + 1 < nx_ ? i + 1 : 0;
            const int down = i > 0 ? i - 1 : nx_ - 1;
            const int right = j + 1 < ny_ ? j + 1 : 0;
            const int left = j > 0 ? j - 1 : ny_ - 1;
            const float* h = heightField_;
            const float* dx = displacementXField_;
            const float* dz = displacementZField_;
            const float cx = dx[right + i * ny_] + 2.0f * tileSizeX_ / ny_ - dx[left + i * ny_];
            const float cz = dz[j + up * ny_] + 2.0f * tileSizeY_ / nx_ - dz[j + down * ny_];
            sx = (h[right + i * ny_] - h[left + i * ny_]) / cx;
            sz = (h[j + up * ny_] - h[j + down * ny_]) / cz;
            if (doFoam_) {
                const float dxx = (dx[right + i * ny_] - dx[left + i * ny_]) / cx;
                const float dzz = (dz[j + up * ny_] - dz[j + down * ny_]) / cz;
                const float dxz = (dx[j + up * ny_] - dx[j + down * ny_]) / cz;
                const float dzx = (dz[right + i * ny_] - dz[left + i * ny_]) / cx;
                const float l = choppiness_;
                slopeFoam[3] = 1.0f - ((1.0f + l * dxx) * (1.0f + l * dzz) - l * dxz * l * dzx);
            }
        }
        const float inverseLength = 1.0f / std::sqrt(sx * sx + sz * sz + 1.0f);
        slopeFoam[0] = -sx * inverseLength;
        slopeFoam[1] = -sz * inverseLength;
        slopeFoam[2] = inverseLength;
    }
}

} // namespace Marova
