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
    // The driver rasterizes on the host (llvmpipe, softpipe, swrast). The
    // renderer trades its own work for the rasterizer's there only, so that
    // other drivers draw as they always have; it asks the fact through the
    // decisions below, each named for what it trades.
    std::uint8_t hostRasterizer = 0;

    // Long strips are paced, drawn in pieces with at most two in flight
    // (DrawStripInPieces): the rasterizer holds every queued triangle in
    // host memory until its threads have drawn it.
    bool PacesStrips() const { return hostRasterizer != 0; }
    // Textures read from files are uploaded compressed; not on the host,
    // which would decode a texel in shader code at every read, and whose
    // textures live in host memory anyway.
    bool CompressesTextures() const { return hostRasterizer == 0; }
    // A texture whose levels change every frame takes them built on the
    // host, where generating them would draw each level as a target of its
    // own.
    bool UploadsBuiltMipLevels() const { return hostRasterizer != 0; }
    // The grid's programs leave out the parts of the sea a draw cannot
    // show, whose code the rasterizer would run for every vertex all the
    // same.
    bool TrimsGridPrograms() const { return hostRasterizer != 0; }
    // A texture of one texel stands in for those a draw cannot show, which
    // the rasterizer would read all the same; on texture units only, where
    // the samplers find it.
    bool StandsInForUnusedTextures() const;
    // The projected grid lays the tiles it draws into a strip of its own
    // each frame, uploaded as indices (not with vertex data bound by
    // address).
    bool LaysGridStrips() const { return hostRasterizer != 0 && bindlessVertexBuffers == 0; }
    // A flat sea is shaded once per pixel from a surface buffer its grid
    // writes through the strips it lays, whose textures the shading pass
    // reads on units.
    bool ShadesSeaThroughSurfaceBuffer() const { return LaysGridStrips() && StandsInForUnusedTextures(); }
};

} // namespace Marova
