#pragma once
// The statistical ocean: a directional wave spectrum (Phillips,
// Pierson-Moskowitz or JONSWAP, plus swells) evolved in time through an
// inverse 2-D FFT. Each frame it regenerates the spectrum when wind, fetch or
// swells changed, then either lets a GPU back-end synthesise the whole field
// into the renderer's textures, or builds height, slope and displacement
// fields on the CPU and keeps them for the renderer to upload and for height
// queries. Renderer type NO_RENDERER uses this class itself; the renderers
// derive from it to own the textures.
#include <Marova/MarovaAllocator.h>
#include <Marova/Matrix4.h>
#include <Marova/SprayPoint.h>
#include <Marova/WaterModelType.h>

#include "HeightMapCopy.h"
#include "base/MutexLock.h"
#include "SwellBin.h"
#include "WaterModel.h"

#include <complex>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace Marova {

class FFTCPU;
struct KVector;
struct SpectrumBin;
class SpectrumEvolution;

class FFTWaterModel : public WaterModel {
public:
    // quality 0..2 (the ocean's); 2 doubles the transform dimensions.
    FFTWaterModel(Environment* environment, WaterModelType type, int quality);
    ~FFTWaterModel() override;

    // Picks and sets up the back-end (falling back to IPP, then to the CPU),
    // allocates the arrays and builds the tables and the seeded Gaussians.
    bool Initialize(const WaterModelInitRecord& record, bool directUpload) override;
    bool Update(double time, const SeaFrame& frame) override;
    bool PrepShaders(double time, Stream* context, Camera* camera) override;
    bool PrepPatchShaders(Stream* context, Camera* camera) override;
    double GetLengthScale() override;
    bool D3D9DeviceLost() override;
    bool D3D9DeviceReset() override;
    const char* GetFFTName() override;
    FFT* GetFFT() override;
    float GetHeight(const Vector3& point, ProjectedGrid* grid, Vector3& normal, bool highResolution,
                    Camera* camera) override;
    void ReloadShaders() override;
    void SetSprayEnabled(int enabled) override;
    void GetTextures(void*& slopeFoam, void*& displacement) override;
    void GetBreakingWaveDirection(Vector3& direction, Environment* environment, Camera* camera) override;
    // count must be (nx + 1)(ny + 1); the values replace the wind spectrum
    // from the next update until cleared.
    bool SetUserSpectrum(const std::complex<float>* values, int count) override;
    void ClearUserSpectrum() override;

    // The renderers copy the host's height map for the camera; nothing here.
    virtual void CopyHeightMap(std::uint64_t heightMap, const Matrix4& worldToTexture, void* context,
                               Camera* camera);
    virtual void OnSwellsChanged();
    virtual void SetConfusedSea(bool confused);
    // Tile size in world units.
    virtual void GetGridSize(float& x, float& y);
    virtual float GetBreakingWaveHeight(const Vector3& point, ProjectedGrid* grid, float depth, float time,
                                        Camera* camera);
    // Places a swell on the grid (ignored when its wavelength is below the
    // grid's resolution); replaced at the next regeneration.
    virtual void AddSwellBin(float amplitude, float wavelength, float direction, float phase);
    virtual void ClearSwellBins();
    // Terrain height from the camera's height-map copy, or -defaultValue.
    virtual float SampleHeightMap(const Vector3& point, float defaultValue, Camera* camera);
    virtual bool HasHeightMap(Camera* camera);
    // Hands read the camera's height-map copy (null without one) under the
    // copies' lock.
    template <typename Read>
    void ReadHeightMapCopy(Camera* camera, Read read)
    {
        MutexLock lock(heightMapMutex_);
        const auto entry = heightMapCopies_.find(camera);
        read(entry == heightMapCopies_.end() ? nullptr : static_cast<const HeightMapCopy*>(entry->second));
    }
    virtual void RemoveCamera(Camera* camera);

    // Water depth at a point from the host's callback or height map.
    float GetDepth(const Vector3& point, ProjectedGrid* grid, Camera* camera);
    // Crest points whose foam exceeds "fft-spray-threshold" (CPU path), or the
    // GPU back-end's own list.
    void GetSprayPoints(SprayPointVector& points, bool flag);
    // Texture coordinates of the surface point over world tile coordinates
    // (x, z), undoing the horizontal displacement found at (u, v) (times
    // scale) in the module's fields or, for CPU-side modules, the copy.
    void ToTextureCoordinates(float x, float z, float u, float v, float& correctedU, float& correctedV,
                              bool highResolution, float scale);

    static void FreeHeightMapCopy(HeightMapCopy* copy);

    int GetDimensionX() const { return nx_; }
    int GetDimensionY() const { return ny_; }
    int GetWaterModelType() const { return waterModelType_; }
    int GetEffectiveWaterModelType() const { return effectiveType_; }
    int GetQuality() const { return quality_; }
    double GetTime() const { return time_; }
    // Per cell (u = column + row * ny): x displacement, z displacement, height.
    const float* GetDisplacementArray() const { return displacementCopy_; }
    // Per cell: normal x, normal z, normal up, foam.
    const float* GetSlopeFoamArray() const { return slopeFoam_; }
    // Counts the frames written into the two arrays above.
    std::uint64_t GetArraysGeneration() const { return arraysGeneration_; }
    // The initial spectrum, (nx + 1)(ny + 1) values, row i at i * (ny + 1).
    const std::complex<float>* GetH0() const { return h0_; }
    const std::vector<SwellBin, MarovaAllocator<SwellBin>>& GetSwellBins() const { return swellBins_; }

protected:
    using HeightMapCopies = std::map<Camera*, HeightMapCopy*, std::less<Camera*>,
                                     MarovaAllocator<std::pair<Camera* const, HeightMapCopy*>>>;

    // The camera's destruction listener (registered by the renderers with
    // this model as user data): drops the camera's copy.
    static void OnCameraDestroyed(void* model, Camera* camera);

    int nx_ = 128;
    int ny_ = 128;
    int transformRows_ = 0;
    int transformColumns_ = 0;
    float tileSizeX_ = 1024.0f;            // Lx, world units: the tile the sea is synthesised on
    float tileSizeY_ = 1024.0f;            // Ly, world units
    // The configured tile. On the CPU-side back-ends light airs take a half,
    // a quarter... of it, so that their short waves do not fall between the
    // grid's points; a back-end that synthesises the fields itself keeps the
    // tile it was set up with.
    float configuredTileSizeX_ = 1024.0f;
    float configuredTileSizeY_ = 1024.0f;
    // Spectrum constants (variance densities over the wave-vector plane):
    // each gives a significant wave height near 0.21 U^2 / g for a fully
    // developed sea, JONSWAP's 0.0016 U sqrt(F / g) below full development.
    float phillipsConstant_ = 0.0025f;
    float piersonMoskowitzConstant_ = 8.1e-3f;
    float jonswapConstant_ = 0.045f;
    float reflectionFilter_ = 0.4f;
    double previousTime_ = 0.0;
    // The time h0's phases stand at: the transforms take the time since it
    // (RunFrame).
    double phaseOrigin_ = 0.0;
    float lastDepth_ = -1.0f;
    float lastShallowWaterParameter_ = -1.0f;
    float lastLoopPeriod_ = -1.0f;
    float precisionLimit_ = 1e-9f;
    HeightMapCopies heightMapCopies_;
    std::uint64_t heightMapCopyRevisions_ = 0;  // the last HeightMapCopy::revision given
    MutexCell* heightMapMutex_ = nullptr;
    bool swellsChanged_ = true;
    bool confusedSea_ = false;
    float swellHeightMultiplier_ = 1.0f;
    bool choppinessEnabled_ = true;
    bool exactNormals_ = true;
    float heightMaxChop_ = 1.0f;
    float* displacementCopy_ = nullptr;    // nx * ny * 3
    float* slopeFoam_ = nullptr;           // nx * ny * 4
    std::uint64_t arraysGeneration_ = 0;
    // CPU path: spectra of one frame (rows * columns each); the slope and
    // displacement ones only for back-ends other than FFTCPU, which derives
    // them from the height spectrum in its own buffer.
    std::complex<float>* heightSpectrum_ = nullptr;
    std::complex<float>* slopeXSpectrum_ = nullptr;
    std::complex<float>* slopeZSpectrum_ = nullptr;
    std::complex<float>* displacementXSpectrum_ = nullptr;
    std::complex<float>* displacementZSpectrum_ = nullptr;
    std::complex<float>* h0_ = nullptr;    // (nx + 1)(ny + 1)
    // CPU path: transformed fields (nx * ny each).
    float* heightField_ = nullptr;
    float* slopeXField_ = nullptr;
    float* slopeZField_ = nullptr;
    float* displacementXField_ = nullptr;
    float* displacementZField_ = nullptr;
    void* slopeFoamTexture_ = nullptr;     // renderer handles
    void* displacementTexture_ = nullptr;
    KVector* kVectors_ = nullptr;          // nx * ny
    SpectrumBin* spectrumBins_ = nullptr;  // (nx + 1)(ny + 1)
    std::complex<float>* gaussians_ = nullptr; // (nx + 1)(ny + 1)
    float lastWindSpeed_ = -1.0f;
    float lastWaveDirection_ = -1.0f;
    float lastFetch_ = -1.0f;
    float currentNoiseAmplitude_ = 0.0f;
    float noiseAmplitude_ = 0.05f;
    float noiseDistance_ = 500.0f;         // world units
    bool doFoam_ = true;
    float lodBias_ = 0.8f;
    double maximumSlopeDistance_ = 1000.0; // world units
    int waterModelType_ = PHILLIPS;
    int effectiveType_ = PHILLIPS;
    std::vector<SwellBin, MarovaAllocator<SwellBin>> swellBins_;
    FFT* fft_ = nullptr;                   // owned
    // fft_ when the chosen back-end is the CPU transform, which derives every
    // field from the stored height spectrum; else null. Set with fft_.
    FFTCPU* cpuFFT_ = nullptr;
    double time_ = 0.0;
    bool textureUpdateFrameDelayed_ = false;
    int calmFrameCount_ = 0;
    float gravity_ = 9.81f;
    float swellPhaseOffset_ = 0.0f;
    std::complex<float>* userSpectrum_ = nullptr;
    bool userSpectrumPending_ = false;
    int quality_ = 0;
    float detailDisplacementIntensity_ = 0.0f;
    bool useSqrtApproximation_ = true;
    SpectrumEvolution* evolution_ = nullptr; // CPU path: the per-frame evolution, owned

private:
    bool SetUpBackEnd(int fieldCount, const WaterModelInitRecord& record, bool directUpload);
    bool AllocateArrays();
    void BuildTables();
    void ComputeFrequencies();
    bool RunFrame(float windSpeed, double time, float fetch);
    // Moves every wave of h0 on by its frequency times the seconds.
    void TurnPhases(double seconds);
    void RegenerateH0(float windSpeed, float fetch);
    void FitTileToSea(float peakWavelength);
    // The height deviation of the sea H0 now holds (WaterModel::GetDisplacementBound).
    void MeasureHeightDeviation();
    void PostProcess();
    void ReleaseArrays();
    float SampleCopy(const HeightMapCopy* copy, const Vector3& point, float defaultValue) const;
    // The height at texture coordinates (u, v) in the module's fields or the
    // copy, interpolated with highResolution.
    float SurfaceHeight(float u, float v, bool highResolution);
    // One channel (0 dx, 1 dz, 2 height) of the displacement copy at (u, v):
    // the cell's value, or the band-limited value of the field there.
    float SampleDisplacementCopy(int channel, float u, float v, bool interpolate) const;
};

} // namespace Marova
