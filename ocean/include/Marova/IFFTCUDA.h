#pragma once
// Interface of the CUDA (cuFFT) plug-in module "MarovaCUDA". The GPU runs the
// whole wave synthesis and writes the registered output textures itself.
// Operation order is part of the module contract (see FFTPluginExport.h).
#include <Marova/Direct3DTypes.h>
#include <Marova/FFTPluginExport.h>
#include <Marova/FFTSetupParams.h>
#include <Marova/SprayPoint.h>

#include <complex>

namespace Marova {

class Allocator;
class ResourceLoader;

class IFFTCUDA {
public:
    // Deleting destructor: frees through the allocator the factory kept.
    virtual ~IFFTCUDA() = default;

    // Releases every device resource.
    virtual void Cleanup() = 0;

    // Chooses the device for the record's graphics interface and makes the
    // plans and buffers for an nx by ny grid. False when nothing usable exists.
    virtual bool Setup(unsigned int nx, unsigned int ny, int fieldCount, ResourceLoader* loader,
                       const FFTSetupParams* params) = 0;

    // Evolves H0 ((nx + 1)(ny + 1) values) to the given time and writes
    // height, displacement, slope and foam to the textures (and to host
    // arrays when height read-back is on).
    virtual bool TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness,
                                   float depth, float loopPeriod, bool h0Changed) = 0;

    // Register the displacement and slope-foam textures; a null texture
    // unregisters its place.
    virtual bool SetOutputTextures(ID3D11Texture2D* displacement, ID3D11Texture2D* slopeFoam) = 0;
    virtual bool SetOutputTextures(IDirect3DTexture9* displacement, IDirect3DTexture9* slopeFoam) = 0;
    virtual bool SetOutputTextures(unsigned int displacementTexture, unsigned int slopeFoamTexture) = 0;

    virtual bool UpdateOutputTextures() = 0;
    virtual bool D3D9DeviceLost() = 0;
    virtual bool D3D9DeviceReset(IDirect3DDevice9* device) = 0;

    // 0 outside [0, 1) or without read-back results.
    virtual float GetHeight(float u, float v, bool interpolate) = 0;
    // Zeros in the same cases as GetHeight.
    virtual void GetDisplacement(float u, float v, float& dx, float& dz, bool interpolate) = 0;
    // Empties the list, then appends one point per cell whose foam exceeds
    // the spray threshold, when spray is on in the record and by
    // SetSprayEnabled. The flag is not used.
    virtual void GetSprayPoints(SprayPointVector& points, bool flag) = 0;
    virtual void SetSprayEnabled(int enabled) = 0;
};

// Exports of the CUDA module.
extern "C" {
// Keeps the allocator (null: the module's own) and returns a new interface
// built through it, or null.
MAROVA_FFT_PLUGIN_EXPORT IFFTCUDA* GetIFFTCUDA(Allocator* allocator);
// True when an NVIDIA device usable by the CUDA run time exists.
MAROVA_FFT_PLUGIN_EXPORT bool IsCompatible();
}

using GetIFFTCUDAFunction = IFFTCUDA* (*)(Allocator*);
using IsCompatibleCUDAFunction = bool (*)();
constexpr const char* kGetIFFTCUDAExport = "GetIFFTCUDA";
constexpr const char* kIsCompatibleCUDAExport = "IsCompatible";

} // namespace Marova
