#pragma once
// A test of one real back-end module (the parameter) in a headless context of
// its profile, drawing into a 64 x 64 framebuffer object of the test. Skips
// with the reason when no such context can be had here.
#include "BackendModule.h"

#include <Welkara/Allocator.h>
#include <Welkara/Extension/Vertex.h>
#include <Welkara/ResourceLoader.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace BackendTest {

// Four vertices of a quad in the plain billboard layout around (cx, cy),
// corner order as the library writes them, all of one colour.
std::vector<Welkara::Vertex> PlainQuad(float cx, float cy, float half, const float* rgba);

class BackendFixture : public ::testing::TestWithParam<ModuleKind> {
protected:
    static constexpr int kSize = 64;

    void SetUp() override;
    void TearDown() override;

    // 0xRRGGBBAA of the test framebuffer at a pixel.
    std::uint32_t Pixel(int x, int y) const { return gl_.PixelAt(x, y); }

    // A vertex buffer holding the vertices (unlocked).
    void* MakeVertexBuffer(const std::vector<Welkara::Vertex>& vertices);
    // An index buffer of quads as the library builds it for back-ends without
    // quads: 4k+3, 4k, 4k+2, 4k+1 per quad.
    void* MakeQuadIndexBuffer(int quads);
    // An index buffer holding these indices, released with the fixture.
    void* MakeIndexBuffer(const std::vector<unsigned>& indices);
    // A white, opaque texture of luminance-alpha bytes.
    void* MakeWhiteTexture();
    // Draws quads from the vertex buffer the way billboards do: DrawQuads on a
    // back-end with quads, else strips over the quad index buffer.
    bool DrawQuadsLikeBillboards(void* vertexBuffer, int quads, bool shaderLayout);

    // The billboard program with its constants set for identity matrices.
    void* LoadBillboardShader();

    Platform::GLContextEGL gl_;
    const WelkaraBackend::FunctionTable* fn_ = nullptr;
    Welkara::ResourceLoader loader_;
    void* ctx_ = nullptr;
    std::vector<void*> vertexBuffers_, indexBuffers_, textures_, shaders_;
};

constexpr float kRed[4] = {1, 0, 0, 1};
constexpr float kGreen[4] = {0, 1, 0, 1};
constexpr float kBlue[4] = {0, 0, 1, 1};
constexpr float kYellow[4] = {1, 1, 0, 1};
constexpr std::uint32_t kRedPixel = 0xFF0000FF;
constexpr std::uint32_t kGreenPixel = 0x00FF00FF;
constexpr std::uint32_t kBluePixel = 0x0000FFFF;
constexpr std::uint32_t kYellowPixel = 0xFFFF00FF;

constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Test names: "OpenGL" for type 0, "OpenGL32" for type 5.
std::string ModuleName(const ::testing::TestParamInfo<ModuleKind>& info);

} // namespace BackendTest
