/*
 * Computes the sea's height and two displacement fields on CUDA devices and hands them out as
 * textures and host-side queries. Setup chooses devices and allocates; TransformEndToEnd then
 * evolves the spectra on the primary device, devices_[HEIGHT], and inverse-transforms each field
 * on its own device; UpdateOutputTextures builds texels from those fields in pixel buffers that
 * OpenGL copies into the textures. Queries read host copies queued at the start of the following
 * step, so they lag one step behind. g_cursor is shared by all objects and moves as they allocate
 * and clean up.
 */
#include "FFTCUDAImpl.h"

#include "CUDAKernels.h"
#include "CUDAOpenGL.h"
#include "common/WaveFieldQueries.h"

#include <Marova/FFTSetupParams.h>

#include <cuda_gl_interop.h>
#include <cuda_runtime_api.h>

#include <cstring>

namespace Marova {

namespace {

// Module-wide, unguarded: the device the next back-end object starts on, and
// whether the latest Setup switched the wait before the transforms off.
int g_cursor = 0;
bool g_syncOff = false;

bool Ok(cudaError_t result) { return result == cudaSuccess; }

bool DeviceCount(int& count)
{
    count = 0; // left unwritten when the query fails
    return Ok(cudaGetDeviceCount(&count));
}

template <typename T>
bool DeviceAlloc(T*& pointer, std::size_t bytes)
{
    return Ok(cudaMalloc(reinterpret_cast<void**>(&pointer), bytes));
}

// Page-locked memory lets cudaMemcpyAsync run without holding up the host. It starts as zeros so
// that a query made before the first copy arrives reads a flat sea.
bool HostCopy(float*& pointer, std::size_t count)
{
    if (!Ok(cudaMallocHost(reinterpret_cast<void**>(&pointer), count * sizeof(float)))) return false;
    std::memset(pointer, 0, count * sizeof(float));
    return true;
}

// Frees a device buffer on the device that holds it.
void DeviceFree(float*& pointer, int device)
{
    if (!pointer) return;
    cudaSetDevice(device);
    cudaFree(pointer);
    pointer = nullptr;
}

void HostFree(float*& pointer)
{
    if (pointer) cudaFreeHost(pointer);
    pointer = nullptr;
}

} // namespace

FFTCUDAImpl::FFTCUDAImpl() : mutex_(new std::mutex()) {}

// Frees none of the device or page-locked buffers, which are held as plain pointers; Cleanup has
// to run before the object goes.
FFTCUDAImpl::~FFTCUDAImpl() = default;

bool FFTCUDAImpl::Setup(unsigned int nx, unsigned int ny, int, ResourceLoader*, const FFTSetupParams* params)
{
    if (!params) return false;
    CUDAOpenGL::Fetch();
    g_syncOff = !params->enableSync;
    nx_ = nx;
    ny_ = ny;
    readback_ = params->heightReadback;
    spray_ = params->enableSpray;
    directUpload_ = params->directUpload;
    sprayThreshold_ = params->sprayThreshold;
    int remembered = 0;
    cudaGetDevice(&remembered);

    // The device: Direct3D interoperation does not exist here, so the
    // Direct3D kinds find none; without a renderer nothing is chosen.
    bool found = true;
    switch (params->graphicsAPI) {
    case FFTSetupParams::API_OPENGL: {
        int count = 0;
        found = CUDAOpenGL::HasBufferFunctions() && DeviceCount(count);
        break;
    }
    case FFTSetupParams::API_NONE:
        break;
    default:
        found = false;
    }
    if (!found || g_cursor < 0) {
        for (int& device : devices_) device = g_cursor;
        cudaSetDevice(remembered);
        return false;
    }

    graphicsAPI_ = params->graphicsAPI;
    if (!table_.Allocate(nx, ny)) return false;
    sizeX_ = params->gridSizeX;
    sizeY_ = params->gridSizeY;
    deltaX_ = 2.0f * sizeX_ / nx;
    deltaY_ = 2.0f * sizeY_ / ny;
    table_.SetGrid(sizeX_, sizeY_, params->gravity / params->worldScale);
    multiGPU_ = params->enableMultiGPU;
    forceDevice_ = params->forceDevice;
    forcedDeviceId_ = params->forcedDeviceId;
    return AllocateBuffers();
}

// Memory and plan both belong to the device current when they are made, so the device is set
// first. On failure, what was already made stays in the members for FreeBuffers.
bool FFTCUDAImpl::AllocateField(Field field, int device)
{
    if (!Ok(cudaSetDevice(device)) || !DeviceAlloc(fields_[field], Cells() * sizeof(float))) return false;
    if (CopiesWanted() && !HostCopy(fieldCopies_[field], Cells())) return false;
    // cuFFT takes the slowest dimension first, hence ny before nx. The sizes are those of the real
    // output, though the spectrum has only nx / 2 + 1 values a row.
    if (cufftPlan2d(&plans_[field], static_cast<int>(ny_), static_cast<int>(nx_), CUFFT_C2R) != CUFFT_SUCCESS)
        return false;
    planMade_[field] = true;
    return true;
}

bool FFTCUDAImpl::AllocateBuffers()
{
    int count = 0;
    if (!DeviceCount(count)) return false;
    if (forceDevice_) {
        // A device index must lie below the count.
        if (forcedDeviceId_ < 0 || forcedDeviceId_ >= count) return false;
        for (int& device : devices_) device = forcedDeviceId_;
    } else {
        // Successive objects spread over the devices and then stay on the last: with two devices
        // the first object takes 0 and moves the cursor to 1, the second takes 1 and leaves it
        // there.
        for (int& device : devices_) device = g_cursor;
        if (g_cursor < count - 1) ++g_cursor;
    }

    const std::size_t spectrumBytes = 2 * sizeof(float) * static_cast<std::size_t>(nx_ / 2 + 1) * ny_;
    // With multi-GPU the displacements go to the next devices, each with a
    // copy of its spectrum and peer access to the primary where possible.
    if (multiGPU_) {
        for (const Field field : {DX, DZ}) {
            // With two devices and the cursor at 1, DX goes to device 1 and the cursor to 2, so DZ
            // stays on the primary and needs no copy.
            if (g_cursor >= count) break;
            devices_[field] = g_cursor++;
            if (!Ok(cudaSetDevice(devices_[field])) || !DeviceAlloc(spectrumCopies_[field], spectrumBytes))
                return false;
            int canAccess = 0;
            if (Ok(cudaDeviceCanAccessPeer(&canAccess, devices_[field], devices_[HEIGHT])) && canAccess)
                cudaDeviceEnablePeerAccess(devices_[HEIGHT], 0);
        }
    }

    const int primary = devices_[HEIGHT];
    if (!Ok(cudaSetDevice(primary)) ||
        !DeviceAlloc(h0_, 2 * sizeof(float) * static_cast<std::size_t>(nx_ + 1) * (ny_ + 1)) ||
        !DeviceAlloc(deviceTable_, Cells() * sizeof(float)) || !DeviceAlloc(spectra_[HEIGHT], spectrumBytes))
        return false;
    if (!AllocateField(HEIGHT, primary) || (spray_ && !HostCopy(foamCopy_, Cells()))) return false;
    if (!DeviceAlloc(spectra_[DX], spectrumBytes) || !DeviceAlloc(spectra_[DZ], spectrumBytes)) return false;

    if (!AllocateField(DX, devices_[DX]) || !AllocateField(DZ, devices_[DZ])) return false;
    return Ok(cudaSetDevice(primary)) && DeviceAlloc(foam_, Cells() * sizeof(float));
}

bool FFTCUDAImpl::TransformEndToEnd(const std::complex<float>* h0, float time, float, float choppiness, float depth,
                                    float loopPeriod, bool h0Changed)
{
    choppiness_ = choppiness;
    const int primary = devices_[HEIGHT];
    if (!h0_ || !Ok(cudaSetDevice(primary))) return false;

    // The previous step's results start on their way to the host; this
    // step's wait (or the next one's) completes them.
    const bool sprayCopies = spray_ && sprayEnabled_;
    const bool copyFields = (sprayCopies || readback_) && transformed_;
    if (sprayCopies && foamCopy_ && transformed_ &&
        !Ok(cudaMemcpyAsync(foamCopy_, foam_, Cells() * sizeof(float), cudaMemcpyDeviceToHost)))
        return false;
    for (const Field field : {HEIGHT, DX, DZ}) {
        if (!copyFields || !fieldCopies_[field]) continue;
        if (!Ok(cudaSetDevice(devices_[field])) ||
            !Ok(cudaMemcpyAsync(fieldCopies_[field], fields_[field], Cells() * sizeof(float),
                                cudaMemcpyDeviceToHost)))
            return false;
        if (field == HEIGHT) copiesValid_ = true;
    }

    if (!Ok(cudaSetDevice(primary))) return false;
    // h0 is uploaded only on request, so the first step after an allocation must pass h0Changed as
    // true, or the kernel reads unset memory.
    if (h0Changed && !Ok(cudaMemcpy(h0_, h0, 2 * sizeof(float) * static_cast<std::size_t>(nx_ + 1) * (ny_ + 1),
                                    cudaMemcpyHostToDevice)))
        return false;
    if (table_.Update(depth, loopPeriod) &&
        !Ok(cudaMemcpy(deviceTable_, table_.Data(), table_.Bytes(), cudaMemcpyHostToDevice)))
        return false;

    if (!CUDAKernels::ProcessWater(h0_, deviceTable_, spectra_[HEIGHT], spectra_[DX], spectra_[DZ], time, nx_, ny_,
                                   sizeX_, sizeY_))
        return false;
    const std::size_t spectrumBytes = 2 * sizeof(float) * static_cast<std::size_t>(nx_ / 2 + 1) * ny_;
    for (const Field field : {DX, DZ}) {
        // A plan on another device reads its own copy of the spectrum, which has to be filled
        // before the transforms below.
        if (spectrumCopies_[field] &&
            !Ok(cudaMemcpyPeer(spectrumCopies_[field], devices_[field], spectra_[field], primary, spectrumBytes)))
            return false;
    }
    if (!g_syncOff && !Ok(cudaDeviceSynchronize())) return false;

    for (const Field field : {HEIGHT, DX, DZ}) {
        // cuFFT may overwrite the input of a complex-to-real transform; ProcessWater rewrites the
        // spectra at each step, so nothing is lost. FlipSigns works in place and must run exactly
        // once after each transform, as a second run would undo the first.
        float* spectrum = spectrumCopies_[field] ? spectrumCopies_[field] : spectra_[field];
        if (!Ok(cudaSetDevice(devices_[field])) ||
            cufftExecC2R(plans_[field], reinterpret_cast<cufftComplex*>(spectrum), fields_[field]) != CUFFT_SUCCESS ||
            !CUDAKernels::FlipSigns(fields_[field], nx_, ny_))
            return false;
    }

    // UpdateOpenGL sets no device before it launches its kernel, so the primary is left current
    // here.
    cudaSetDevice(primary);
    transformed_ = true;
    std::lock_guard<std::mutex> hold(*mutex_);
    resultsPending_ = true;
    return true;
}

bool FFTCUDAImpl::UpdateOutputTextures()
{
    std::lock_guard<std::mutex> hold(*mutex_);
    if (!resultsPending_) return true;
    // Cleared before the work, so a failed update is not tried again until another step has run.
    // With no renderer chosen, the update of a pending step returns false.
    resultsPending_ = false;
    // Only the OpenGL kind has textures here.
    return graphicsAPI_ == FFTSetupParams::API_OPENGL && UpdateOpenGL();
}

bool FFTCUDAImpl::UpdateOpenGL()
{
    if (!resources_[0] || !resources_[1] || !Ok(cudaGraphicsMapResources(2, resources_))) return false;
    const bool written = CUDAKernels::CreateTextures(fields_[HEIGHT], fields_[DX], fields_[DZ], bufferPointers_[0],
                                                     bufferPointers_[1], foam_, nx_, ny_, deltaX_, deltaY_,
                                                     choppiness_);
    // Unmapped even when the kernel failed, since OpenGL must not use a buffer while CUDA has it
    // mapped; the upload follows only after both succeeded.
    if (!Ok(cudaGraphicsUnmapResources(2, resources_)) || !written) return false;
    CUDAOpenGL::UploadFromBuffers(textures_, buffers_, static_cast<int>(nx_), static_cast<int>(ny_), directUpload_);
    return true;
}

bool FFTCUDAImpl::UnregisterResource(int i)
{
    if (!resources_[i]) return true;
    const bool ok = Ok(cudaGraphicsUnregisterResource(resources_[i]));
    // Forgotten even when unregistering fails, so a handle is not unregistered twice.
    resources_[i] = nullptr;
    bufferPointers_[i] = nullptr;
    return ok;
}

bool FFTCUDAImpl::SetOutputTextures(ID3D11Texture2D* displacement, ID3D11Texture2D* slopeFoam)
{
    // A texture cannot be registered (no Direct3D here); null unregisters.
    cudaSetDevice(devices_[HEIGHT]);
    // Both calls are made before the results are combined, so a failure on the first does not skip
    // the second.
    const bool first = displacement ? false : UnregisterResource(0);
    const bool second = slopeFoam ? false : UnregisterResource(1);
    return first && second;
}

bool FFTCUDAImpl::SetOutputTextures(IDirect3DTexture9* displacement, IDirect3DTexture9* slopeFoam)
{
    return SetOutputTextures(reinterpret_cast<ID3D11Texture2D*>(displacement),
                             reinterpret_cast<ID3D11Texture2D*>(slopeFoam));
}

bool FFTCUDAImpl::SetOutputTextures(unsigned int displacementTexture, unsigned int slopeFoamTexture)
{
    if (!Ok(cudaSetDevice(devices_[HEIGHT])) || !CUDAOpenGL::HasBufferFunctions()) return false;
    textures_[0] = displacementTexture;
    textures_[1] = slopeFoamTexture;
    const std::size_t bytes = Cells() * 4 * sizeof(float);
    for (int i = 0; i < 2; ++i) {
        // MakePixelBuffer replaces the buffer's store, so the old registration must go first and
        // the new one follows it. At 64 by 32 the store is 2048 * 4 * 4 = 32768 bytes.
        UnregisterResource(i);
        buffers_[i] = CUDAOpenGL::MakePixelBuffer(buffers_[i], bytes);
        std::size_t size = 0;
        if (!buffers_[i] || !Ok(cudaGraphicsGLRegisterBuffer(&resources_[i], buffers_[i], cudaGraphicsRegisterFlagsNone)) ||
            !Ok(cudaGraphicsMapResources(1, &resources_[i])))
            return false;
        const bool mapped =
            Ok(cudaGraphicsResourceGetMappedPointer(reinterpret_cast<void**>(&bufferPointers_[i]), &size, resources_[i]));
        if (!Ok(cudaGraphicsUnmapResources(1, &resources_[i])) || !mapped || size < bytes) return false;
    }
    return true;
}

bool FFTCUDAImpl::D3D9DeviceLost()
{
    const int primary = devices_[HEIGHT];
    if (!Ok(cudaSetDevice(primary))) return false;
    cudaDeviceSynchronize();
    FreeBuffers();
    // The reset destroys whatever this process still holds on the primary device, other objects'
    // buffers included, so this object's pointers are freed and nulled first.
    const bool reset = Ok(cudaDeviceReset());
    g_cursor = primary;
    return reset;
}

bool FFTCUDAImpl::D3D9DeviceReset(IDirect3DDevice9*)
{
    // The Direct3D 9 interoperation device cannot be set on this platform.
    return false;
}

// Pointers, flags and handles are cleared as they are released, so a second call, as from Cleanup
// after D3D9DeviceLost, releases nothing twice.
bool FFTCUDAImpl::FreeBuffers()
{
    if (!Ok(cudaSetDevice(devices_[HEIGHT]))) return false;
    for (int field = 0; field < FIELD_COUNT; ++field) {
        if (planMade_[field]) cufftDestroy(plans_[field]);
        planMade_[field] = false;
    }
    const int primary = devices_[HEIGHT];
    DeviceFree(h0_, primary);
    DeviceFree(deviceTable_, primary);
    table_.Invalidate(); // the next step uploads a table again
    DeviceFree(foam_, primary);
    for (int field = 0; field < FIELD_COUNT; ++field) {
        DeviceFree(spectra_[field], primary);
        DeviceFree(spectrumCopies_[field], devices_[field]);
        DeviceFree(fields_[field], devices_[field]);
        HostFree(fieldCopies_[field]);
    }
    copiesValid_ = false;
    HostFree(foamCopy_);
    // DeviceFree may have left another device current.
    cudaSetDevice(primary);
    UnregisterResource(0);
    UnregisterResource(1);
    return true;
}

void FFTCUDAImpl::Cleanup()
{
    int count = 0;
    const int primary = devices_[HEIGHT];
    if (!DeviceCount(count) || count < g_cursor || !Ok(cudaSetDevice(primary))) return;
    cudaDeviceSynchronize();
    table_.Release();
    CUDAOpenGL::DeleteBuffers(buffers_);
    cudaDeviceSynchronize();
    FreeBuffers();
    for (const int device : devices_) {
        cudaSetDevice(device);
        cudaDeviceSynchronize();
    }
    // The next object to allocate starts from the device given up here.
    g_cursor = primary;
}

float FFTCUDAImpl::GetHeight(float u, float v, bool interpolate)
{
    // The first step copies nothing, so the height stays 0 until the second step has queued the
    // first one's results.
    if (!readback_ || !copiesValid_) return 0.0f;
    return Plugin::SampleField(fieldCopies_[HEIGHT], nx_, ny_, u, v, interpolate);
}

void FFTCUDAImpl::GetDisplacement(float u, float v, float& dx, float& dz, bool interpolate)
{
    dx = dz = 0.0f;
    if (!copiesValid_ || !fieldCopies_[DX] || !fieldCopies_[DZ]) return;
    // The stored displacements are unscaled: a sample of 0.5 with choppiness 1.3 gives 0.65. The
    // factor is that of the latest step, while the copy comes from the step before.
    dx = choppiness_ * Plugin::SampleField(fieldCopies_[DX], nx_, ny_, u, v, interpolate);
    dz = choppiness_ * Plugin::SampleField(fieldCopies_[DZ], nx_, ny_, u, v, interpolate);
}

void FFTCUDAImpl::GetSprayPoints(SprayPointVector& points, bool)
{
    // Points are cleared before the tests, so a caller gets an empty list, not the last one, when
    // spray is off or no copy exists.
    points.clear();
    points.reserve(Cells());
    if (!spray_ || !sprayEnabled_ || !copiesValid_ || !foamCopy_) return;
    Plugin::WaveFieldCopies copies;
    copies.height = fieldCopies_[HEIGHT];
    copies.dx = fieldCopies_[DX];
    copies.dz = fieldCopies_[DZ];
    copies.foam = foamCopy_;
    copies.nx = nx_;
    copies.ny = ny_;
    Plugin::AppendSprayPoints(points, copies, sizeX_, sizeY_, sprayThreshold_, Plugin::SprayScan::RowByRow);
}

} // namespace Marova
