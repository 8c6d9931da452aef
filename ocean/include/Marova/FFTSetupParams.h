#pragma once
// The set-up record the GPU back-end wrappers pass by address to their
// plug-in's Setup. Host and plug-ins read it by this exact layout (56 bytes,
// little-endian, LP64), so members are never reordered or resized; the
// static_asserts below hold the offsets. Members a wrapper does not fill are
// zero.
#include <Marova/Direct3DTypes.h>

#include <cstddef>
#include <cstdint>

namespace Marova {

struct FFTSetupParams {
    float gridSizeX;             // tile size along x in world units ("fft-grid-size-x" / unit scale)
    float gridSizeY;             // tile size along y in world units ("fft-grid-size-y" / unit scale)
    float worldScale;            // the environment's unit scale
    bool heightReadback;         // keep CPU copies of the results for height queries
    bool enableSpray;            // "fft-enable-spray"
    bool enableMultiGPU;         // "fft-enable-multi-gpu" (CUDA)
    bool forceDevice;            // "fft-enable-force-device" (CUDA)
    std::int32_t forcedDeviceId; // "fft-force-device-id" (CUDA)
    float sprayThreshold;        // "fft-spray-threshold": foam above it throws spray
    float gravity;               // "wave-gravity-force", not scaled
    std::int32_t graphicsAPI;    // one of the GraphicsAPI values below
    IDirect3DDevice9* d3d9Device;
    ID3D11Device* d3d11Device;
    bool enableSync;             // "fft-enable-sync" (CUDA)
    bool directUpload;           // OpenGL textures may be written directly (CUDA)

    enum GraphicsAPI : std::int32_t {
        API_OPENGL = 0,
        API_DIRECTX9 = 1,
        API_DIRECTX11 = 2,
        API_NONE = 3
    };
};

static_assert(sizeof(bool) == 1 && sizeof(void*) == 8, "FFTSetupParams assumes LP64 with one-byte bool");
static_assert(offsetof(FFTSetupParams, gridSizeX) == 0, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, gridSizeY) == 4, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, worldScale) == 8, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, heightReadback) == 12, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, enableSpray) == 13, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, enableMultiGPU) == 14, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, forceDevice) == 15, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, forcedDeviceId) == 16, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, sprayThreshold) == 20, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, gravity) == 24, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, graphicsAPI) == 28, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, d3d9Device) == 32, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, d3d11Device) == 40, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, enableSync) == 48, "FFTSetupParams layout");
static_assert(offsetof(FFTSetupParams, directUpload) == 49, "FFTSetupParams layout");
static_assert(sizeof(FFTSetupParams) == 56, "FFTSetupParams layout");

} // namespace Marova
