// Cube render textures on the real OpenGL back-ends are shown at twice the
// size their faces are drawn at, smoothly: a host that magnifies the cube
// further through bilinear filtering (the sea mirroring the environment map)
// must see no texel facets. A hard edge drawn into a face comes back as a
// gentle ramp, faces meet without a seam, the host's state is left alone, and
// large faces are shown as drawn.
#include "support/BackendFixture.h"

#include <algorithm>
#include <cstdlib>

namespace BackendTest {
namespace {

constexpr int kDrawn = 16;
// Faces as OpenGL numbers them.
constexpr int kPositiveX = 0;
constexpr int kPositiveZ = 4;

class CubeMagnification : public BackendFixture {
protected:
    void TearDown() override
    {
        if (cube_) fn_->ReleaseRenderTextureCube(cube_);
        BackendFixture::TearDown();
    }

    // Every face red, and white in the texel columns [from, to) of one.
    void DrawCube(int whiteFace, int from, int to)
    {
        ASSERT_TRUE(fn_->InitRenderTextureCube(kDrawn, kDrawn, &cube_, false, false, "magnified", ctx_));
        for (int face = 0; face < 6; ++face) {
            fn_->MakeRenderTextureCubeCurrent(cube_, true, face);
            fn_->ClearScreen(kRed, ctx_);
            if (face == whiteFace) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(from, 0, to - from, kDrawn);
                glClearColor(1, 1, 1, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
            }
            fn_->BindRenderTextureCube(cube_);
        }
    }

    // The cube the host is given: its size, and the green channel of a face
    // (0 where red, 255 where white), row after row.
    std::vector<int> Green(int face)
    {
        void* texture = nullptr;
        fn_->GetRenderTextureCubeTextureHandle(cube_, &texture);
        EXPECT_NE(texture, nullptr);
        const GLuint name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(fn_->GetNativeTexture(texture)));
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &side_);
        std::vector<unsigned char> texels(static_cast<std::size_t>(side_) * side_ * 4);
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        std::vector<int> green(static_cast<std::size_t>(side_) * side_);
        for (std::size_t i = 0; i < green.size(); ++i) green[i] = texels[i * 4 + 1];
        return green;
    }

    int At(const std::vector<int>& face, int x, int y) const { return face[static_cast<std::size_t>(y) * side_ + x]; }

    void* cube_ = nullptr;
    GLint side_ = 0;
};

TEST_P(CubeMagnification, AHardEdgeInAFaceComesBackAsAGentleRamp)
{
    DrawCube(kPositiveZ, 4, 12);
    // The host's scissor box and colour mask do not reach the faces shown,
    // and it gets them back.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    GLint framebuffer = 0, program = 0, viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VIEWPORT, viewport);

    const std::vector<int> face = Green(kPositiveZ);

    GLint afterFramebuffer = 0, afterProgram = 0, afterViewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &afterFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &afterProgram);
    glGetIntegerv(GL_VIEWPORT, afterViewport);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(afterFramebuffer, framebuffer);
    EXPECT_EQ(afterProgram, program);
    EXPECT_TRUE(std::equal(viewport, viewport + 4, afterViewport));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(mask[0] && !mask[1]);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);

    ASSERT_EQ(side_, 2 * kDrawn);
    const int row = kDrawn;
    EXPECT_EQ(At(face, 0, row), 0);
    EXPECT_EQ(At(face, kDrawn, row), 255) << "white in the middle";
    // Drawn texels side by side, magnified by bilinear filtering alone,
    // would step 255 (or 127 at twice the size) and turn as sharply; the
    // cubic spline climbs over several texels, each step close to the last.
    int between = 0, largestStep = 0, largestTurn = 0;
    for (int x = 0; x < side_; ++x) {
        const int value = At(face, x, row);
        between += value > 10 && value < 245;
        if (x > 0) largestStep = std::max(largestStep, std::abs(value - At(face, x - 1, row)));
        if (x > 1) largestTurn = std::max(largestTurn, std::abs(value - 2 * At(face, x - 1, row) + At(face, x - 2, row)));
    }
    EXPECT_GE(between, 6) << "three texels of ramp at each edge";
    EXPECT_LE(largestStep, 100);
    EXPECT_LE(largestTurn, 50);
}

TEST_P(CubeMagnification, NeighbouringFacesMeetWithoutASeam)
{
    // +z white, +x red: +z's right column meets +x's left one.
    DrawCube(kPositiveZ, 0, kDrawn);
    const std::vector<int> white = Green(kPositiveZ);
    const std::vector<int> red = Green(kPositiveX);
    ASSERT_EQ(side_, 2 * kDrawn);
    const int row = kDrawn;
    EXPECT_EQ(At(white, kDrawn, row), 255);
    EXPECT_EQ(At(red, kDrawn, row), 0);
    // Each face's spline reaches into the other: across the edge the shown
    // texels step as they would inside a face, not from 255 to 0.
    EXPECT_LT(At(white, side_ - 1, row), 245);
    EXPECT_GT(At(red, 0, row), 10);
    EXPECT_LE(std::abs(At(white, side_ - 1, row) - At(red, 0, row)), 100);
}

TEST_P(CubeMagnification, LargeFacesAreShownAsDrawn)
{
    const struct {
        int drawn, shown;
    } cases[] = {{16, 32}, {512, 1024}, {1024, 1024}};
    for (const auto& c : cases) {
        ASSERT_TRUE(fn_->InitRenderTextureCube(c.drawn, c.drawn, &cube_, false, false, nullptr, ctx_));
        Green(kPositiveX);
        EXPECT_EQ(side_, c.shown) << "faces drawn at " << c.drawn;
        fn_->ReleaseRenderTextureCube(cube_);
        cube_ = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, CubeMagnification, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
