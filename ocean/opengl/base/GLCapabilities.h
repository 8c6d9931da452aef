#pragma once
// Which optional OpenGL paths the ocean's renderer takes, decided once when
// the OpenGL environment initialises from the driver's extensions and the
// configuration, and fixed from then on.
#include <Marova/RendererType.h>

#include <cstdint>

namespace Marova {

class Environment;
class GLDriver;

struct GLCapabilities {
    // Probes the current context for the environment's renderer type.
    explicit GLCapabilities(const Environment& environment);
    GLCapabilities(RendererType rendererType, GLDriver& driver);

    std::uint8_t hasUBOs = 0;               // uniform buffer objects are used
    std::uint8_t bindlessTextures = 0;      // textures passed as resident 64-bit handles
    std::uint8_t bindlessVertexBuffers = 0; // vertex and index data bound by GPU address
    std::uint8_t bindlessUBOs = 0;          // uniform buffers bound by GPU address
    std::uint8_t programUniforms = 0;       // glProgramUniform* in place of glUniform*
    std::int32_t maxClipPlanes = 0;
    std::int32_t maxPointSize = 0;
    std::int32_t maxTextureImageUnits = 0;
    std::int32_t maxCombinedTextureImageUnits = 0;
    std::int32_t maxTextureUnits = 0;
    std::uint8_t nvUnifiedMemory = 0;       // both NVIDIA unified-memory extensions, whatever the configuration
    std::uint8_t multisample = 0;           // GL_ARB_multisample
    // The driver rasterizes on the host (llvmpipe, softpipe, swrast): its
    // queued triangles take host memory, so long draws go in pieces.
    std::uint8_t hostRasterizer = 0;
};

} // namespace Marova
