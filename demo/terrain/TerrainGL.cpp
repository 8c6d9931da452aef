#include "TerrainGL.h"

#include "TerrainMesh.h"
#include "TerrainShadow.h"
#include "gl/CompressedTexture.h"
#include "gl/DemoGL.h"
#include "gl/GLExtensions.h"

#include <HalvanePlatform/DebugOutput.h>

#include <algorithm>
#include <cmath>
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

std::vector<std::uint32_t> BuildStripIndices(int level, int top)
{
    const TerrainMesh::MeshLayout layout{top};
    const std::uint32_t side = layout.Side();
    const std::uint32_t last = side - 1;
    const std::uint32_t a = 1u << level;       // quads per side
    const std::uint32_t s = 1u << (top - level); // vertices per quad
    const std::uint32_t band = std::min(a, kStripBandQuads);
    const std::uint32_t bands = a / band;
    std::vector<std::uint32_t> strip;
    strip.reserve(2 * a * (a + 6) + 16 + 4 * a * (bands - 1));
    auto pair = [&](std::uint32_t first, std::uint32_t second) {
        strip.push_back(first);
        strip.push_back(second);
    };
    // Row pairs across a band of columns at a time, so that a vertex's second
    // use, in the next row pair, comes while llvmpipe's vertex cache still
    // holds it (across the whole grid it comes a row later, and the vertex is
    // shaded twice). The cache keeps a vertex in the slot of its index modulo
    // 256, so a row pair runs from the band's east column to its west, the
    // northern row first, which keeps the triangles: a vertex then only
    // takes the slot of one that is done with (eastwards, a vertex of the
    // next row would take the slot of this row's next one). Every row pair
    // starts on an even index, which keeps their winding.
    for (std::uint32_t b = 0; b < bands; ++b) {
        const std::uint32_t west = b * band;
        const std::uint32_t east = west + band;
        for (std::uint32_t q = 0; q < a; ++q) {
            if (!strip.empty())
                pair(strip.back(), (q + 1) * s * side + east * s);
            for (std::uint32_t j = east + 1; j-- > west;)
                pair((q + 1) * s * side + j * s, q * s * side + j * s);
        }
    }
    pair(strip.back(), last * side);
    pair(last * side, layout.SouthSkirt());
    for (std::uint32_t j = 0; j <= a; ++j)
        pair(layout.SouthSkirt() + j * s, j * s);
    pair(strip.back(), last * side);
    for (std::uint32_t j = 0; j <= a; ++j)
        pair(last * side + j * s, layout.NorthSkirt() + j * s);
    pair(strip.back(), 0);
    for (std::uint32_t j = 0; j <= a; ++j)
        pair(j * s * side, layout.WestSkirt() + j * s);
    pair(strip.back(), layout.EastSkirt());
    for (std::uint32_t j = 0; j <= a; ++j)
        pair(layout.EastSkirt() + j * s, last + j * s * side);
    return strip;
}

std::uint32_t StripRowPairStart(int level, std::uint32_t rowPair)
{
    // A row pair is band + 1 pairs, and each but the first has its joining pair.
    const std::uint32_t band = std::min(1u << level, kStripBandQuads);
    return 2 * rowPair * (band + 2);
}

std::vector<float> BuildTerrainTexCoords(int top)
{
    using namespace TerrainMesh;
    const MeshLayout layout{top};
    const std::uint32_t side = layout.Side();
    const float stride = static_cast<float>(layout.Stride());
    std::vector<float> coords(static_cast<std::size_t>(layout.VertexCount()) * kTexCoordFloats);
    auto set = [&](std::uint32_t vertex, float u, float v) {
        float* out = &coords[static_cast<std::size_t>(vertex) * kTexCoordFloats];
        out[0] = u;
        out[1] = v;
        out[2] = u * kDetailRepeat;
        out[3] = v * kDetailRepeat;
    };
    // The picture spreads over 513 spacings, one more than the grid has.
    for (std::uint32_t r = 0; r < side; ++r)
        for (std::uint32_t c = 0; c < side; ++c)
            set(r * side + c, c * stride / 513.0f, 1.0f - r * stride / 513.0f);
    for (std::uint32_t k = 0; k < side; ++k) {
        const float along = k * stride / 513.0f;
        set(layout.SouthSkirt() + k, along, 1.0f);
        set(layout.NorthSkirt() + k, along, 0.0f);
        set(layout.WestSkirt() + k, 0.0f, 1.0f - along);
        set(layout.EastSkirt() + k, 1.0f, 1.0f - along);
    }
    return coords;
}

const TerrainLayoutGL& TerrainLayout(int top)
{
    TerrainLayoutGL& layout = g_terrain.layouts[top];
    if (layout.made)
        return layout;
    for (int level = 0; level <= top; ++level) {
        TerrainStrip& strip = layout.strips[level];
        strip.indices = BuildStripIndices(level, top);
        strip.count = static_cast<int>(strip.indices.size());
        if (g_terrain.useBufferObjects) {
            strip.buffer = FillBufferObject(GL_ELEMENT_ARRAY_BUFFER, strip.indices.size() * sizeof(std::uint32_t),
                GL_DYNAMIC_DRAW, strip.indices.data());
            strip.indices = {};
        }
    }
    layout.texCoords = BuildTerrainTexCoords(top);
    if (g_terrain.useBufferObjects) {
        layout.texCoordBuffer = FillBufferObject(
            GL_ARRAY_BUFFER, layout.texCoords.size() * sizeof(float), GL_STATIC_DRAW, layout.texCoords.data());
        layout.texCoords = {};
    }
    layout.made = true;
    return layout;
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

    g_terrain.ready = true;
    return true;
}

void ReleaseTerrainGL()
{
    if (g_terrain.detailTexture)
        glDeleteTextures(1, &g_terrain.detailTexture);
    for (TerrainLayoutGL& layout : g_terrain.layouts) {
        for (TerrainStrip& strip : layout.strips)
            if (strip.buffer)
                glDeleteBuffers(1, &strip.buffer);
        if (layout.texCoordBuffer)
            glDeleteBuffers(1, &layout.texCoordBuffer);
    }
    g_terrain = TerrainSharedGL();
}

const TerrainSharedGL& TerrainShared()
{
    return g_terrain;
}

const float kUntexturedTerrain[4] = {0.30078125f, 0.34765625f, 0.2578125f, 1.0f};

void DrawGroundBeyond(double west, double east, double north, double south, const double eye[3])
{
    // Past the view's far plane (100 km) from anywhere over the tiles.
    constexpr double kReach = 400000.0;
    const double ring[4][4] = {
        // x0, x1, z0, z1 of each quad, z0 < z1
        {west - kReach, east + kReach, north - kReach, north},
        {west - kReach, east + kReach, south, south + kReach},
        {west - kReach, west, north, south},
        {east, east + kReach, north, south},
    };
    for (unsigned unit : {kDetailUnit, kBaseUnit}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
    }
    SetTerrainMaterial(kUntexturedTerrain);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    for (const double* quad : ring) {
        glVertex3d(quad[0], 0.0, quad[3]);
        glVertex3d(quad[0], 0.0, quad[2]);
        glVertex3d(quad[1], 0.0, quad[2]);
        glVertex3d(quad[1], 0.0, quad[3]);
    }
    glEnd();
    // Seen from inside: both faces.
    constexpr double kBand = 90000.0;
    constexpr int kSegments = 32;
    const bool culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= kSegments; ++i) {
        const double angle = 2.0 * M_PI * i / kSegments;
        const double x = eye[0] + kBand * std::cos(angle), z = eye[2] + kBand * std::sin(angle);
        glNormal3d(-std::cos(angle), 0.0, -std::sin(angle));
        glVertex3d(x, 0.0, z);
        glVertex3d(x, std::max(eye[1], 0.0), z);
    }
    glEnd();
    if (culling)
        glEnable(GL_CULL_FACE);
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    SetTerrainMaterial(white);
}
