#pragma once
// Interface of the OpenCL (clFFT) plug-in module "MarovaOpenCL". Like the
// CUDA module it runs the whole wave synthesis on the device and writes the
// output textures. Operation order is part of the module contract (see
// FFTPluginExport.h); it differs from IFFTCUDA's.
#include <Marova/Direct3DTypes.h>
#include <Marova/FFTPluginExport.h>
#include <Marova/FFTSetupParams.h>
#include <Marova/RendererType.h>
#include <Marova/SprayPoint.h>

#include <complex>

namespace Marova {

class Allocator;
class ResourceLoader;

class IFFTOpenCL {
public:
    // Deleting destructor: frees through the allocator the factory kept.
    virtual ~IFFTOpenCL() = default;

    virtual void Cleanup() = 0;
    virtual bool Setup(unsigned int nx, unsigned int ny, int fieldCount, ResourceLoader* loader,
                       const FFTSetupParams* params) = 0;
    virtual bool TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness,
                                   float depth, float loopPeriod, bool h0Changed) = 0;
    // Answers true without doing anything.
    virtual bool UpdateOutputTextures() = 0;

    virtual bool SetOutputTextures(ID3D11Texture2D* displacement, ID3D11Texture2D* slopeFoam) = 0;
    virtual bool SetOutputTextures(IDirect3DTexture9* displacement, IDirect3DTexture9* slopeFoam) = 0;
    virtual bool SetOutputTextures(unsigned int displacementTexture, unsigned int slopeFoamTexture) = 0;

    // Both answer true without doing anything.
    virtual bool D3D9DeviceLost() = 0;
    virtual bool D3D9DeviceReset(IDirect3DDevice9* device) = 0;

    // As IFFTCUDA's.
    virtual float GetHeight(float u, float v, bool interpolate) = 0;
    virtual void GetDisplacement(float u, float v, float& dx, float& dz, bool interpolate) = 0;
    virtual void GetSprayPoints(SprayPointVector& points, bool flag) = 0;
    virtual void SetSprayEnabled(int enabled) = 0;
};

// Exports of the OpenCL module.
extern "C" {
// Keeps the allocator (null: the module's own) and returns a new interface
// built through it, or null.
MAROVA_FFT_PLUGIN_EXPORT IFFTOpenCL* GetIFFTOpenCL(Allocator* allocator);
// False for the Direct3D 9 types and every type above OPENGL_BINDLESS except
// DIRECTX11; otherwise true when an OpenCL platform exists.
MAROVA_FFT_PLUGIN_EXPORT bool IsCompatibleOpenCL(RendererType rendererType);
// Whether the device Setup would choose is a CPU (no platform has a GPU or
// an accelerator); false without any device.
MAROVA_FFT_PLUGIN_EXPORT bool OpenCLDeviceIsCPU();
}

using GetIFFTOpenCLFunction = IFFTOpenCL* (*)(Allocator*);
using IsCompatibleOpenCLFunction = bool (*)(RendererType);
using OpenCLDeviceIsCPUFunction = bool (*)();
constexpr const char* kGetIFFTOpenCLExport = "GetIFFTOpenCL";
constexpr const char* kIsCompatibleOpenCLExport = "IsCompatibleOpenCL";
constexpr const char* kOpenCLDeviceIsCPUExport = "OpenCLDeviceIsCPU";

} // namespace Marova
