#pragma once
// The compute-shader plug-in's back-end object: one wave-field step on the
// program's Direct3D 11 device. "ProcessWater" evolves the spectrum into
// three complex fields, the Direct3D 11 FFT library transforms them back,
// "FlipSigns" keeps the real parts with the centring sign, and
// "ComputeTextures" writes the renderer's two textures (through their
// unordered-access views) and the foam field. Staging copies of the results
// and the foam answer height, displacement and spray queries.
//
// The host frees the object's memory after Cleanup without running a
// destructor: everything the object holds is released by Cleanup.
#include "common/DispersionTable.h"

#include <HalvaneD3D11/d3d11.h>
#include <HalvaneD3D11/d3dcsx.h>

#include <Marova/IFFTComputeShader.h>
#include <Marova/MemObject.h>

#include <mutex>

namespace Marova {

class ShaderBuffer;

class FFTComputeShaderImpl : public IFFTComputeShader, public MemObject {
public:
    FFTComputeShaderImpl();

    void Cleanup() override;
    // Whether the device reaches feature level 11_0.
    bool IsCompatible(ID3D11Device* device) override;
    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, ResourceLoader* loader,
               const FFTSetupParams* params) override;
    bool TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness, float depth,
                           float loopPeriod, bool h0Changed) override;
    // The textures are written by TransformEndToEnd: true.
    bool UpdateOutputTextures() override { return true; }
    // Keeps the records' unordered-access views; false (keeping the earlier
    // ones) when either record is missing.
    bool SetOutputTextures(FFTTextureDirectX11* displacement, FFTTextureDirectX11* slopeFoam) override;
    float GetHeight(float u, float v, bool interpolate) override;
    void GetDisplacement(float u, float v, float& dx, float& dz, bool interpolate) override;
    void GetSprayPoints(SprayPointVector& points, bool flag) override;
    void SetSprayEnabled(int enabled) override { sprayEnabled_ = enabled; }

    // For tests of the module: what Setup made.
    ID3D11Buffer* GetConstantBuffer() const { return constants_; }
    ID3D11Buffer* GetResultsStaging() const { return resultsStaging_; }
    ID3D11Buffer* GetFoamStaging() const { return foamStaging_; }

private:
    enum Kernel { PROCESS_WATER, FLIP_SIGNS, COMPUTE_TEXTURES, KERNEL_COUNT };

    bool CreateFFT();
    bool CreateBuffers();
    ID3D11Buffer* CreateStaging(ShaderBuffer* source);
    ID3D11ComputeShader* CompileKernel(ResourceLoader* loader, const char* entryPoint);
    bool WriteConstants();
    void Dispatch(Kernel kernel, ID3D11ShaderResourceView* const* inputs, UINT inputCount,
                  ID3D11UnorderedAccessView* const* outputs, UINT outputCount);
    std::size_t Cells() const { return static_cast<std::size_t>(nx_) * ny_; }

    unsigned int nx_ = 0;
    unsigned int ny_ = 0;
    ID3D11Device* device_ = nullptr;
    ID3D11DeviceContext* context_ = nullptr;  // the device's immediate context, no reference held

    ID3DX11FFT* fft_ = nullptr;
    ShaderBuffer* temporary_[D3DX11_FFT_MAX_TEMP_BUFFERS] = {};
    ShaderBuffer* precompute_[D3DX11_FFT_MAX_PRECOMPUTE_BUFFERS] = {};
    ShaderBuffer* h0_ = nullptr;
    ShaderBuffer* spectra_ = nullptr;
    ShaderBuffer* output_ = nullptr;
    ShaderBuffer* results_ = nullptr;
    ShaderBuffer* foam_ = nullptr;
    ShaderBuffer* dispersion_ = nullptr;
    Plugin::DispersionTable* table_ = nullptr;  // module heap

    ID3D11Buffer* constants_ = nullptr;
    ID3D11Buffer* resultsStaging_ = nullptr;
    ID3D11Buffer* foamStaging_ = nullptr;
    ID3D11ComputeShader* kernels_[KERNEL_COUNT] = {};
    ID3D11UnorderedAccessView* displacementView_ = nullptr;  // the renderer's, no reference held
    ID3D11UnorderedAccessView* slopeFoamView_ = nullptr;

    float time_ = 0.0f;
    float depth_ = 0.0f;
    float sizeX_ = 0.0f;
    float sizeY_ = 0.0f;
    float cellX_ = 0.0f;
    float cellY_ = 0.0f;
    float choppiness_ = 1.0f;
    float deltaTime_ = 0.0f;
    float gravity_ = 0.0f;
    float sprayThreshold_ = 0.0f;
    bool heightReadback_ = false;
    bool enableSpray_ = false;
    int sprayEnabled_ = 1;
    // Guards the hand-over of the staging copies to displacement and spray queries.
    std::mutex* mutex_ = nullptr;  // module heap
};

} // namespace Marova
