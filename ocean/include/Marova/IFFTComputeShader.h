#pragma once
// Interface of the Direct3D 11 compute-shader plug-in module
// "MarovaComputeShader". It has no destructor: the host calls Cleanup and
// then frees the object's memory through the allocator it gave the factory.
// Operation order is part of the module contract (see FFTPluginExport.h).
#include <Marova/Direct3DTypes.h>
#include <Marova/FFTPluginExport.h>
#include <Marova/FFTSetupParams.h>
#include <Marova/FFTTextureDirectX11.h>
#include <Marova/SprayPoint.h>

#include <complex>

namespace Marova {

class Allocator;
class ResourceLoader;

class IFFTComputeShader {
public:
    // Releases everything the object holds.
    virtual void Cleanup() = 0;
    // Not called by the host.
    virtual bool IsCompatible(ID3D11Device* device) = 0;
    // Uses the record's Direct3D 11 device.
    virtual bool Setup(unsigned int nx, unsigned int ny, int fieldCount, ResourceLoader* loader,
                       const FFTSetupParams* params) = 0;
    virtual bool TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness,
                                   float depth, float loopPeriod, bool h0Changed) = 0;
    virtual bool UpdateOutputTextures() = 0;
    virtual bool SetOutputTextures(FFTTextureDirectX11* displacement, FFTTextureDirectX11* slopeFoam) = 0;
    // As IFFTCUDA's.
    virtual float GetHeight(float u, float v, bool interpolate) = 0;
    virtual void GetDisplacement(float u, float v, float& dx, float& dz, bool interpolate) = 0;
    virtual void GetSprayPoints(SprayPointVector& points, bool flag) = 0;
    virtual void SetSprayEnabled(int enabled) = 0;

protected:
    // Not deleted through this interface (see above).
    ~IFFTComputeShader() = default;
};

// Export of the compute-shader module: keeps the allocator (null: the
// module's own) and returns a new interface built through it, or null.
extern "C" MAROVA_FFT_PLUGIN_EXPORT IFFTComputeShader* GetIFFTComputeShader(Allocator* allocator);

using GetIFFTComputeShaderFunction = IFFTComputeShader* (*)(Allocator*);
constexpr const char* kGetIFFTComputeShaderExport = "GetIFFTComputeShader";

} // namespace Marova
