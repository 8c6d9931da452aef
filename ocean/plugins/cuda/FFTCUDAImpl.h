#pragma once
// The CUDA plug-in's back-end object: the wave-field step on one CUDA device
// (or three with multi-GPU) with three kernels of its own and three
// complex-to-real cuFFT plans, the textures written through OpenGL pixel
// buffers registered with CUDA, and page-locked host copies of the previous
// step for the queries. Only the CUDA run time and cuFFT are used, never the
// driver interface, so the module loads where no driver is installed.
//
// Direct3D interoperation does not exist on this platform: the Direct3D
// kinds fail at device choice, and the Direct3D overloads register nothing.
#include "common/DispersionTable.h"

#include <Marova/IFFTCUDA.h>
#include <Marova/MemObject.h>

#include <cufft.h>

#include <memory>
#include <mutex>

struct cudaGraphicsResource;

namespace Marova {

class FFTCUDAImpl : public IFFTCUDA, public MemObject {
public:
    FFTCUDAImpl();
    ~FFTCUDAImpl() override;

    void Cleanup() override;
    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, ResourceLoader* loader,
               const FFTSetupParams* params) override;
    bool TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness, float depth,
                           float loopPeriod, bool h0Changed) override;
    bool SetOutputTextures(ID3D11Texture2D* displacement, ID3D11Texture2D* slopeFoam) override;
    bool SetOutputTextures(IDirect3DTexture9* displacement, IDirect3DTexture9* slopeFoam) override;
    bool SetOutputTextures(unsigned int displacementTexture, unsigned int slopeFoamTexture) override;
    bool UpdateOutputTextures() override;
    bool D3D9DeviceLost() override;
    bool D3D9DeviceReset(IDirect3DDevice9* device) override;
    float GetHeight(float u, float v, bool interpolate) override;
    void GetDisplacement(float u, float v, float& dx, float& dz, bool interpolate) override;
    void GetSprayPoints(SprayPointVector& points, bool flag) override;
    void SetSprayEnabled(int enabled) override { sprayEnabled_ = enabled; }

private:
    enum Field { HEIGHT, DX, DZ, FIELD_COUNT };

    bool AllocateBuffers();
    bool AllocateField(Field field, int device);
    bool FreeBuffers();
    bool UnregisterResource(int i);
    bool UpdateOpenGL();
    bool CopiesWanted() const { return readback_ || spray_; }
    std::size_t Cells() const { return static_cast<std::size_t>(nx_) * ny_; }

    unsigned int nx_ = 0;
    unsigned int ny_ = 0;
    float sizeX_ = 0.0f;
    float sizeY_ = 0.0f;
    float deltaX_ = 0.0f;
    float deltaY_ = 0.0f;
    float choppiness_ = 1.0f;
    float sprayThreshold_ = 0.0f;
    int graphicsAPI_ = 0;
    int devices_[FIELD_COUNT] = {0, 0, 0}; // primary (height), second (Dx), third (Dz)

    Plugin::DispersionTable table_;        // host, module heap
    cufftHandle plans_[FIELD_COUNT] = {};
    bool planMade_[FIELD_COUNT] = {};
    // Device buffers: h0, table, foam and the three half spectra on the
    // primary; each real field on its device, with copies of its spectrum
    // there when that is not the primary.
    float* h0_ = nullptr;
    float* deviceTable_ = nullptr;
    float* spectra_[FIELD_COUNT] = {};
    float* spectrumCopies_[FIELD_COUNT] = {};
    float* fields_[FIELD_COUNT] = {};
    float* foam_ = nullptr;
    // Page-locked host copies of the previous step.
    float* fieldCopies_[FIELD_COUNT] = {};
    float* foamCopy_ = nullptr;

    // OpenGL: the textures, the pixel buffers CUDA writes and their mapping.
    cudaGraphicsResource* resources_[2] = {};
    unsigned int textures_[2] = {0, 0};
    unsigned int buffers_[2] = {0, 0};
    float* bufferPointers_[2] = {};

    bool readback_ = false;
    bool spray_ = false;
    bool multiGPU_ = false;
    bool forceDevice_ = false;
    bool directUpload_ = false;
    bool copiesValid_ = false;
    bool transformed_ = false;
    bool resultsPending_ = false; // under mutex_
    int forcedDeviceId_ = 0;
    int sprayEnabled_ = 1;
    std::unique_ptr<std::mutex> mutex_;
};

} // namespace Marova
