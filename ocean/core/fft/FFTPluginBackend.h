#pragma once
// What the three GPU back-ends (FFTCUDA, FFTOpenCL, FFTComputeShader) do
// alike: each asks its plug-in module's factory for an interface when it is
// set up, forwards the water model's calls to it, reports failures in the
// back-end's own words, and gives the interface and its hold on the module
// back when it goes. The interfaces name their operations alike but lay them
// out each in its own order (the modules' binary contract), so this is a
// template over a description of the module and every call goes through the
// slots of that module's interface.
//
// A Plugin describes its module:
//   Interface, Factory      the interface and its factory's type
//   kFactoryExport          the factory's exported name
//   kName, kHalfSpectrum    the back-end's name and spectrum layout
//   kDirect3D11Only         the module takes Direct3D 11 texture records
//                           whole and nothing else: no Direct3D 9 or OpenGL
//                           textures, no device loss (the base answers)
//   kMessages               what the back-end says (FFTPluginMessages)
//   Module()                the module's process-wide holder
//   FillSetupParams(...)    the set-up record it hands the module; false for
//                           a renderer type it cannot serve
// Each back-end's source instantiates the template for its module.
#include "FFT.h"
#include "FFTSetupParamsBuilder.h"
#include "base/LogMessage.h"

#include <Marova/Allocator.h>
#include <Marova/Environment.h>
#include <Marova/FFTSetupParams.h>

#include <type_traits>

namespace Marova {

// What a back-end reports when a call finds no interface, and when the
// interface answers false (null: nothing is reported).
struct FFTForwardingMessages {
    const char* missing;
    const char* failed;
};

struct FFTPluginMessages {
    const char* nullEnvironment;
    const char* invalidRenderer;
    FFTForwardingMessages setup;
    FFTForwardingMessages transform;
    FFTForwardingMessages direct3D11Textures;
    FFTForwardingMessages direct3D9Textures;
    FFTForwardingMessages openGLTextures;
    FFTForwardingMessages deviceLost;
    FFTForwardingMessages deviceReset;
};

template <typename Plugin>
class FFTPluginBackend : public FFT {
public:
    using Interface = typename Plugin::Interface;

    FFTPluginBackend() = default;
    ~FFTPluginBackend() override;

    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment, bool heightReads,
               bool directUpload) override;
    bool IsHalfSpectrum() override { return Plugin::kHalfSpectrum; }
    const char* GetName() override { return Plugin::kName; }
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
    // Cleanup, then the interface's own end.
    void ReleaseInterface();
    // The interface's answer to call, or false after the message.
    template <typename Call>
    bool Forward(const FFTForwardingMessages& messages, Call call);

    Interface* interface_ = nullptr;
    FFTSetupParams params_ = {};
};

template <typename Plugin>
FFTPluginBackend<Plugin>::~FFTPluginBackend()
{
    ReleaseInterface();
    Plugin::Module().Free();
}

template <typename Plugin>
void FFTPluginBackend<Plugin>::ReleaseInterface()
{
    if (!interface_) return;
    interface_->Cleanup();
    // An interface without a public destructor came from our allocator whole.
    if constexpr (std::is_destructible_v<Interface>)
        delete interface_;
    else
        GetAllocator()->Free(interface_);
    interface_ = nullptr;
}

template <typename Plugin>
template <typename Call>
bool FFTPluginBackend<Plugin>::Forward(const FFTForwardingMessages& messages, Call call)
{
    if (!interface_) {
        LogMessage(messages.missing);
        return false;
    }
    if (call(*interface_)) return true;
    LogMessage(messages.failed);
    return false;
}

template <typename Plugin>
bool FFTPluginBackend<Plugin>::Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment,
                                     bool heightReads, bool directUpload)
{
    nx_ = nx;
    ny_ = ny;
    if (!environment) {
        LogMessage(Plugin::kMessages.nullEnvironment);
        return false;
    }

    ReleaseInterface();
    auto factory =
        reinterpret_cast<typename Plugin::Factory>(Plugin::Module().GetProcAddress(Plugin::kFactoryExport));
    if (factory) interface_ = factory(GetAllocator());
    if (!interface_) {
        LogMessage(Plugin::kMessages.setup.missing);
        return false;
    }

    params_ = FFTSetupParams{};
    if (!Plugin::FillSetupParams(params_, *environment, heightReads, directUpload)) {
        LogMessage(Plugin::kMessages.invalidRenderer);
        return false;
    }
    return Forward(Plugin::kMessages.setup, [&](Interface& plugin) {
        return plugin.Setup(nx, ny, fieldCount, environment->GetResourceLoader(), &params_);
    });
}

template <typename Plugin>
bool FFTPluginBackend<Plugin>::TransformEndToEnd(const std::complex<float>* h0, float time, float timeStep,
                                                 float choppiness, float depth, float loopPeriod, bool h0Changed)
{
    return Forward(Plugin::kMessages.transform, [&](Interface& plugin) {
        return plugin.TransformEndToEnd(h0, time, timeStep, choppiness, depth, loopPeriod, h0Changed);
    });
}

template <typename Plugin>
bool FFTPluginBackend<Plugin>::UpdateOutputTextures(double, Stream*, Camera*)
{
    return interface_ && interface_->UpdateOutputTextures();
}

template <typename Plugin>
float FFTPluginBackend<Plugin>::GetHeight(float u, float v, bool highResolution)
{
    return interface_ ? interface_->GetHeight(u, v, highResolution) : 0.0f;
}

template <typename Plugin>
void FFTPluginBackend<Plugin>::GetDisplacement(float u, float v, float& dx, float& dz, bool highResolution)
{
    if (interface_) {
        interface_->GetDisplacement(u, v, dx, dz, highResolution);
        return;
    }
    dx = 0.0f;
    dz = 0.0f;
}

template <typename Plugin>
void FFTPluginBackend<Plugin>::GetSprayPoints(SprayPointVector& points, bool)
{
    if (!interface_ || !environment_) {
        points.clear();
        return;
    }
    interface_->GetSprayPoints(points, environment_->GetAuxiliaryFlag());
}

template <typename Plugin>
void FFTPluginBackend<Plugin>::SetSprayEnabled(int enabled)
{
    if (interface_) interface_->SetSprayEnabled(enabled);
}

template <typename Plugin>
bool FFTPluginBackend<Plugin>::SetOutputTextures(FFTTextureDirectX11* displacement, FFTTextureDirectX11* slopeFoam)
{
    return Forward(Plugin::kMessages.direct3D11Textures, [&](Interface& plugin) {
        if constexpr (Plugin::kDirect3D11Only)
            return plugin.SetOutputTextures(displacement, slopeFoam);
        else
            return plugin.SetOutputTextures(displacement ? displacement->texture : nullptr,
                                            slopeFoam ? slopeFoam->texture : nullptr);
    });
}

template <typename Plugin>
bool FFTPluginBackend<Plugin>::SetOutputTextures(IDirect3DTexture9* displacement, IDirect3DTexture9* slopeFoam)
{
    if constexpr (Plugin::kDirect3D11Only) {
        return FFT::SetOutputTextures(displacement, slopeFoam);
    } else {
        return Forward(Plugin::kMessages.direct3D9Textures,
                       [&](Interface& plugin) { return plugin.SetOutputTextures(displacement, slopeFoam); });
    }
}

template <typename Plugin>
bool FFTPluginBackend<Plugin>::SetOutputTextures(unsigned int displacementTexture, unsigned int slopeFoamTexture)
{
    if constexpr (Plugin::kDirect3D11Only) {
        return FFT::SetOutputTextures(displacementTexture, slopeFoamTexture);
    } else {
        return Forward(Plugin::kMessages.openGLTextures, [&](Interface& plugin) {
            return plugin.SetOutputTextures(displacementTexture, slopeFoamTexture);
        });
    }
}

template <typename Plugin>
bool FFTPluginBackend<Plugin>::D3D9DeviceLost()
{
    if constexpr (Plugin::kDirect3D11Only) {
        return FFT::D3D9DeviceLost();
    } else {
        return Forward(Plugin::kMessages.deviceLost, [](Interface& plugin) { return plugin.D3D9DeviceLost(); });
    }
}

template <typename Plugin>
bool FFTPluginBackend<Plugin>::D3D9DeviceReset()
{
    if constexpr (Plugin::kDirect3D11Only) {
        return FFT::D3D9DeviceReset();
    } else {
        return Forward(Plugin::kMessages.deviceReset,
                       [&](Interface& plugin) { return plugin.D3D9DeviceReset(Direct3D9Device(environment_)); });
    }
}

} // namespace Marova
