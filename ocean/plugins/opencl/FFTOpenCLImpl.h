#pragma once
// The OpenCL plug-in's back-end object: the whole wave-field step on an
// OpenCL device (spectrum evolution, one clFFT batch of three inverse
// transforms, the centring sign flip, the two output textures and the foam
// field), with host copies of the results for height, displacement and spray
// queries.
//
// The textures reach the renderer by one of three roads, chosen in Setup:
// - shared: the platform shares objects with the current OpenGL context, so
//   the kernel writes the renderer's textures themselves;
// - through host memory: OpenGL without that sharing (a CPU device, say): the
//   kernel writes images of the module's own, which UpdateOutputTextures
//   copies into the textures on the renderer's thread;
// - none: no renderer; the images stay the module's own.
#include "common/DispersionTable.h"
#include "TextureUploadGL.h"

#include <Marova/IFFTOpenCL.h>
#include <Marova/MemObject.h>

#define CL_TARGET_OPENCL_VERSION 120
#include <CL/cl.h>
#include <clFFT.h>

#include <memory>

namespace Marova {

class FFTOpenCLImpl : public IFFTOpenCL, public MemObject {
public:
    FFTOpenCLImpl() = default;
    ~FFTOpenCLImpl() override = default;

    void Cleanup() override;
    // Only the first object of a process that gets as far as choosing a
    // platform can be set up; every later Setup fails.
    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, ResourceLoader* loader,
               const FFTSetupParams* params) override;
    // Waits for the texture kernel, so the host copies are complete on return.
    bool TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness, float depth,
                           float loopPeriod, bool h0Changed) override;
    // Copies the latest step into the OpenGL textures when they are reached
    // through host memory; true otherwise.
    bool UpdateOutputTextures() override;
    // Direct3D sharing is not offered on this platform: false.
    bool SetOutputTextures(ID3D11Texture2D* displacement, ID3D11Texture2D* slopeFoam) override;
    bool SetOutputTextures(IDirect3DTexture9* displacement, IDirect3DTexture9* slopeFoam) override;
    bool SetOutputTextures(unsigned int displacementTexture, unsigned int slopeFoamTexture) override;
    bool D3D9DeviceLost() override { return true; }
    bool D3D9DeviceReset(IDirect3DDevice9*) override { return true; }
    float GetHeight(float u, float v, bool interpolate) override;
    void GetDisplacement(float u, float v, float& dx, float& dz, bool interpolate) override;
    void GetSprayPoints(SprayPointVector& points, bool flag) override;
    void SetSprayEnabled(int enabled) override { sprayEnabled_ = enabled; }

private:
    enum class TextureRoad { NONE, SHARED, HOST_MEMORY };
    enum { RESULTS_FIELDS = 3 };

    bool CreateContext(cl_platform_id platform);
    bool CreateSharedContext(cl_platform_id platform);
    bool CreateMemoryObjects();
    bool CreatePlan();
    bool CreateFlipSigns();
    bool CreateFileKernels(ResourceLoader* loader);
    bool BuildProgram(cl_program program);
    bool Step(const std::complex<float>* h0, float time, float timeStep, float depth, float loopPeriod,
              bool h0Changed);
    void ReleaseImages();
    std::size_t Cells() const { return static_cast<std::size_t>(nx_) * ny_; }

    unsigned int nx_ = 0;
    unsigned int ny_ = 0;
    float sizeX_ = 0.0f;
    float sizeY_ = 0.0f;
    float sprayThreshold_ = 0.0f;
    float choppiness_ = 1.0f;
    bool keepCopies_ = false;
    bool spray_ = false;
    int sprayEnabled_ = 1;
    int graphicsAPI_ = 0;
    TextureRoad road_ = TextureRoad::NONE;

    // Host side (module heap): the results copy (h, Dx, Dz one after the
    // other), the foam copy and the dispersion table.
    std::unique_ptr<float[]> resultsCopy_;
    std::unique_ptr<float[]> foamCopy_;
    Plugin::DispersionTable table_;

    void (*glFlush_)() = nullptr; // the shared road's, from the current context

    cl_device_id device_ = nullptr;
    cl_context context_ = nullptr;
    cl_command_queue queue_ = nullptr;
    cl_mem spectra_ = nullptr;   // three complex fields, transformed in place
    cl_mem results_ = nullptr;   // three real fields
    cl_mem h0_ = nullptr;
    cl_mem dispersion_ = nullptr;
    cl_mem foam_ = nullptr;
    cl_mem images_[2] = {};      // displacement, slope-foam
    cl_mem planBuffer_ = nullptr;
    bool clfftReady_ = false;
    bool planMade_ = false;
    clfftPlanHandle plan_ = 0;
    cl_kernel flipSigns_ = nullptr;
    cl_kernel processWater_ = nullptr;
    cl_kernel createTextures_ = nullptr;

    // The road through host memory: the renderer's textures and whether a
    // step waits to be copied into them.
    unsigned int textures_[2] = {0, 0};
    TextureUploadGL upload_;
    bool texturesPending_ = false;
};

} // namespace Marova
