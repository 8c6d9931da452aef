// A long strip drawn in pieces covers what it covers as one draw: every
// piece starts on a triangle of the strip's first winding, so back-face
// culling keeps the same triangles.
#include "opengl/base/GLCapabilities.h"
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/base/OpenGLHeaders.h"
#include "opengl/grid/ProjectedGridOpenGL.h"
#include "opengl/grid/StripPieces.h"
#include "support/FakeGLDriver.h"

#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>
#include <HalvanePlatform/GLContextEGL.h>

#include "opengl/base/EnvironmentOpenGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Marova;

namespace {

constexpr int kSide = 48;
constexpr int kLattice = 9; // 8 x 8 quads, 2 bands of strips

class StripPiecesTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!context_.Create(Platform::GLContextEGL::Profile::Compatibility) ||
            !context_.CreateFramebuffer(kSide, kSide))
            GTEST_SKIP() << context_.Error();
        ASSERT_EQ(environment_.Initialize(FLAT_YUP, OPENGL_LEGACY, &loader_, nullptr, false), SUCCEEDED);
        stream_ = EnvironmentGL::Get(&environment_)->GetStream();

        std::vector<float> corners;
        for (int r = 0; r < kLattice; ++r)
            for (int c = 0; c < kLattice; ++c) {
                corners.push_back(-1.0f + 2.0f * c / (kLattice - 1));
                corners.push_back(-1.0f + 2.0f * r / (kLattice - 1));
            }
        indices_ = ProjectedGridOpenGL::MakeStripIndices(kLattice);
        glGenBuffers(1, &vertices_);
        glBindBuffer(GL_ARRAY_BUFFER, vertices_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &elements_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
                     indices_.data(), GL_STATIC_DRAW);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, nullptr);
        // Every triangle of the strip faces the same way: culling the other
    // side shows a piece that starts on the wrong winding.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }

    void TearDown() override
    {
        glDeleteBuffers(1, &vertices_);
        glDeleteBuffers(1, &elements_);
    }

    // The pixels a draw of indices [first, first + count) covers.
    std::vector<std::uint8_t> Draw(int first, int count, bool paced, int pieceIndices)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawStripInPieces(stream_, first, count, paced, pieceIndices);
        return context_.ReadPixels(0, 0, kSide, kSide);
    }

    // The pictures match pixel for pixel; else how many pixels differ.
    static testing::AssertionResult Same(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
    {
        int differing = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); i += 4) differing += a[i] != b[i];
        if (a.size() == b.size() && differing == 0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << differing << " pixels differ";
    }

    static int Covered(const std::vector<std::uint8_t>& pixels)
    {
        int covered = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4) covered += pixels[i] > 128;
        return covered;
    }

    Platform::GLContextEGL context_;
    ResourceLoader loader_{HALVANE_RESOURCE_DIR "/ocean/"};
    Environment environment_;
    Stream* stream_ = nullptr;
    std::vector<std::uint32_t> indices_;
    GLuint vertices_ = 0;
    GLuint elements_ = 0;
};

TEST_F(StripPiecesTest, PiecesCoverWhatOneDrawCovers)
{
    const int count = static_cast<int>(indices_.size());
    const std::vector<std::uint8_t> whole = Draw(0, count, false, kStripPieceIndices);
    ASSERT_EQ(Covered(whole), kSide * kSide) << "the strip as one draw covers the view";
    // Pieces of every even size down to a single triangle, one that ends a
    // triangle short of the strip, and sizes that do not split at all.
    for (int piece : {2, 4, 6, 10, 34, count - 4, count - 2, count, kStripPieceIndices}) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(Same(Draw(0, count, true, piece), whole));
    }
    // A run that starts inside the strip, as the grid's visible rows do
    // (bands start on even indices).
    const int half = count / 2 & ~1;
    const std::vector<std::uint8_t> tail = Draw(half, count - half, false, kStripPieceIndices);
    ASSERT_GT(Covered(tail), 0);
    ASSERT_LT(Covered(tail), kSide * kSide);
    EXPECT_TRUE(Same(Draw(half, count - half, true, 6), tail));
    // An odd piece would flip every other piece's winding: drawn as one.
    EXPECT_TRUE(Same(Draw(0, count, true, 7), whole));
    EXPECT_EQ(Covered(Draw(0, 0, true, 6)), 0);
}

TEST(HostRasterizer, FromTheRendererString)
{
    const struct {
        const char* renderer;
        int host;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", 1},
                 {"softpipe", 1},
                 {"Software Rasterizer", 1},
                 {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", 0},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 0},
                 {"", 0}};
    for (const auto& c : cases) {
        MarovaTest::FakeGLDriver driver;
        driver.renderer = c.renderer;
        EXPECT_EQ(GLCapabilities(OPENGL_CORE_A, driver).hostRasterizer, c.host) << c.renderer;
    }
}

} // namespace
