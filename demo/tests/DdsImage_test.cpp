// DDS pictures: what the reader accepts and refuses, and what is uploaded.
#include "gl/CompressedTexture.h"
#include "gl/DdsImage.h"
#include "gl/DemoGL.h"
#include "support/DdsFixture.h"

#include <HalvaneCommon/HostRasterizer.h>
#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

namespace {

// Joins the fixture's bytes to the reader through a real file, so the tests cover opening and
// reading as well as parsing.
class DdsImageTest : public ::testing::Test {
protected:
    bool Read(const DdsFixture& fixture, DdsImage& image, std::string& error)
    {
        // Each call overwrites the same file, so a test can read several fixtures in turn but
        // should not count on an earlier one still being there.
        const std::string path = folder.Path() + "picture.dds";
        TestSupport::WriteFile(path, fixture.Bytes());
        return image.Read(path, error);
    }

    // GoogleTest builds a new fixture object for each test, so each has its own folder.
    TestSupport::ScratchFolder folder;
};

TEST_F(DdsImageTest, LevelsComeFromTheSizeAndCountNotFromTheLinearSize)
{
    DdsFixture fixture; // 64 x 32 DXT1, 7 levels, linear size of the top level
    fixture.linearSize = 0; // writers often leave it out
    DdsImage image;
    std::string error;
    ASSERT_TRUE(Read(fixture, image, error)) << error;
    ASSERT_EQ(image.levels.size(), 7u);
    // DXT1 stores each 4 x 4 block in 8 bytes. 64 x 32 is 16 x 8 blocks, so 1024 bytes; 8 x 4 is
    // two blocks, 16 bytes. The 4 x 2, 2 x 1 and 1 x 1 levels still take one whole block each,
    // which is why the sizes stop at 8.
    const std::size_t sizes[] = {1024, 256, 64, 16, 8, 8, 8};
    std::size_t offset = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(image.levels[i].size, sizes[i]) << i;
        // Levels lie end to end with no padding, so each offset is the sum of the sizes before it,
        // and the total is 1384.
        EXPECT_EQ(image.levels[i].offset, offset) << i;
        offset += sizes[i];
    }
    EXPECT_EQ(image.levels[6].width, 1);
    EXPECT_EQ(image.levels[6].height, 1);
    EXPECT_EQ(image.data.size(), 1384u);
    EXPECT_EQ(image.FullChainLength(), 7);

    DdsFixture single;
    single.mipmapCount = 0; // one level
    single.fourCC = "DXT5";
    // DXT5 takes 16 bytes a block: 128 blocks make 2048.
    single.dataBytes = 2048;
    // The image still holds the seven levels of the first read; the single level expected next
    // shows that a read replaces them rather than adding to them.
    ASSERT_TRUE(Read(single, image, error)) << error;
    ASSERT_EQ(image.levels.size(), 1u);
    EXPECT_EQ(image.levels[0].size, 2048u);
    EXPECT_EQ(image.format, DdsImage::Format::Dxt5);
}

TEST_F(DdsImageTest, TruncatedOrLyingFilesAreRefusedWithTheReason)
{
    struct Case {
        const char* what;
        DdsFixture fixture;
        const char* reason;
    };
    DdsFixture cut;
    // One less than the 1384 bytes the full chain needs.
    cut.dataBytes = 1383;
    DdsFixture tooManyLevels;
    // 64 halves to 1 in six steps, so seven levels are the most this size can have.
    tooManyLevels.mipmapCount = 8;
    DdsFixture huge; // claims 16384 x 16384 with a few blocks
    // 16384 is still an accepted width, as the reason expected below is the missing data and not
    // the size; 16385 is the first one refused. At 8 bytes a block this claim needs 128 MiB.
    huge.width = huge.height = 16384;
    huge.mipmapCount = 1;
    DdsFixture oversized;
    oversized.width = 16385;
    DdsFixture empty;
    empty.height = 0;
    DdsFixture otherFormat;
    otherFormat.fourCC = "ATI2";
    DdsFixture headerOnly;
    headerOnly.dataBytes = 0;
    const Case cases[] = {
        {"one byte short", cut, "is shorter than its 7 levels of 64 x 32"},
        {"more levels than the size allows", tooManyLevels, "8 mipmap levels, more than its size allows"},
        {"a size its data does not have", huge, "is shorter than its 1 levels of 16384 x 16384"},
        {"wider than any texture", oversized, "unusable size 16385 x 32"},
        {"no height", empty, "unusable size 64 x 0"},
        {"another format", otherFormat, "is not DXT1, DXT3 or DXT5"},
        {"no data", headerOnly, "is shorter than its"},
    };
    for (const Case& c : cases) {
        DdsImage image;
        std::string error;
        EXPECT_FALSE(Read(c.fixture, image, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // A refused file must leave no pixel data behind for a caller to upload by mistake.
        EXPECT_TRUE(image.data.empty()) << c.what;
    }
    // Just the four bytes that open a DDS file, so the header itself is what is cut short here,
    // unlike the case with no data.
    TestSupport::WriteFile(folder.Path() + "stub.dds", "DDS ");
    DdsImage image;
    std::string error;
    EXPECT_FALSE(image.Read(folder.Path() + "stub.dds", error));
    EXPECT_EQ(error, "is shorter than a DDS header");
}

TEST_F(DdsImageTest, UploadTakesEveryLevelAndAShortChainStaysComplete)
{
    Platform::GLContextEGL context;
    // The framebuffer is tried only once there is a context. A machine that can give neither skips
    // the test instead of failing it.
    if (!context.Create(Platform::GLContextEGL::Profile::Compatibility) || !context.CreateFramebuffer(8, 8))
        GTEST_SKIP() << context.Error();
    ASSERT_TRUE(HasCompressedTextures());

    // Three of seven levels, with mipmapped filtering: drawn, not black.
    DdsFixture fixture;
    fixture.mipmapCount = 3;
    // The bytes of the 64 x 32, 32 x 16 and 16 x 8 levels and no more.
    fixture.dataBytes = 1024 + 256 + 64;
    const std::string path = folder.Path() + "short.dds";
    TestSupport::WriteFile(path, fixture.Bytes());
    const GLuint texture = LoadCompressedTexture(path, {false, true}, "the quad is blank");
    ASSERT_NE(texture, 0u);
    GLint maxLevel = 0, width = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // The index of the last of three levels. Left at OpenGL's default of 1000, the four absent
    // levels would make the texture incomplete under a mipmapped filter.
    EXPECT_EQ(maxLevel, 2);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &width);
    // Level 2 is the width halved twice: 64, 32, 16.
    EXPECT_EQ(width, 16);
    // A host rasterizer minifies from the nearer level alone.
    GLint minified = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minified);
    const bool host = HalvaneCommon::IsHostRasterizer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(minified, host ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);

    // With both matrices at identity, corners at -1 and 1 cover the whole 8 x 8 framebuffer.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    // White leaves the texture's colour unchanged under the default modulating texture
    // environment.
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(-1, -1);
    glTexCoord2f(1, 0), glVertex2f(1, -1);
    glTexCoord2f(1, 1), glVertex2f(1, 1);
    glTexCoord2f(0, 1), glVertex2f(-1, 1);
    glEnd();
    // The mask drops the lowest byte, so only the upper 24 bits are compared, at a pixel in the
    // middle of the quad.
    EXPECT_EQ(context.PixelAt(4, 4) & 0xFFFFFF00u, 0xFF000000u) << std::hex << context.PixelAt(4, 4);
    glDeleteTextures(1, &texture);

    // A file that cannot be used gives texture 0 and says why, and what goes
    // without it.
    TestSupport::MessageCapture messages;
    EXPECT_EQ(LoadCompressedTexture(folder.Path() + "missing.dds", {}, "the quad is blank"), 0u);
    EXPECT_TRUE(messages.DebugHas("DDS texture " + folder.Path() + "missing.dds cannot be opened; the quad is blank\n"))
        << messages.DebugText();
}

} // namespace
