// The reflection target: drawing goes into its texture with depth, each pass
// starts from transparent black, and the host's state comes back.
#include "gl/DemoGL.h"
#include "scene/ReflectionManager.h"

#include <HalvanePlatform/GLContextEGL.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs ReflectionManager against a real off-screen GL context whose 64 by 48 framebuffer plays the
// host. Each test brackets its drawing between Begin and End, then reads back the outcome: texels
// of the target's texture, or GL state and a host pixel. Both matrices are identity, so quad
// corners at -1 and 1 fill whichever viewport is current.
class ReflectionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running without a context.
        if (!context.Create(Platform::GLContextEGL::Profile::Compatibility) || !context.CreateFramebuffer(64, 48))
            GTEST_SKIP() << context.Error();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // A quad over the whole target at depth z in one colour.
    static void Quad(float z, float r, float g, float b)
    {
        glColor4f(r, g, b, 1.0f);
        glBegin(GL_QUADS);
        glVertex3f(-1, -1, z);
        glVertex3f(1, -1, z);
        glVertex3f(1, 1, z);
        glVertex3f(-1, 1, z);
        glEnd();
    }

    // Reads level 0 back as four bytes per texel; the texture must be kSize square to fit the
    // buffer. Leaves the texture bound.
    static std::vector<std::uint8_t> Texels(GLuint texture)
    {
        std::vector<std::uint8_t> texels(ReflectionManager::kSize * ReflectionManager::kSize * 4);
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    // Outlives the target local to each test body.
    Platform::GLContextEGL context;
};

TEST_F(ReflectionManagerTest, DrawsWithDepthIntoItsTextureAndStartsEachPassCleared)
{
    ReflectionManager target;
    ASSERT_TRUE(target.Init());
    ASSERT_NE(target.GetTexture(), 0u);

    target.Begin();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The near quad goes first, so only a working depth buffer keeps it: z -0.5 gives depth 0.25,
    // and the later 0.75 fails GL_LESS.
    Quad(-0.5f, 0, 1, 0); // near, green
    Quad(0.5f, 1, 0, 0);  // far, red: hidden
    target.End();
    std::vector<std::uint8_t> texels = Texels(target.GetTexture());
    const std::size_t centre = (512 * 1024 + 512) * 4;
    EXPECT_EQ(texels[centre + 0], 0);
    EXPECT_EQ(texels[centre + 1], 255);
    EXPECT_EQ(texels[centre + 3], 255);

    target.Begin();
    target.End();
    texels = Texels(target.GetTexture());
    // The stride is one 4096-byte row plus 3, so successive samples cycle through all four
    // channels.
    for (std::size_t i = 0; i < texels.size(); i += 4099)
        ASSERT_EQ(texels[i], 0) << i;
}

TEST_F(ReflectionManagerTest, EndGivesBackTheHostsFramebufferViewportClearColourAndTexture)
{
    ReflectionManager target;
    ASSERT_TRUE(target.Init());
    GLuint hostTexture = 0;
    glGenTextures(1, &hostTexture);
    glBindTexture(GL_TEXTURE_2D, hostTexture);
    // Values unlike GL's defaults, so a mere reset would not pass.
    glViewport(3, 4, 50, 40);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glDisable(GL_DEPTH_TEST);

    target.Begin();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    // Enabled inside the pass, so End has to switch it off again.
    glEnable(GL_DEPTH_TEST);
    Quad(0.0f, 1, 1, 0);
    target.End();

    GLint framebuffer = 0, texture = 0, drawBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(static_cast<GLuint>(framebuffer), context.Framebuffer());
    EXPECT_EQ(static_cast<GLuint>(texture), hostTexture);
    EXPECT_EQ(drawBuffer, GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(viewport[0], 3);
    EXPECT_EQ(viewport[3], 40);
    EXPECT_FLOAT_EQ(clear[2], 0.75f);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The host's picture was not drawn over.
    glClear(GL_COLOR_BUFFER_BIT);
    // The restored clear colour in bytes: 0.25, 0.5 and 0.75 of 255 round to 0x40, 0x80 and 0xBF;
    // the shift drops the lowest byte.
    EXPECT_EQ(context.PixelAt(30, 20) >> 8, 0x4080BFu) << std::hex << context.PixelAt(30, 20);
}

} // namespace
