/*
 * Sets up and owns the state of an ocean surface made by Fourier transform: the back-end, the
 * random draws, the wave tables and the spectrum and field arrays. The constructor reads the
 * settings and fixes the grid; Initialize then picks a back-end, allocates what that back-end
 * needs and fills the tables. Swells and a caller's own spectrum are stored as they arrive, with
 * flags marking a change. Two index spaces run through the code: nx by ny cells, and nx + 1 by ny
 * + 1 spectrum bins.
 */
#include "FFTWaterModel.h"

#include "GaussianPair.h"
#include "KVector.h"
#include "SpectrumEvolution.h"
#include "WaveSpectrum.h"

#include <Marova/Allocator.h>
#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "fft/FFT.h"
#include "fft/FFTCPU.h"
#include "fft/FFTIPP.h"
#include "fft/FFTSpeedTrial.h"
#include "base/LogMessage.h"
#include "base/RandomNumberGenerator.h"
#include "shared/Pi.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include "base/ScalarHelpers.h"

namespace Marova {

namespace {

constexpr float kOneOverTwoSqrtPi = 0.28209479f;
constexpr int kDefaultDimension = 128;

// Returns raw memory without running constructors, so it suits only plain types, and null on
// failure. Blocks not zeroed must be written before they are read.
template <typename T>
T* AllocateArray(std::size_t count, bool zeroed)
{
    void* block = GetAllocator()->Allocate(count * sizeof(T));
    if (block && zeroed) std::memset(block, 0, count * sizeof(T));
    return static_cast<T*>(block);
}

// Takes the pointer by reference and nulls it, so a freed member reads as absent to later null
// checks and a second release cannot free the block twice.
template <typename T>
void FreeArray(T*& array)
{
    GetAllocator()->Free(array);
    array = nullptr;
}


// The largest transform side: a 4096 x 4096 field already takes about 1.5 GB
// of CPU-side arrays, and the sizes must stay clear of int overflow.
constexpr int kMaximumDimension = 4096;

// The transform and the spectrum's centring on nx/2 and ny/2 need powers of
// two, and quality 2 doubles the configured size; anything else is reported
// and replaced by the default.
int CheckedDimension(const char* key, int value, int quality)
{
    // The constructor doubles the value afterwards at quality 2, so the limit is halved to 2048
    // here. A configured 4096 is then refused and becomes 128, which doubles to 256.
    const int largest = quality == 2 ? kMaximumDimension / 2 : kMaximumDimension;
    if (IsPowerOfTwo(value) && value <= largest) return value;
    char message[200];
    std::snprintf(message, sizeof(message), "%s must be a positive power of two no larger than %d%s (got %d); using %d.",
                  key, largest, quality == 2 ? " at quality 2" : "", value, kDefaultDimension);
    LogMessage(message);
    return kDefaultDimension;
}

} // namespace

// Fixes the grid size, which the arrays allocated here depend on. A null environment is logged and
// given a scale of 1, but Initialize needs a real one.
FFTWaterModel::FFTWaterModel(Environment* environment, WaterModelType type, int quality)
    : WaterModel(environment), waterModelType_(type), effectiveType_(type), quality_(quality)
{
    if (!environment) LogMessage("Null environment passed into the FFTWaterModel constructor.");
    const double unitScale = environment ? environment->GetUnitScale() : 1.0;

    Configuration::GetBool("fft-texture-update-frame-delayed", &textureUpdateFrameDelayed_);
    Configuration::GetFloat("fft-lod-bias", &lodBias_);
    Configuration::GetInt("fft-grid-dimension-x", &nx_);
    Configuration::GetInt("fft-grid-dimension-y", &ny_);
    nx_ = CheckedDimension("fft-grid-dimension-x", nx_, quality);
    ny_ = CheckedDimension("fft-grid-dimension-y", ny_, quality);
    Configuration::GetFloat("fft-grid-size-x", &tileSizeX_);
    Configuration::GetFloat("fft-grid-size-y", &tileSizeY_);
    tileSizeX_ = static_cast<float>(tileSizeX_ / unitScale);
    tileSizeY_ = static_cast<float>(tileSizeY_ / unitScale);
    // Kept apart from the working size, which can be refitted later; Initialize starts again from
    // these.
    configuredTileSizeX_ = tileSizeX_;
    configuredTileSizeY_ = tileSizeY_;
    if (quality == 2) {
        nx_ *= 2;
        ny_ *= 2;
    }
    Configuration::GetFloat("fft-precision-limit", &precisionLimit_);
    Configuration::GetBool("fft-use-sqrt-approximation", &useSqrtApproximation_);
    Configuration::GetFloat("fft-noise-amplitude", &noiseAmplitude_);
    noiseAmplitude_ = static_cast<float>(noiseAmplitude_ * unitScale);
    const double areaScale = unitScale * unitScale;
    Configuration::GetFloat("fft-phillips-constant", &phillipsConstant_);
    phillipsConstant_ = static_cast<float>(phillipsConstant_ * areaScale);
    Configuration::GetFloat("fft-phillips-constant-pierson-moskowitz", &piersonMoskowitzConstant_);
    piersonMoskowitzConstant_ = static_cast<float>(piersonMoskowitzConstant_ * areaScale);
    Configuration::GetFloat("fft-phillips-constant-jonswap", &jonswapConstant_);
    jonswapConstant_ = static_cast<float>(jonswapConstant_ * areaScale);
    Configuration::GetFloat("fft-reflection-filter", &reflectionFilter_);
    Configuration::GetBool("fft-enable-choppiness", &choppinessEnabled_);
    horizontalDisplacement_ = choppinessEnabled_;
    Configuration::GetBool("fft-exact-normals", &exactNormals_);
    Configuration::GetFloat("fft-noise-distance", &noiseDistance_);
    noiseDistance_ = static_cast<float>(noiseDistance_ / unitScale);
    Configuration::GetFloat("fft-displacement-damping-distance", &displacementDampingDistance_);
    displacementDampingDistance_ = static_cast<float>(displacementDampingDistance_ / unitScale);
    Configuration::GetFloat("fft-height-max-chop", &heightMaxChop_);
    Configuration::GetFloat("swell-height-multiplier", &swellHeightMultiplier_);
    Configuration::GetBool("do-foam", &doFoam_);

    // Three floats a cell for one array and four for the other, from the final grid size. A
    // failure here goes unreported until Initialize tests both pointers.
    const std::size_t cells = static_cast<std::size_t>(nx_) * ny_;
    displacementCopy_ = AllocateArray<float>(cells * 3, true);
    slopeFoam_ = AllocateArray<float>(cells * 4, true);

    Configuration::GetDouble("max-slope-distance", &maximumSlopeDistance_);
    maximumSlopeDistance_ /= unitScale;
    Configuration::GetFloat("wave-gravity-force", &gravity_);
    Configuration::GetFloat("swell-phase-offset", &swellPhaseOffset_);
    Configuration::GetFloat("detail-displacement-intensity", &detailDisplacementIntensity_);

    heightMapMutex_ = CreateMutexCell();
}

FFTWaterModel::~FFTWaterModel()
{
    {
        MutexLock lock(heightMapMutex_);
        for (auto& entry : heightMapCopies_) {
            // A camera can outlive the model; without this its destruction could call back with a
            // dangling model pointer.
            entry.first->RemoveDestructionListeners(this);
            FreeHeightMapCopy(entry.second);
        }
        heightMapCopies_.clear();
    }
    DestroyMutexCell(heightMapMutex_);
    heightMapMutex_ = nullptr;
    FreeArray(displacementCopy_);
    FreeArray(slopeFoam_);
    FreeArray(userSpectrum_);
    ReleaseArrays();
    delete fft_;
    fft_ = nullptr;
    cpuFFT_ = nullptr;
    swellBins_.clear();
}

// Frees what Initialize allocates, apart from the back-end, including the leftovers of an attempt
// that failed part way. The constructor's two arrays and the user spectrum survive it.
void FFTWaterModel::ReleaseArrays()
{
    FreeArray(heightSpectrum_);
    FreeArray(slopeXSpectrum_);
    FreeArray(slopeZSpectrum_);
    FreeArray(displacementXSpectrum_);
    FreeArray(displacementZSpectrum_);
    FreeArray(heightField_);
    FreeArray(slopeXField_);
    FreeArray(slopeZField_);
    FreeArray(displacementXField_);
    FreeArray(displacementZField_);
    FreeArray(h0_);
    FreeArray(kVectors_);
    FreeArray(spectrumBins_);
    FreeArray(gaussians_);
    delete evolution_;
    evolution_ = nullptr;
}

// Returns false at the first step that fails, leaving what was built for the next Initialize or
// the destructor to free. The back-end comes first because its kind decides which arrays exist and
// how wide the spectra are.
bool FFTWaterModel::Initialize(const WaterModelInitRecord& record, bool directUpload)
{
    // A second Initialize starts over.
    ReleaseArrays();
    delete fft_;
    fft_ = nullptr;
    cpuFFT_ = nullptr;

    // One field for height, two for horizontal displacement and two for slopes: choppiness alone
    // gives 3, with exact normals 5.
    const int fieldCount = 1 + (choppinessEnabled_ ? 2 : 0) + (exactNormals_ ? 2 : 0);
    // The sea starts on the configured tile; the first regeneration fits it.
    tileSizeX_ = configuredTileSizeX_;
    tileSizeY_ = configuredTileSizeY_;
    if (!SetUpBackEnd(fieldCount, record, directUpload)) return false;
    // Asked only now, because the set-up can replace the back-end it first created. The result is
    // null for any other kind, which AllocateArrays uses to choose the spectrum layout.
    cpuFFT_ = dynamic_cast<FFTCPU*>(fft_);

    // The transform of a real field is conjugate-symmetric, so a half-spectrum back-end stores ny
    // / 2 + 1 columns: 65 instead of 128.
    transformColumns_ = fft_->IsHalfSpectrum() ? ny_ / 2 + 1 : ny_;
    transformRows_ = nx_;
    if (!displacementCopy_ || !slopeFoam_) {
        LogMessage("Failed to allocate memory for FFTWaterModel's buffers.");
        return false;
    }
    if (!AllocateArrays()) return false;

    // Seeding with a fixed value right before the draws starts each Initialize from the same
    // generator state.
    environment_->GetRandomNumberGenerator()->SetSeed(1234);
    // One more row and column than the grid, so that bins run from -n / 2 to +n / 2 inclusive and
    // every wave vector has its opposite: with 128 rows, bin row i pairs with 128 - i.
    const std::size_t binCount = static_cast<std::size_t>(nx_ + 1) * (ny_ + 1);
    gaussians_ = AllocateArray<std::complex<float>>(binCount, false);
    if (!gaussians_) {
        LogMessage("Failed to allocate Gaussians");
        return false;
    }
    RandomNumberGenerator& generator = *environment_->GetRandomNumberGenerator();
    for (std::size_t b = 0; b < binCount; ++b) {
        float re, im;
        DrawGaussianPair(generator, re, im);
        gaussians_[b] = std::complex<float>(re, im);
    }

    kVectors_ = AllocateArray<KVector>(static_cast<std::size_t>(nx_) * ny_, true);
    if (!kVectors_) {
        LogMessage("Failed to allocate kVectors");
        return false;
    }
    spectrumBins_ = AllocateArray<SpectrumBin>(binCount, false);
    if (!spectrumBins_) {
        LogMessage("Failed to allocate the spectrum bins.");
        return false;
    }
    BuildTables();

    lengthScale_ = 10.0 / environment_->GetUnitScale();
    grid_ = record.grid;
    return true;
}

// Tries the back-end the factory offers, then IPP, then the plain CPU transform, deleting each one
// whose Setup fails before moving on. True means fft_ is ready for use; after false it is null.
bool FFTWaterModel::SetUpBackEnd(int fieldCount, const WaterModelInitRecord& record, bool directUpload)
{
    fft_ = FFT::Create(environment_, record.noGPGPU);
    if (!fft_) return false;
    const bool heightReads = record.enableHeightReads;
    // A back-end's nx is the transform's row length: our columns (ny). The
    // fallbacks get the same order, or a non-square grid would be
    // transformed the wrong way round (square grids cannot tell).
    if (fft_->Setup(ny_, nx_, fieldCount, environment_, heightReads, directUpload)) {
        fft_ = FasterCPUTransforms(fft_, ny_, nx_, fieldCount, environment_, heightReads, directUpload);
        return true;
    }

    LogMessage("FFT::Setup failed; falling back to the IPP implementation.");
    delete fft_;
    fft_ = nullptr;
    FFTIPP::LoadDLL(environment_->GetResourceLoader());
    fft_ = new FFTIPP();
    if (fft_ && fft_->Setup(ny_, nx_, fieldCount, environment_, heightReads, directUpload)) return true;

    LogMessage("IPP setup also failed (did you move Marova's DLL out of the resources folder or are you using "
               "DLL's from a different version of Marova?) Falling back to the CPU FFT.");
    delete fft_;
    fft_ = new FFTCPU();
    if (fft_ && fft_->Setup(ny_, nx_, fieldCount, environment_, heightReads, directUpload)) return true;

    LogMessage("The CPU FFT failed to set up, there's nothing more we can do.");
    delete fft_;
    fft_ = nullptr;
    return false;
}

bool FFTWaterModel::AllocateArrays()
{
    const std::size_t binCount = static_cast<std::size_t>(nx_ + 1) * (ny_ + 1);
    h0_ = AllocateArray<std::complex<float>>(binCount, true);
    if (!h0_) {
        LogMessage("Failed to allocate the H0 array.");
        return false;
    }
    // A back-end that writes its own textures needs none of the arrays below, and evolution_ stays
    // null, which BuildTables checks.
    if (fft_->WritesOutputTextures()) return true;

    const std::size_t cells = static_cast<std::size_t>(nx_) * ny_;
    const std::size_t spectrumSize = static_cast<std::size_t>(transformRows_) * transformColumns_;
    // Zeroed: fields a frame does not transform (displacement without
    // choppiness, say) must read as 0 in the post-processing.
    heightField_ = AllocateArray<float>(cells, true);
    slopeXField_ = AllocateArray<float>(cells, true);
    slopeZField_ = AllocateArray<float>(cells, true);
    displacementXField_ = AllocateArray<float>(cells, true);
    displacementZField_ = AllocateArray<float>(cells, true);
    // The CPU transform evolves each field's half spectrum straight into
    // its own input; other back-ends take one float spectrum per field in
    // transform order.
    const bool fieldSpectra = cpuFFT_ == nullptr;
    evolution_ = new SpectrumEvolution();
    const bool evolutionReady =
        evolution_ && evolution_->Allocate(fieldSpectra ? SpectrumEvolution::TRANSFORM_ORDER
                                                        : SpectrumEvolution::HALF_SPECTRUM,
                                           transformRows_, transformColumns_, ny_);
    if (fieldSpectra) {
        heightSpectrum_ = AllocateArray<std::complex<float>>(spectrumSize, false);
        slopeXSpectrum_ = AllocateArray<std::complex<float>>(spectrumSize, false);
        slopeZSpectrum_ = AllocateArray<std::complex<float>>(spectrumSize, false);
        displacementXSpectrum_ = AllocateArray<std::complex<float>>(spectrumSize, false);
        displacementZSpectrum_ = AllocateArray<std::complex<float>>(spectrumSize, true);
    }
    if (!heightField_ || !slopeXField_ || !slopeZField_ || !displacementXField_ || !displacementZField_
        || !evolutionReady
        || (fieldSpectra && (!heightSpectrum_ || !slopeXSpectrum_ || !slopeZSpectrum_ || !displacementXSpectrum_
                             || !displacementZSpectrum_))) {
        LogMessage("Failed to allocate memory for FFTWaterModel's buffers.");
        return false;
    }
    // CPU-side back-ends have no detail displacement for the renderers.
    Configuration::Set("detail-displacement-intensity", "0");
    return true;
}

// Fills both tables from the current tile, gravity, depth and loop period; a change to one of
// these reaches the tables only when this runs again.
void FFTWaterModel::BuildTables()
{
    // Columns run along x (tile Lx), rows along z (tile Ly), each centred on
    // the middle of its own dimension.
    const bool noTile = tileSizeX_ == 0.0f || tileSizeY_ == 0.0f;
    const float stepX = noTile ? 0.0f : kTwoPiF / tileSizeX_;
    const float stepZ = noTile ? 0.0f : kTwoPiF / tileSizeY_;
    for (int i = 0; i < nx_; ++i) {
        for (int j = 0; j < ny_; ++j) {
            KVector& v = kVectors_[j + i * ny_];
            // With ny = 128 and a tile of 100, stepX is about 0.0628, so column 0 lies at -4.02,
            // column 64 at 0 and column 127 at 3.96.
            v.kx = (j - ny_ / 2) * stepX;
            v.kz = (i - nx_ / 2) * stepZ;
            v.k = std::sqrt(v.kx * v.kx + v.kz * v.kz);
            v.omega = 0.0f; // set by the first update
            v.ikx = std::complex<float>(0.0f, v.kx);
            v.ikz = std::complex<float>(0.0f, v.kz);
            // The centre cell has k = 0; the test leaves its unit direction at 0 rather than
            // dividing 0 by 0.
            v.khatx = v.k > 0.0f ? v.kx / v.k : 0.0f;
            v.khatz = v.k > 0.0f ? v.kz / v.k : 0.0f;
        }
    }
    const float scaledGravity = static_cast<float>(gravity_ / environment_->GetUnitScale());
    for (int i = 0; i <= nx_; ++i) {
        for (int j = 0; j <= ny_; ++j) {
            spectrumBins_[i * (ny_ + 1) + j] = SpectrumBin::Make((j - ny_ / 2) * stepX, (i - nx_ / 2) * stepZ,
                                                                 scaledGravity, gravity_, depth_, loopPeriod_);
        }
    }
    if (evolution_) evolution_->SetWaveVectors(kVectors_);
}

bool FFTWaterModel::PrepShaders(double time, Stream* context, Camera* camera)
{
    time_ = time;
    // With delayed updates this call only notes the time and reports success; otherwise the result
    // is the back-end's, or false when there is none.
    if (textureUpdateFrameDelayed_) return true;
    return fft_ ? fft_->UpdateOutputTextures(time, context, camera) : false;
}

bool FFTWaterModel::PrepPatchShaders(Stream*, Camera*) { return true; }
double FFTWaterModel::GetLengthScale() { return lengthScale_; }
bool FFTWaterModel::D3D9DeviceLost() { return false; }
bool FFTWaterModel::D3D9DeviceReset() { return false; }
const char* FFTWaterModel::GetFFTName() { return fft_ ? fft_->GetName() : "No FFT found"; }
FFT* FFTWaterModel::GetFFT() { return fft_; }
void FFTWaterModel::ReloadShaders() {}

void FFTWaterModel::SetSprayEnabled(int enabled)
{
    sprayEnabled_ = enabled;
    if (fft_) fft_->SetSprayEnabled(enabled);
}

void FFTWaterModel::GetTextures(void*& slopeFoam, void*& displacement)
{
    slopeFoam = slopeFoamTexture_;
    displacement = displacementTexture_;
}

// Copies the caller's values, which must number exactly (nx + 1) * (ny + 1), 16641 for a 128 x 128
// grid. A null pointer or any other count is refused and changes nothing.
bool FFTWaterModel::SetUserSpectrum(const std::complex<float>* values, int count)
{
    const long long expected = static_cast<long long>(nx_ + 1) * (ny_ + 1);
    if (!values || count != expected) return false;
    std::complex<float>* copy = AllocateArray<std::complex<float>>(static_cast<std::size_t>(count), false);
    if (!copy) return false;
    std::memcpy(static_cast<void*>(copy), values, sizeof(std::complex<float>) * count);
    // Freed only after the copy has succeeded, so running out of memory keeps the earlier
    // spectrum.
    FreeArray(userSpectrum_);
    userSpectrum_ = copy;
    userSpectrumPending_ = true;
    return true;
}

void FFTWaterModel::ClearUserSpectrum()
{
    FreeArray(userSpectrum_);
    userSpectrumPending_ = true;
}

void FFTWaterModel::CopyHeightMap(std::uint64_t, const Matrix4&, void*, Camera*) {}
void FFTWaterModel::OnSwellsChanged() { swellsChanged_ = true; }
void FFTWaterModel::SetConfusedSea(bool confused) { confusedSea_ = confused; }

void FFTWaterModel::GetGridSize(float& x, float& y)
{
    x = tileSizeX_;
    y = tileSizeY_;
}

// Snaps a swell to the nearest wave that fits the tile a whole number of times, so the surface
// still repeats without a seam. On a 128 x 128 grid with a tile of 100, wavelength 10 and
// direction 0 give bin (74, 64).
void FFTWaterModel::AddSwellBin(float amplitude, float wavelength, float direction, float phase)
{
    // Rows run along z (tile Ly), columns along x (tile Lx). The checks run
    // in floating point so a zero wavelength (infinite n) is ignored too.
    const float row = std::round(std::cos(direction) * (tileSizeY_ / wavelength));
    const float column = std::round(std::sin(direction) * (tileSizeX_ / wavelength));
    // Written as a negated <= so that NaN is refused too. The edge itself is allowed, as the bins
    // reach n / 2; a wavelength of 1 on a tile of 100 needs row 100, past 64, and is dropped.
    if (!(std::fabs(column) <= float(ny_ / 2)) || !(std::fabs(row) <= float(nx_ / 2))) return;
    swellBins_.push_back(SwellBin{static_cast<int>(row) + nx_ / 2, static_cast<int>(column) + ny_ / 2,
                                  amplitude * kOneOverTwoSqrtPi, phase});
}

void FFTWaterModel::ClearSwellBins() { swellBins_.clear(); }

// The data block comes from the library allocator and the struct from new, so each goes back its
// own way. Null is allowed.
void FFTWaterModel::FreeHeightMapCopy(HeightMapCopy* copy)
{
    if (!copy) return;
    GetAllocator()->Free(copy->data);
    delete copy;
}

// The model arrives untyped and must be the FFTWaterModel pointer itself, not one to its base, for
// the cast back to be valid.
void FFTWaterModel::OnCameraDestroyed(void* model, Camera* camera)
{
    static_cast<FFTWaterModel*>(model)->RemoveCamera(camera);
}

} // namespace Marova
