#pragma once
// Back-end on the Direct3D 11 compute-shader plug-in module: the whole wave
// synthesis runs in compute shaders, which write the output textures.
#include <Marova/Direct3DTypes.h>

#include "FFT.h"

namespace Marova {

class IFFTComputeShader;
class ResourceLoader;

class FFTComputeShader : public FFT {
public:
    // Loads the plug-in module and binds its factory. Adds one reference to
    // the module.
    static bool LoadDLL(ResourceLoader* loader);
    // "disable-compute-shader", then feature level 11_0 or above.
    static bool IsCompatible(ID3D11Device* device);

    FFTComputeShader() = default;
    ~FFTComputeShader() override;

    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment, bool heightReads,
               bool directUpload) override;
    bool IsHalfSpectrum() override { return false; }
    const char* GetName() override { return "DirectX11 Compute Shader"; }
    bool TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness, float depth,
                           float loopPeriod, bool h0Changed) override;
    bool UpdateOutputTextures(double time, Stream* context, Camera* camera) override;
    bool WritesOutputTextures() override { return true; }
    float GetHeight(float u, float v, bool highResolution) override;
    void GetDisplacement(float u, float v, float& dx, float& dz, bool highResolution) override;
    void GetSprayPoints(SprayPointVector& points, bool flag) override;
    void SetSprayEnabled(int enabled) override;
    bool SetOutputTextures(FFTTextureDirectX11* displacement, FFTTextureDirectX11* slopeFoam) override;
    using FFT::SetOutputTextures;

private:
    // Cleanup, then the interface's own deletion.
    void ReleaseInterface();

    IFFTComputeShader* interface_ = nullptr;
};

} // namespace Marova
