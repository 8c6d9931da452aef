#pragma once
// The #define lines the projected grid's GLSL sources are compiled with,
// chosen from the configuration, the capabilities and the grid. They come
// after the GLSL header and before the common file's text.
#include <Marova/MarovaAllocator.h>
#include <Marova/RendererType.h>

namespace Marova {

struct GLCapabilities;

struct GridShaderSettings {
    RendererType rendererType = OPENGL_LEGACY;
    const GLCapabilities* capabilities = nullptr; // null: no limit on texture units
    const char* vendor = nullptr;                 // GL_VENDOR; null when unknown
    bool breakingWaves = false;                   // the grid's breaking-waves flag
    bool wakes = true;                            // false: the program leaves the wakes out
    bool kelvinWakes = true;                      // false: the Kelvin wakes and hull wakes
    bool propWashes = true;                       // false: the propeller washes
    bool depthMap = true;                         // false: and the host's depth map
    bool depthOnly = false;                       // true: the position alone, for a depth pass
    bool writesSurface = false;                   // true: the pixels write the surface buffer
    bool shadesSurface = false;                   // true: one triangle shades the surface buffer
    bool hdr = false;                             // the environment's HDR mode
    int detailOctaves = 0;
};

// Reads the configuration keys each time.
MarovaString BuildGridShaderDefines(const GridShaderSettings& settings);

} // namespace Marova
