/*
 * Runs the FFT water simulation in D3D11 compute shaders and answers height, displacement and
 * spray queries from staging copies. Setup builds the transform, the buffers and the kernels;
 * SetOutputTextures supplies the two views the last kernel writes. Each TransformEndToEnd then
 * builds the spectra, inverse-transforms them, flips signs, copies results for the CPU and writes
 * the textures and foam. Queries map those copies, so they describe the last step that made a
 * copy. Cleanup releases what Setup made and drops the borrowed pointers.
 */
#include "FFTComputeShaderImpl.h"

#include "ShaderBuffer.h"
#include "common/WaveFieldQueries.h"

#include <HalvaneD3D11/d3dcompiler.h>

#include <Marova/FFTSetupParams.h>
#include <Marova/FFTTextureDirectX11.h>
#include <Marova/ResourceLoader.h>

#include <HalvanePlatform/DebugOutput.h>

#include <cstring>
#include <new>

namespace Marova {

namespace {

// Entry points in FFTWaterModel.hlsl, indexed by the Kernel enum; the order must match, since
// Setup stores each compiled shader at the same index.
const char* const kKernelNames[] = {"ProcessWater", "FlipSigns", "ComputeTextures"};

template <typename T>
void Release(T*& object)
{
    // Clearing the pointer lets Cleanup run again, or after a Setup that stopped halfway.
    if (object) object->Release();
    object = nullptr;
}

template <typename T>
void Delete(T*& object)
{
    delete object;
    object = nullptr;
}

// The 48 bytes of register b0 (the last 8 are not set).
struct WaveConstants {
    float time;
    std::uint32_t nx;
    std::uint32_t ny;
    float depth;
    float sizeX;
    float sizeY;
    float cellX;
    float cellY;
    float choppiness;
    float deltaTime;
    float unused[2];
};
// D3D11 wants constant buffer sizes in multiples of 16 bytes: ten 4-byte fields make 40, and the
// two unused floats bring that to 48.
static_assert(sizeof(WaveConstants) == 48, "the kernels' constant buffer is 48 bytes");

// A staging buffer's mapping for reading, unmapped when it goes.
class ReadMapping {
public:
    ReadMapping(ID3D11DeviceContext* context, ID3D11Buffer* buffer) : context_(context), buffer_(buffer)
    {
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        // Without the do-not-wait flag, Map blocks until the GPU has finished the copy into the
        // buffer. A failed map leaves the data null, which callers must check.
        if (context_ && buffer_ && SUCCEEDED(context_->Map(buffer_, 0, D3D11_MAP_READ, 0, &mapped)))
            data_ = static_cast<const float*>(mapped.pData);
    }
    ~ReadMapping()
    {
        // Unmap must pair with a successful Map, and non-null data is the sign of one.
        if (data_) context_->Unmap(buffer_, 0);
    }
    ReadMapping(const ReadMapping&) = delete;
    ReadMapping& operator=(const ReadMapping&) = delete;

    const float* Data() const { return data_; }

private:
    ID3D11DeviceContext* context_;
    ID3D11Buffer* buffer_;
    const float* data_ = nullptr;
};

} // namespace

// The mutex may be null when memory runs out; GetDisplacement and GetSprayPoints then return
// without data.
FFTComputeShaderImpl::FFTComputeShaderImpl() : mutex_(new (std::nothrow) std::mutex) {}

bool FFTComputeShaderImpl::IsCompatible(ID3D11Device* device)
{
    // The kernels are compiled as cs_5_0, which needs feature level 11_0.
    return device && device->GetFeatureLevel() >= D3D_FEATURE_LEVEL_11_0;
}

// Stops at the first step that fails and returns false. What was already made stays in the members
// until Cleanup releases it.
bool FFTComputeShaderImpl::Setup(unsigned int nx, unsigned int ny, int, ResourceLoader* loader,
                                 const FFTSetupParams* params)
{
    if (!loader || !params) return false;
    nx_ = nx;
    ny_ = ny;
    // The read-back and spray flags are stored before CreateBuffers, which uses them to decide
    // which staging buffers to make.
    heightReadback_ = params->heightReadback;
    enableSpray_ = params->enableSpray;
    sprayThreshold_ = params->sprayThreshold;
    sizeX_ = params->gridSizeX;
    sizeY_ = params->gridSizeY;
    // Twice the spacing between samples: a patch 100 wide with 256 samples has a spacing of
    // 0.390625 and a value here of 0.78125.
    cellX_ = 2.0f * sizeX_ / static_cast<float>(nx);
    cellY_ = 2.0f * sizeY_ / static_cast<float>(ny);
    // Converts gravity to world units, as the dispersion table expects it along with the patch
    // size.
    gravity_ = params->gravity / params->worldScale;
    device_ = params->d3d11Device;
    if (!device_) return false;
    // This call adds a reference, which is given back at the end of Setup on both success and
    // failure.
    device_->GetImmediateContext(&context_);
    if (!context_) return false;

    bool ready = CreateFFT() && CreateBuffers();
    if (ready) {
        // Dynamic with CPU write access, as WriteConstants maps it with discard on every step.
        const D3D11_BUFFER_DESC description = {sizeof(WaveConstants), D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER,
                                               D3D11_CPU_ACCESS_WRITE, 0, 0};
        ready = SUCCEEDED(device_->CreateBuffer(&description, nullptr, &constants_));
    }
    for (int kernel = 0; ready && kernel < KERNEL_COUNT; ++kernel) {
        kernels_[kernel] = CompileKernel(loader, kKernelNames[kernel]);
        ready = kernels_[kernel] != nullptr;
    }
    // The pointer stays; the device holds the context.
    context_->Release();
    return ready;
}

bool FFTComputeShaderImpl::CreateFFT()
{
    D3DX11_FFT_DESC description = {};
    // The third dimension holds the three fields. The mask transforms only the first two, so one
    // call performs three separate nx by ny transforms.
    description.NumDimensions = 3;
    description.ElementLengths[0] = nx_;
    description.ElementLengths[1] = ny_;
    description.ElementLengths[2] = 3;
    description.DimensionMask = D3DX11_FFT_DIM_MASK_2D;
    description.Type = D3DX11_FFT_DATA_TYPE_COMPLEX;
    D3DX11_FFT_BUFFER_INFO info = {};
    if (FAILED(D3DX11CreateFFT(context_, &description, 0, &info, &fft_))) {
        fft_ = nullptr;
        return false;
    }
    ID3D11UnorderedAccessView* temporary[D3DX11_FFT_MAX_TEMP_BUFFERS] = {};
    ID3D11UnorderedAccessView* precompute[D3DX11_FFT_MAX_PRECOMPUTE_BUFFERS] = {};
    // The library reports how many scratch buffers it needs and their sizes in floats; the caller
    // has to make them and attach them before the first transform.
    for (UINT i = 0; i < info.NumTempBufferSizes && i < D3DX11_FFT_MAX_TEMP_BUFFERS; ++i) {
        temporary_[i] = new ShaderBufferRaw(device_, info.TempBufferFloatSizes[i]);
        if (!temporary_[i] || !temporary_[i]->IsMade()) return false;
        temporary[i] = temporary_[i]->GetUnorderedAccessView();
    }
    for (UINT i = 0; i < info.NumPrecomputeBufferSizes && i < D3DX11_FFT_MAX_PRECOMPUTE_BUFFERS; ++i) {
        precompute_[i] = new ShaderBufferRaw(device_, info.PrecomputeBufferFloatSizes[i]);
        if (!precompute_[i] || !precompute_[i]->IsMade()) return false;
        precompute[i] = precompute_[i]->GetUnorderedAccessView();
    }
    if (FAILED(fft_->AttachBuffersAndPrecompute(info.NumTempBufferSizes, temporary, info.NumPrecomputeBufferSizes,
                                                precompute)))
        return false;
    // With a scale of 1 the inverse transform is a plain sum of the waves, not divided by the
    // number of samples.
    fft_->SetInverseScale(1.0f);
    return true;
}

bool FFTComputeShaderImpl::CreateBuffers()
{
    const unsigned int cells = static_cast<unsigned int>(Cells());
    // The initial spectrum has one more row and column than the grid: 257 by 257, or 66049 values,
    // for 256 by 256. TransformEndToEnd uploads the same count.
    h0_ = new ShaderBufferComplex(device_, (nx_ + 1) * (ny_ + 1));
    // Three complex fields take six floats per cell. After the sign flip only real values remain,
    // three per cell, stored as whole planes: height, then dx, then dz.
    spectra_ = new ShaderBufferRaw(device_, 6 * cells);
    output_ = new ShaderBufferRaw(device_, 6 * cells);
    results_ = new ShaderBufferReal(device_, 3 * cells, false);
    foam_ = new ShaderBufferReal(device_, cells, false);
    dispersion_ = new ShaderBufferReal(device_, cells, true);
    table_ = new (std::nothrow) Plugin::DispersionTable();
    if (table_ && table_->Allocate(nx_, ny_)) table_->SetGrid(sizeX_, sizeY_, gravity_);
    for (ShaderBuffer* buffer : {h0_, spectra_, output_, results_, foam_, dispersion_})
        if (!buffer || !buffer->IsMade()) return false;
    if (!table_ || !table_->Data()) return false;
    // Height queries and spray both read the results, but only spray reads the foam.
    if (heightReadback_ || enableSpray_) {
        resultsStaging_ = CreateStaging(results_);
        if (!resultsStaging_) return false;
    }
    if (enableSpray_) {
        foamStaging_ = CreateStaging(foam_);
        if (!foamStaging_) return false;
    }
    return true;
}

ID3D11Buffer* FFTComputeShaderImpl::CreateStaging(ShaderBuffer* source)
{
    D3D11_BUFFER_DESC description;
    // Starts from the source's own description because CopyResource needs equal sizes. A staging
    // buffer may have no bind flags, and it needs CPU read access to be mapped.
    source->GetBuffer()->GetDesc(&description);
    description.Usage = D3D11_USAGE_STAGING;
    description.BindFlags = 0;
    description.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    description.MiscFlags = 0;
    ID3D11Buffer* staging = nullptr;
    if (FAILED(device_->CreateBuffer(&description, nullptr, &staging))) return nullptr;
    return staging;
}

ID3D11ComputeShader* FFTComputeShaderImpl::CompileKernel(ResourceLoader* loader, const char* entryPoint)
{
    char* source = nullptr;
    unsigned int size = 0;
    if (!loader->LoadResource("FFTWaterModel.hlsl", &source, &size, true)) return nullptr;
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT compiled = D3DCompile(source, size, "FFTWaterModel.hlsl", nullptr, nullptr, entryPoint, "cs_5_0",
                                        D3DCOMPILE_ENABLE_STRICTNESS, 0, &code, &errors);
    // The compiler can return messages for a successful build too, such as warnings, so they are
    // printed and released whatever the result.
    if (errors) {
        Platform::DebugOutput(static_cast<const char*>(errors->GetBufferPointer()));
        errors->Release();
    }
    // The source is needed only during the compile, and freeing it here covers both the failure
    // and the success path.
    loader->FreeResource(source);
    if (FAILED(compiled) || !code) {
        Release(code);
        return nullptr;
    }
    ID3D11ComputeShader* shader = nullptr;
    if (FAILED(device_->CreateComputeShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader)))
        shader = nullptr;
    code->Release();
    return shader;
}

bool FFTComputeShaderImpl::SetOutputTextures(FFTTextureDirectX11* displacement, FFTTextureDirectX11* slopeFoam)
{
    if (!displacement || !slopeFoam) return false;
    // The views are borrowed without adding a reference, so the textures must outlive every
    // transform that writes them.
    displacementView_ = displacement->unorderedAccessView;
    slopeFoamView_ = slopeFoam->unorderedAccessView;
    return true;
}

bool FFTComputeShaderImpl::WriteConstants()
{
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Discard hands back memory with undefined contents, so every field the kernels read must be
    // written again on each call.
    if (!constants_ || FAILED(context_->Map(constants_, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return false;
    WaveConstants* constants = static_cast<WaveConstants*>(mapped.pData);
    constants->time = time_;
    constants->nx = nx_;
    constants->ny = ny_;
    constants->depth = depth_;
    constants->sizeX = sizeX_;
    constants->sizeY = sizeY_;
    constants->cellX = cellX_;
    constants->cellY = cellY_;
    constants->choppiness = choppiness_;
    constants->deltaTime = deltaTime_;
    context_->Unmap(constants_, 0);
    return true;
}

void FFTComputeShaderImpl::Dispatch(Kernel kernel, ID3D11ShaderResourceView* const* inputs, UINT inputCount,
                                    ID3D11UnorderedAccessView* const* outputs, UINT outputCount)
{
    context_->CSSetShader(kernels_[kernel], nullptr, 0);
    context_->CSSetConstantBuffers(0, 1, &constants_);
    context_->CSSetShaderResources(0, inputCount, inputs);
    // An initial count of all ones leaves a view's hidden counter as it is.
    const UINT counts[4] = {~0u, ~0u, ~0u, ~0u};
    context_->CSSetUnorderedAccessViews(0, outputCount, outputs, counts);
    // One group per 16 by 16 cells, rounded up so that a partial block is still covered: 256 gives
    // 16 groups, 100 gives 7.
    context_->Dispatch((nx_ + 15) / 16, (ny_ + 15) / 16, 1);
    // The next pass reads what this one wrote.
    ID3D11ShaderResourceView* const noInputs[4] = {};
    ID3D11UnorderedAccessView* const noOutputs[4] = {};
    // D3D11 does not allow a resource to be bound for reading and writing at once, so the slots
    // are emptied before the next pass swaps the roles.
    context_->CSSetShaderResources(0, 4, noInputs);
    context_->CSSetUnorderedAccessViews(0, 4, noOutputs, counts);
}

bool FFTComputeShaderImpl::TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep,
                                             float choppiness, float depth, float loopPeriod, bool h0Changed)
{
    // Setup compiles the kernels in order and stops at a failure, so the last one being present
    // means the others are too.
    if (!context_ || !fft_ || !table_ || !kernels_[COMPUTE_TEXTURES]) return false;
    if (h0Changed && !h0_->UploadComplex(h0, (nx_ + 1) * (ny_ + 1))) return false;
    // Stored before WriteConstants, which reads the members. The choppiness is also used later by
    // GetDisplacement.
    time_ = time;
    deltaTime_ = timeStep;
    choppiness_ = choppiness;
    depth_ = depth;
    if (!WriteConstants()) return false;
    if (table_->Update(depth, loopPeriod) &&
        !dispersion_->UploadReal(table_->Data(), static_cast<unsigned int>(Cells()))) {
        // Update has already recorded these inputs as built. Without this, the next step with the
        // same depth and period would skip the upload and run on old frequencies.
        table_->Invalidate();
        return false;
    }

    ID3D11ShaderResourceView* const processInputs[2] = {h0_->GetShaderResourceView(),
                                                         dispersion_->GetShaderResourceView()};
    ID3D11UnorderedAccessView* const processOutputs[1] = {spectra_->GetUnorderedAccessView()};
    Dispatch(PROCESS_WATER, processInputs, 2, processOutputs, 1);

    // The library may overwrite the spectra.
    ID3D11UnorderedAccessView* transformed = output_->GetUnorderedAccessView();
    // Passing a non-null view asks the library to write the result there, so the flip pass can
    // read from output_.
    if (FAILED(fft_->InverseTransform(spectra_->GetUnorderedAccessView(), &transformed))) return false;

    ID3D11ShaderResourceView* const flipInputs[1] = {output_->GetShaderResourceView()};
    ID3D11UnorderedAccessView* const flipOutputs[1] = {results_->GetUnorderedAccessView()};
    Dispatch(FLIP_SIGNS, flipInputs, 1, flipOutputs, 1);

    // The foam copy is taken before this step writes the foam: one step
    // older than the results copy.
    const bool spray = enableSpray_ && sprayEnabled_;
    // The copy is only queued here; the CPU waits for it when a query maps the staging buffer.
    if (resultsStaging_ && (heightReadback_ || spray)) context_->CopyResource(resultsStaging_, results_->GetBuffer());
    if (foamStaging_ && spray) context_->CopyResource(foamStaging_, foam_->GetBuffer());

    ID3D11ShaderResourceView* const textureInputs[1] = {results_->GetShaderResourceView()};
    // The order sets the registers the kernel writes: displacement at u0, slopes and foam at u1,
    // the foam buffer at u2.
    ID3D11UnorderedAccessView* const textureOutputs[3] = {displacementView_, slopeFoamView_,
                                                           foam_->GetUnorderedAccessView()};
    Dispatch(COMPUTE_TEXTURES, textureInputs, 1, textureOutputs, 3);

    context_->CSSetShader(nullptr, nullptr, 0);
    ID3D11Buffer* const noConstants[1] = {nullptr};
    context_->CSSetConstantBuffers(0, 1, noConstants);
    return true;
}

float FFTComputeShaderImpl::GetHeight(float u, float v, bool interpolate)
{
    // Without read-back the height is 0, even if spray has caused a results copy to be made. The
    // height is the first plane, so no offset is needed below.
    if (!resultsStaging_ || !heightReadback_) return 0.0f;
    const ReadMapping results(context_, resultsStaging_);
    if (!results.Data()) return 0.0f;
    return Plugin::SampleField(results.Data(), nx_, ny_, u, v, interpolate);
}

void FFTComputeShaderImpl::GetDisplacement(float u, float v, float& dx, float& dz, bool interpolate)
{
    dx = 0.0f;
    dz = 0.0f;
    if (!resultsStaging_ || !heightReadback_ || !mutex_) return;
    std::lock_guard<std::mutex> lock(*mutex_);
    const ReadMapping results(context_, resultsStaging_);
    if (!results.Data()) return;
    // The displacement planes follow the height: on a 256 by 256 grid dx starts at float 65536 and
    // dz at 131072.
    dx = choppiness_ * Plugin::SampleField(results.Data() + Cells(), nx_, ny_, u, v, interpolate);
    dz = choppiness_ * Plugin::SampleField(results.Data() + 2 * Cells(), nx_, ny_, u, v, interpolate);
}

void FFTComputeShaderImpl::GetSprayPoints(SprayPointVector& points, bool)
{
    // Cleared before the checks so that an early return leaves an empty list. The reserve covers
    // the largest case, one point for each cell.
    points.clear();
    points.reserve(Cells());
    if (!enableSpray_ || !sprayEnabled_ || !context_ || !resultsStaging_ || !foamStaging_ || !mutex_) return;
    std::lock_guard<std::mutex> lock(*mutex_);
    // Declared after the lock, so both buffers are unmapped before the mutex is released.
    const ReadMapping results(context_, resultsStaging_);
    const ReadMapping foam(context_, foamStaging_);
    if (!results.Data() || !foam.Data()) return;
    Plugin::WaveFieldCopies copies;
    copies.height = results.Data();
    copies.dx = results.Data() + Cells();
    copies.dz = results.Data() + 2 * Cells();
    copies.foam = foam.Data();
    copies.nx = nx_;
    copies.ny = ny_;
    Plugin::AppendSprayPoints(points, copies, sizeX_, sizeY_, sprayThreshold_, Plugin::SprayScan::ColumnByColumn);
}

void FFTComputeShaderImpl::Cleanup()
{
    // The transform is released before the scratch buffers attached to it.
    Release(fft_);
    for (ShaderBuffer*& buffer : temporary_) Delete(buffer);
    for (ShaderBuffer*& buffer : precompute_) Delete(buffer);
    for (ShaderBuffer** buffer : {&h0_, &spectra_, &output_, &results_, &foam_, &dispersion_}) Delete(*buffer);
    if (table_) table_->Release();
    Delete(table_);
    Release(constants_);
    for (ID3D11ComputeShader*& kernel : kernels_) Release(kernel);
    Release(resultsStaging_);
    Release(foamStaging_);
    Delete(mutex_);
    displacementView_ = nullptr;
    slopeFoamView_ = nullptr;
    // Not released, because Setup already gave its reference back. A null context also makes
    // TransformEndToEnd return false until the next Setup.
    context_ = nullptr;
}

} // namespace Marova
