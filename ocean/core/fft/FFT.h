#pragma once
// The water model's inverse-FFT back-end. The water model never transforms
// itself: it asks FFT::Create for a back-end and either hands it whole
// spectra to transform on the CPU (InverseTransform2D; the CPU and IPP
// back-ends) or lets it run the whole wave synthesis on the graphics device,
// writing the renderer's textures itself (TransformEndToEnd; the CUDA,
// OpenCL and compute-shader back-ends, for which WritesOutputTextures is
// true).
#include <Marova/Direct3DTypes.h>
#include <Marova/FFTTextureDirectX11.h>
#include <Marova/MemObject.h>
#include <Marova/SprayPoint.h>

#include <complex>
#include <cstdint>

namespace Marova {

class Camera;
class Environment;
class Stream;

class FFT : public MemObject {
public:
    // Picks a back-end for the environment, trying in order: the CPU when
    // "fft-force-cpu" is set; unless skipGPU, CUDA, then the Direct3D 11
    // compute shader (DIRECTX11 only), then OpenCL; then IPP; and at last the
    // CPU, which always works. Plug-in modules are looked for in the
    // resource folder's "vc14/x64/". Null only for a null environment or
    // when memory runs out. The caller owns the result.
    static FFT* Create(Environment* environment, bool skipGPU);

    FFT(const FFT&) = delete;
    FFT& operator=(const FFT&) = delete;

    virtual ~FFT();

    // Prepares an nx by ny transform of fieldCount fields. heightReads asks
    // for CPU copies of GPU results (height queries); directUpload says the
    // OpenGL textures may be written directly.
    virtual bool Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment, bool heightReads,
                       bool directUpload) = 0;

    // count unnormalised inverse transforms of nx * ny complex spectra into
    // real fields with the centring sign applied. False in the base.
    virtual bool InverseTransform2D(const std::complex<float>* const* inputs, float* const* outputs, int count);

    // True when InverseTransform2D takes half spectra.
    virtual bool IsHalfSpectrum() = 0;

    virtual const char* GetName() = 0;

    // One simulation step on the device from H0 ((nx + 1)(ny + 1) values).
    // False in the base.
    virtual bool TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep, float choppiness,
                                   float depth, float loopPeriod, bool h0Changed);

    // Makes the last step's results visible in the output textures; called
    // on the thread that owns the graphics context. True in the base.
    virtual bool UpdateOutputTextures(double time, Stream* context, Camera* camera);

    // True for the back-ends that write the renderer's textures themselves.
    virtual bool WritesOutputTextures();

    // Queries of device results (read-back on); 0 and zeros in the base.
    virtual float GetHeight(float u, float v, bool highResolution);
    virtual void GetDisplacement(float u, float v, float& dx, float& dz, bool highResolution);

    // Fills the list with the crest points of the last step (empties it
    // when there are none).
    virtual void GetSprayPoints(SprayPointVector& points, bool flag) = 0;
    virtual void SetSprayEnabled(int enabled);

    // Central-difference slope of GetHeight one texel either side (wrapping
    // around the tile); nothing without an environment.
    virtual void GetSlope(float u, float v, float& sx, float& sz, Environment* environment, bool highResolution);

    // The renderer's displacement and slope-foam textures. True in the base.
    virtual bool SetOutputTextures(FFTTextureDirectX11* displacement, FFTTextureDirectX11* slopeFoam);
    virtual bool SetOutputTextures(IDirect3DTexture9* displacement, IDirect3DTexture9* slopeFoam);
    virtual bool SetOutputTextures(unsigned int displacementTexture, unsigned int slopeFoamTexture);

    // Direct3D 9 device loss and reset. True in the base.
    virtual bool D3D9DeviceLost();
    virtual bool D3D9DeviceReset();

    Environment* GetEnvironment() const { return environment_; }
    unsigned int GetSizeX() const { return nx_; }
    unsigned int GetSizeY() const { return ny_; }

protected:
    FFT() = default;

private:
    template <typename Backend>
    static FFT* MakeBackend(Environment* environment);

protected:

    std::uint32_t nx_ = 0;
    std::uint32_t ny_ = 0;
    int fieldCount_ = 0;
    bool slopePrepared_ = false;
    float inverseNx_ = 0.0f;
    float inverseNy_ = 0.0f;
    float slopeDivisorX_ = 0.0f;
    float slopeDivisorY_ = 0.0f;
    Environment* environment_ = nullptr;
};

} // namespace Marova
