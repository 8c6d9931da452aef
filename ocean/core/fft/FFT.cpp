/*
 * Chooses the FFT back-end for an environment and supplies the default behaviour that back-ends
 * inherit. Create walks the candidates in a fixed order, and the first whose module loads and
 * whose compatibility test passes is built by MakeBackend. An FFTChoice lives through the walk and
 * gathers the reasons for refusals, which come out either in the line naming the choice or one by
 * one before the last fallback. The defaults let a back-end override just what it supports;
 * GetSlope is the one with real work, built on the virtual GetHeight.
 */
#include "FFT.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "FFTCPU.h"
#include "FFTCUDA.h"
#include "FFTChoice.h"
#include "FFTComputeShader.h"
#include "FFTIPP.h"
#include "FFTOpenCL.h"
#include "base/LogMessage.h"

namespace Marova {

namespace {

// Texture coordinates wrap around the tile.
float WrapCoordinate(float value)
{
    // One wrap is enough for a coordinate in 0 to 1 moved by one texel: with 256 texels, 0 - 1/256
    // becomes 255/256. Exactly 1 is left as it is.
    if (value < 0.0f) return value + 1.0f;
    if (value > 1.0f) return value - 1.0f;
    return value;
}

} // namespace

// Builds the chosen back-end through the library allocator (MemObject's new
// returns null rather than throwing) and hands it its environment.
template <typename Backend>
FFT* FFT::MakeBackend(Environment* environment)
{
    FFT* backend = new Backend();
    if (!backend) {
        LogMessage("No FFT implementation could be created!");
        return nullptr;
    }
    backend->environment_ = environment;
    return backend;
}

FFT* FFT::Create(Environment* environment, bool skipGPU)
{
    if (!environment) {
        LogMessage("Null environment received in FFT::Create");
        return nullptr;
    }

    bool forceCPU = false;
    Configuration::GetBool("fft-force-cpu", &forceCPU);
    if (forceCPU) {
        LogMessage("(INFO) CPU-based FFT forced by fft-force-cpu setting.");
        return MakeBackend<FFTCPU>(environment);
    }

    ResourceLoader* loader = environment->GetResourceLoader();
    const RendererType rendererType = environment->GetRendererType();
    // What the machine lacks goes into the one line that names the choice.
    FFTChoice choice;

    if (!skipGPU) {
        // LoadDLL has to come first, because IsCompatible looks up its test in the loaded module.
        if (FFTCUDA::LoadDLL(loader) && FFTCUDA::IsCompatible(rendererType)) {
            choice.ReportChoice("FFTCUDA");
            return MakeBackend<FFTCUDA>(environment);
        }
        // The renderer type is tested first, so the device is cast to a Direct3D 11 device only
        // when the environment says it is one.
        if (rendererType == DIRECTX11 && FFTComputeShader::LoadDLL(loader)
            && FFTComputeShader::IsCompatible(static_cast<ID3D11Device*>(environment->GetDevice()))) {
            choice.ReportChoice("FFTComputeShader");
            return MakeBackend<FFTComputeShader>(environment);
        }
        if (FFTOpenCL::LoadDLL(loader) && FFTOpenCL::IsCompatible(rendererType)) {
            // On a CPU device the OpenCL module runs several times slower
            // than the CPU transforms it would stand in for.
            bool skipCPUDevices = true;
            Configuration::GetBool("fft-skip-cpu-devices", &skipCPUDevices);
            // The device is asked about only when CPU devices are to be skipped; with the setting
            // off, any compatible OpenCL device is taken.
            if (!skipCPUDevices || !FFTOpenCL::RunsOnCPU()) {
                choice.ReportChoice("FFTOpenCL");
                return MakeBackend<FFTOpenCL>(environment);
            }
            ReportRefusal("(INFO) The OpenCL device is a CPU; FFTOpenCL passed over.",
                          "OpenCL runs on a CPU here, where the CPU transforms are faster");
        }
    }

    // Reached with skipGPU too, since IPP runs on the CPU.
    if (FFTIPP::LoadDLL(loader) && FFTIPP::IsCompatible()) {
        choice.ReportChoice("FFTIPP");
        return MakeBackend<FFTIPP>(environment);
    }

    // No ReportChoice line will carry the gathered reasons on this path, so their full messages
    // are logged ahead of the warning.
    choice.ReportRefusals();
    LogMessage("Using FFTCPU, which really shouldn't happen. Did you move Marova's FFT DLL's out of your "
               "resources folder?");
    return MakeBackend<FFTCPU>(environment);
}

FFT::~FFT() = default;

bool FFT::InverseTransform2D(const std::complex<float>* const*, float* const*, int)
{
    // Tells the caller that nothing was transformed and the outputs were not written.
    return false;
}

bool FFT::TransformEndToEnd(const std::complex<float>*, float, float, float, float, float, bool)
{
    return false;
}

bool FFT::UpdateOutputTextures(double, Stream*, Camera*)
{
    // Having nothing to publish counts as success, so back-ends without output textures need no
    // override.
    return true;
}

bool FFT::WritesOutputTextures()
{
    return false;
}

float FFT::GetHeight(float, float, bool)
{
    return 0.0f;
}

void FFT::GetDisplacement(float, float, float& dx, float& dz, bool)
{
    dx = 0.0f;
    dz = 0.0f;
}

void FFT::SetSprayEnabled(int) {}

void FFT::GetSlope(float u, float v, float& sx, float& sz, Environment* environment, bool highResolution)
{
    // sx and sz stay untouched here, so the caller should give them values beforehand.
    if (!environment) return;

    // Worked out at the first query and then kept. Setup must have set nx_ and ny_ by then, as
    // both are divisors here.
    if (!slopePrepared_) {
        double sizeX = 1024.0, sizeY = 1024.0;
        Configuration::GetDouble("fft-grid-size-x", &sizeX);
        Configuration::GetDouble("fft-grid-size-y", &sizeY);
        sizeX /= environment->GetUnitScale();
        sizeY /= environment->GetUnitScale();
        inverseNx_ = 1.0f / static_cast<float>(nx_);
        inverseNy_ = 1.0f / static_cast<float>(ny_);
        // The distance between the two samples, which lie two texels apart: a size of 1024 at unit
        // scale 1 with 256 texels gives 2 * 1024 / 256 = 8.
        slopeDivisorX_ = static_cast<float>(2.0 * sizeX / nx_);
        slopeDivisorY_ = static_cast<float>(2.0 * sizeY / ny_);
        slopePrepared_ = true;
    }

    const float uPlus = WrapCoordinate(u + inverseNx_);
    const float uMinus = WrapCoordinate(u - inverseNx_);
    const float vPlus = WrapCoordinate(v + inverseNy_);
    const float vMinus = WrapCoordinate(v - inverseNy_);
    // With a divisor of 8, heights of 1.5 and 0.5 on either side give a slope of 0.125. At u = 0
    // the lower sample comes from the far edge of the tile.
    sx = (GetHeight(uPlus, v, highResolution) - GetHeight(uMinus, v, highResolution)) / slopeDivisorX_;
    sz = (GetHeight(u, vPlus, highResolution) - GetHeight(u, vMinus, highResolution)) / slopeDivisorY_;
}

bool FFT::SetOutputTextures(FFTTextureDirectX11*, FFTTextureDirectX11*)
{
    return true;
}

bool FFT::SetOutputTextures(IDirect3DTexture9*, IDirect3DTexture9*)
{
    return true;
}

bool FFT::SetOutputTextures(unsigned int, unsigned int)
{
    return true;
}

bool FFT::D3D9DeviceLost()
{
    // The base holds no device resources, so there is nothing to release or rebuild.
    return true;
}

bool FFT::D3D9DeviceReset()
{
    return true;
}

} // namespace Marova
