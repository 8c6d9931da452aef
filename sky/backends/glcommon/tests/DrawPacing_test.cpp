// Strips queued on a rasterizer on the host are held to two runs: handing
// over a third waits until everything before the first has been drawn, and
// every draw still lands.
#include "DrawPacing.h"
#include "GL.h"

#include <HalvanePlatform/GLContextEGL.h>

#include <gtest/gtest.h>

namespace WelkaraGL {
namespace {

// Large enough that the quads before the first run take the rasterizer a
// while: unwaited for, they are not drawn yet when the test looks.
constexpr int kSide = 1024;
constexpr int kHeavyQuads = 40;

// A quad over the whole target adding 5 to red.
void DrawStep()
{
    glColor4ub(5, 0, 0, 255);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
}

bool Signalled(GLsync fence)
{
    const GLenum state = glClientWaitSync(fence, 0, 0);
    return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
}

class DrawPacingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gl_.Create(Platform::GLContextEGL::Profile::Compatibility)) GTEST_SKIP() << gl_.Error();
        ASSERT_TRUE(gl_.CreateFramebuffer(kSide, kSide));
        glViewport(0, 0, kSide, kSide);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }

    Platform::GLContextEGL gl_;
};

TEST_F(DrawPacingTest, AThirdRunWaitsUntilAllBeforeTheFirstIsDrawn)
{
    // Half a run a draw: the counts add up across draws.
    const int half = DrawPacing::kIndices / 2;
    DrawPacing pacing;
    for (int quad = 0; quad < kHeavyQuads; ++quad)
        DrawStep();
    GLsync before = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    for (int draw = 0; draw < 5; ++draw) {
        DrawStep();
        pacing.Queued(half, true);
    }
    // Two runs handed over, the third not yet: nothing waited for them.
    DrawStep();
    pacing.Queued(half, true);
    EXPECT_TRUE(Signalled(before)) << "the third run waited for the first";
    glDeleteSync(before);
    pacing.Release();

    glFinish();
    const std::uint32_t pixel = gl_.PixelAt(kSide / 2, kSide / 2);
    EXPECT_EQ(pixel >> 24, (kHeavyQuads + 6u) * 5u) << std::hex << pixel;
}

} // namespace
} // namespace WelkaraGL
