#include "TerrainGL.h"

#include "TerrainMesh.h"
#include "gl/CompressedTexture.h"
#include "gl/DemoGL.h"
#include "gl/GLExtensions.h"

#include <HalvanePlatform/DebugOutput.h>

#include <cstdio>
#include <cstring>

namespace {

TerrainSharedGL g_terrain;

// Multitexturing and compressed textures are core from OpenGL 1.3; buffer
// objects come with the extension, except on the old ATI drivers (below 1.4)
// whose buffer objects did not work.
bool LoadTerrainExtensions(bool& useBufferObjects)
{
    const bool multitexture = GLVersionAtLeast(1, 3) ||
                              (HasGLExtension("GL_ARB_multitexture") && HasGLExtension("GL_ARB_texture_compression"));
    if (!multitexture) {
        Platform::ShowAlert("Error", "Multi-texturing not supported on this system. Please update your graphics drivers.");
        return false;
    }
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const bool oldAti = vendor && std::strstr(vendor, "ATI") && !GLVersionAtLeast(1, 4);
    useBufferObjects = HasGLExtension("GL_ARB_vertex_buffer_object") && !oldAti;
    return true;
}

} // namespace

unsigned FillBufferObject(unsigned target, std::size_t bytes, unsigned usage, const void* data)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, usage);
    if (void* mapped = glMapBuffer(target, GL_WRITE_ONLY)) {
        std::memcpy(mapped, data, bytes);
        glUnmapBuffer(target);
    } else {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }
    glBindBuffer(target, 0);
    return buffer;
}

std::vector<std::uint32_t> BuildStripIndices(int level)
{
    using namespace TerrainMesh;
    const std::uint32_t a = 1u << level;       // quads per side
    const std::uint32_t s = 1u << (9 - level); // vertices per quad
    std::vector<std::uint32_t> strip;
    strip.reserve(2 * a * (a + 6) + 16);
    auto pair = [&](std::uint32_t first, std::uint32_t second) {
        strip.push_back(first);
        strip.push_back(second);
    };
    for (std::uint32_t q = 0; q < a; ++q) {
        for (std::uint32_t j = 0; j <= a; ++j)
            pair(q * s * kSide + j * s, (q + 1) * s * kSide + j * s);
        pair(strip.back(), (q + 1) * s * kSide);
    }
    pair(kLast * kSide, kSouthSkirt);
    for (std::uint32_t j = 0; j <= a; ++j)
        pair(kSouthSkirt + j * s, j * s);
    pair(strip.back(), kLast * kSide);
    for (std::uint32_t j = 0; j <= a; ++j)
        pair(kLast * kSide + j * s, kNorthSkirt + j * s);
    pair(strip.back(), 0);
    for (std::uint32_t j = 0; j <= a; ++j)
        pair(j * s * kSide, kWestSkirt + j * s);
    pair(strip.back(), kEastSkirt);
    for (std::uint32_t j = 0; j <= a; ++j)
        pair(kEastSkirt + j * s, kLast + j * s * kSide);
    return strip;
}

std::vector<float> BuildTerrainTexCoords()
{
    using namespace TerrainMesh;
    std::vector<float> coords(static_cast<std::size_t>(kVertexCount) * kTexCoordFloats);
    auto set = [&](std::uint32_t vertex, float u, float v) {
        float* out = &coords[static_cast<std::size_t>(vertex) * kTexCoordFloats];
        out[0] = u;
        out[1] = v;
        out[2] = u * kDetailRepeat;
        out[3] = v * kDetailRepeat;
    };
    // The picture spreads over 513 spacings, one more than the grid has.
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            set(r * kSide + c, c / 513.0f, 1.0f - r / 513.0f);
    for (int k = 0; k < kSide; ++k) {
        set(kSouthSkirt + k, k / 513.0f, 1.0f);
        set(kNorthSkirt + k, k / 513.0f, 0.0f);
        set(kWestSkirt + k, 0.0f, 1.0f - k / 513.0f);
        set(kEastSkirt + k, 1.0f, 1.0f - k / 513.0f);
    }
    return coords;
}

bool InitTerrainGL(const std::string& folder)
{
    ReleaseTerrainGL();
    if (!LoadTerrainExtensions(g_terrain.useBufferObjects))
        return false;

    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    g_terrain.canTexture = maxTextureSize >= 512;
    if (g_terrain.canTexture)
        g_terrain.detailTexture = LoadCompressedTexture(
            folder + "terrain-olympic/tiles/detail.dds", {true, true}, "the terrain is drawn without its detail");

    for (int level = 0; level < TerrainMesh::kLevelCount; ++level) {
        TerrainStrip& strip = g_terrain.strips[level];
        strip.indices = BuildStripIndices(level);
        strip.count = static_cast<int>(strip.indices.size());
        if (g_terrain.useBufferObjects) {
            strip.buffer = FillBufferObject(GL_ELEMENT_ARRAY_BUFFER, strip.indices.size() * sizeof(std::uint32_t),
                GL_DYNAMIC_DRAW, strip.indices.data());
            strip.indices = {};
        }
    }
    g_terrain.texCoords = BuildTerrainTexCoords();
    if (g_terrain.useBufferObjects) {
        g_terrain.texCoordBuffer = FillBufferObject(
            GL_ARRAY_BUFFER, g_terrain.texCoords.size() * sizeof(float), GL_STATIC_DRAW, g_terrain.texCoords.data());
        g_terrain.texCoords = {};
    }
    g_terrain.ready = true;
    return true;
}

void ReleaseTerrainGL()
{
    if (g_terrain.detailTexture)
        glDeleteTextures(1, &g_terrain.detailTexture);
    for (TerrainStrip& strip : g_terrain.strips)
        if (strip.buffer)
            glDeleteBuffers(1, &strip.buffer);
    if (g_terrain.texCoordBuffer)
        glDeleteBuffers(1, &g_terrain.texCoordBuffer);
    g_terrain = TerrainSharedGL();
}

const TerrainSharedGL& TerrainShared()
{
    return g_terrain;
}
