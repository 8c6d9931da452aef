#pragma once
// Back-end on the OpenCL (clFFT) plug-in module: the whole wave synthesis
// runs on an OpenCL device, which writes the output textures.
#include <Marova/FFTSetupParams.h>
#include <Marova/RendererType.h>

#include "FFT.h"

namespace Marova {

class IFFTOpenCL;
class ResourceLoader;

class FFTOpenCL : public FFT {
public:
    // Probes the OpenCL 2.0 ICD loader and clFFT, then loads the plug-in
    // module. Adds one reference to the module.
    static bool LoadDLL(ResourceLoader* loader);
    // "disable-opencl", then the module's compatibility test for the type.
    static bool IsCompatible(RendererType rendererType);
    // Whether the loaded module would run on a CPU device, where the CPU
    // transforms are faster; false when it cannot tell.
    static bool RunsOnCPU();

    FFTOpenCL() = default;
    ~FFTOpenCL() override;

    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment, bool heightReads,
               bool directUpload) override;
    bool IsHalfSpectrum() override { return false; }
    const char* GetName() override { return "OpenCL clAMDFFT"; }
    bool TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness, float depth,
                           float loopPeriod, bool h0Changed) override;
    bool UpdateOutputTextures(double time, Stream* context, Camera* camera) override;
    bool WritesOutputTextures() override { return true; }
    float GetHeight(float u, float v, bool highResolution) override;
    void GetDisplacement(float u, float v, float& dx, float& dz, bool highResolution) override;
    void GetSprayPoints(SprayPointVector& points, bool flag) override;
    void SetSprayEnabled(int enabled) override;
    bool SetOutputTextures(FFTTextureDirectX11* displacement, FFTTextureDirectX11* slopeFoam) override;
    bool SetOutputTextures(IDirect3DTexture9* displacement, IDirect3DTexture9* slopeFoam) override;
    bool SetOutputTextures(unsigned int displacementTexture, unsigned int slopeFoamTexture) override;
    bool D3D9DeviceLost() override;
    bool D3D9DeviceReset() override;

private:
    // Cleanup, then the interface's own deletion.
    void ReleaseInterface();

    IFFTOpenCL* interface_ = nullptr;
    FFTSetupParams params_ = {};
};

} // namespace Marova
