// The ocean's TGA loader over the shared decoder (which files decode, and to
// what, is the decoder's test): files through the resource loader, the report
// of a refused one, reuse of one loader, and uploading as textures.
#include "opengl/base/EnvironmentOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/TGAUploadOpenGL.h"

#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>

#include "base/TGALoader.h"

#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>
#include <TestSupport/TgaFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Marova;

namespace {

using TestSupport::Bytes;
using TestSupport::TgaHeader;

// Each Load writes its bytes to the same file name in a scratch folder and reads them back through
// the resource loader. One loader serves the whole test, so what an earlier image leaves behind
// can be checked after a later load.
class TGALoaderTest : public testing::Test {
protected:
    bool Load(const std::string& contents)
    {
        folder_.Write("image.tga", contents);
        return loader_.Load("image.tga", &resources_);
    }
    std::vector<std::uint8_t> Pixels() const
    {
        // Widening the first factor makes the whole product std::size_t. Call this only after a
        // successful load: a refused one leaves the data null but keeps the old sizes, so the
        // range would start at a null pointer.
        const std::size_t size = static_cast<std::size_t>(loader_.GetWidth()) * loader_.GetHeight() *
                                 loader_.GetBytesPerPixel();
        return std::vector<std::uint8_t>(loader_.GetData(), loader_.GetData() + size);
    }

    TestSupport::ScratchFolder folder_;
    // Built from folder_'s path, so folder_ has to be declared before it.
    ResourceLoader resources_{folder_.Path().c_str()};
    TGALoader loader_;
    TestSupport::MessageCapture messages_;
};

// The expected pixels are packed without row padding and, for colour images, in RGB order, while
// the file bytes are BGR.
struct AcceptedCase {
    const char* name;
    std::string file;
    int width, height, bits;
    std::vector<std::uint8_t> pixels;
};

class TGAAccepted : public TGALoaderTest, public testing::WithParamInterface<AcceptedCase> {};

TEST_P(TGAAccepted, Loads)
{
    const AcceptedCase& c = GetParam();
    ASSERT_TRUE(Load(c.file));
    EXPECT_EQ(loader_.GetWidth(), c.width);
    EXPECT_EQ(loader_.GetHeight(), c.height);
    EXPECT_EQ(loader_.GetBitsPerPixel(), c.bits);
    EXPECT_EQ(Pixels(), c.pixels);
    EXPECT_TRUE(messages_.debug.empty());
}

// TgaHeader takes image type, width, height and bits per pixel. In the run-length case 0x81 has
// the top bit set for a run, and its low seven bits plus one give two pixels; 0x00 is a raw packet
// of one. Together they fill the three-pixel row.
INSTANTIATE_TEST_SUITE_P(
    Cases, TGAAccepted,
    testing::Values(
        AcceptedCase{"Rgb24SwapsToRgb", TgaHeader(2, 1, 1, 24) + Bytes({1, 2, 3}), 1, 1, 24, {3, 2, 1}},
        // One run packet of two pixels, then one raw packet of one pixel.
        AcceptedCase{"RunLength", TgaHeader(10, 3, 1, 24) + Bytes({0x81, 1, 2, 3, 0x00, 4, 5, 6}), 3, 1, 24,
                     {3, 2, 1, 3, 2, 1, 6, 5, 4}}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

struct RejectedCase {
    const char* name;
    std::string file;
};

class TGARejected : public TGALoaderTest, public testing::WithParamInterface<RejectedCase> {};

TEST_P(TGARejected, ReportsInvalidHeader)
{
    // A sound image goes first so the refusal has something to replace: the pixels must go while
    // the 1 x 1, 24-bit sizes remain. It logs nothing itself, which is why exactly one message is
    // expected below.
    ASSERT_TRUE(Load(TgaHeader(2, 1, 1, 24) + Bytes({1, 2, 3})));
    EXPECT_FALSE(Load(GetParam().file));
    EXPECT_EQ(loader_.GetData(), nullptr);
    // The last accepted image's sizes stay.
    EXPECT_EQ(loader_.GetWidth(), 1);
    EXPECT_EQ(loader_.GetBitsPerPixel(), 24);
    ASSERT_EQ(messages_.debug.size(), 1u);
    EXPECT_EQ(messages_.debug[0], "MAROVA: Invalid TGA header\n");
}

// ShortHeader keeps 17 of the header's 18 bytes. HugeSizeTinyFile claims 65535 x 65535 x 4 bytes,
// about 17 GB and past 32 bits, but brings only four. RunLengthCutShort needs four pixels: 0x81
// gives two, then 0x01 promises two raw ones and the data ends after the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, TGARejected,
    testing::Values(
        RejectedCase{"CompressedGrey", TgaHeader(11, 1, 1, 8) + Bytes({1, 1})},
        RejectedCase{"SixteenBit", TgaHeader(2, 1, 1, 16) + Bytes({1, 2})},
        RejectedCase{"ShortHeader", TgaHeader(2, 1, 1, 24).substr(0, 17)},
        RejectedCase{"HugeSizeTinyFile", TgaHeader(2, 65535, 65535, 32) + Bytes({1, 2, 3, 4})},
        RejectedCase{"RunLengthCutShort", TgaHeader(10, 4, 1, 24) + Bytes({0x81, 1, 2, 3, 0x01, 4, 5, 6})}),
    [](const testing::TestParamInfo<RejectedCase>& info) { return info.param.name; });

// Load still returns false, but a file that cannot be found must not be reported as a bad header.
// Other messages are allowed.
TEST_F(TGALoaderTest, MissingFileLeavesReportToCaller)
{
    EXPECT_FALSE(loader_.Load("absent.tga", &resources_));
    for (const std::string& message : messages_.debug) EXPECT_NE(message, "MAROVA: Invalid TGA header\n");
}

// A file that holds its 8193 x 8192 image in run-length packets is sound but
// beyond the decode budget: the report names it, the sizes of the last image stay.
TEST_F(TGALoaderTest, ImageBeyondTheDecodeBudgetIsRefusedByName)
{
    ASSERT_TRUE(Load(TgaHeader(2, 1, 1, 24) + Bytes({1, 2, 3})));
    std::string packets;
    // 0xFF is a run of 128 pixels, here all of value 7. 8193 x 8192 / 128 divides evenly into
    // 524352 packets of two bytes, so a file of about 1 MB describes the full image. At four bytes
    // a pixel that image takes 268468224 bytes, 32768 more than 256 MiB.
    for (int i = 0; i < 8193 * 8192 / 128; ++i) packets += Bytes({0xFF, 7});
    EXPECT_FALSE(Load(TgaHeader(10, 8193, 8192, 8) + packets));
    EXPECT_EQ(loader_.GetData(), nullptr);
    EXPECT_EQ(loader_.GetWidth(), 1);
    ASSERT_EQ(messages_.debug.size(), 1u);
    EXPECT_EQ(messages_.debug[0], "MAROVA: TGA image too large: image.tga is 8193 x 8192 pixels, more than 256 MiB to "
                                  "decode\n");
}

// The two images differ in width, height and depth, and the second needs six bytes where the first
// needed four, so any size or buffer left over from the first would show.
TEST_F(TGALoaderTest, SecondLoadReplacesFirst)
{
    ASSERT_TRUE(Load(TgaHeader(2, 1, 1, 32) + Bytes({1, 2, 3, 4})));
    ASSERT_TRUE(Load(TgaHeader(3, 3, 2, 8) + Bytes({1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(loader_.GetWidth(), 3);
    EXPECT_EQ(loader_.GetHeight(), 2);
    EXPECT_EQ(loader_.GetBitsPerPixel(), 8);
    EXPECT_EQ(Pixels(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

class TGAUpload : public TGALoaderTest, public testing::WithParamInterface<RendererType> {};

TEST_P(TGAUpload, TexelsAndMipmapsReadBack)
{
    Platform::GLContextEGL context;
    if (!context.Create(Platform::GLContextEGL::Profile::Compatibility)) GTEST_SKIP() << context.Error();
    // The environment reads its own resources from here; the images still come from the fixture's
    // scratch folder.
    ResourceLoader configuration(HALVANE_RESOURCE_DIR "/ocean/");
    Environment environment;
    ASSERT_EQ(environment.Initialize(FLAT_YUP, GetParam(), &configuration, nullptr, false), SUCCEEDED);

    struct Image {
        std::string file;
        GLenum format;
        std::vector<std::uint8_t> texels;
    };
    // The driver may compress the texture, so each image holds two colours a
    // block compressor keeps exactly. Three-pixel rows of 3-byte pixels are
    // not 4-byte aligned. Files hold BGR(A).
    const int R = 255;
    // In the first image the file's 0, 0, R is a red pixel and reads back as R, 0, 0. Its rows
    // take 9 bytes, where 4-byte alignment would expect 12. Rows come back in file order.
    const std::vector<Image> images = {
        {TgaHeader(2, 3, 2, 24) + Bytes({0, 0, R, R, 0, 0, R, 0, 0, R, 0, 0, R, 0, 0, 0, 0, R}), GL_RGB,
         {R, 0, 0, 0, 0, R, 0, 0, R, 0, 0, R, 0, 0, R, R, 0, 0}},
        {TgaHeader(2, 2, 1, 32) + Bytes({0, 0, R, R, R, 0, 0, 0}), GL_RGBA, {R, 0, 0, R, 0, 0, R, 0}},
        // Mesa's red-channel compressor garbles blocks a narrow image only
        // partly fills, so this one fills whole block rows.
        {TgaHeader(3, 4, 2, 8) + Bytes({0, R, R, R, R, R, R, 0}), GL_RED, {0, R, R, R, R, R, R, 0}}};
    for (const Image& image : images) {
        ASSERT_TRUE(Load(image.file));
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The upload goes to the texture bound at this moment, so the bind has to come first.
        EXPECT_TRUE(UploadTGATexture(loader_, &environment));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        // The filler 0xee occurs in none of the expected texels, so one that was not written shows
        // up as a mismatch. The eight spare bytes are cut off before the comparison.
        std::vector<std::uint8_t> texels(image.texels.size() + 8, 0xee);
        // Rows are read back without padding. At the default alignment of 4 the second row of the
        // 9-byte image would start at byte 12 instead of 9.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, image.format, GL_UNSIGNED_BYTE, texels.data());
        texels.resize(image.texels.size());
        EXPECT_EQ(texels, image.texels) << image.format;
        GLint levelOneWidth = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
        // Each mipmap level halves the width, rounding down but not below one: 3 and 2 give 1, 4
        // gives 2. A level that was never made would report 0.
        EXPECT_EQ(levelOneWidth, std::max(1, loader_.GetWidth() / 2)) << "mipmaps made";
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4) << "host's unpack alignment restored";
        glDeleteTextures(1, &texture);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, TGAUpload, testing::Values(OPENGL_LEGACY, OPENGL_CORE_A));

// A rasterizer on the host would decode a compressed texel at every read:
// there the texels stay as the file has them, colours a block compressor
// rounds among them.
TEST_F(TGALoaderTest, HostRasterizerKeepsTexelsPlain)
{
    Platform::GLContextEGL context;
    if (!context.Create(Platform::GLContextEGL::Profile::Compatibility)) GTEST_SKIP() << context.Error();
    ResourceLoader configuration(HALVANE_RESOURCE_DIR "/ocean/");
    Environment environment;
    ASSERT_EQ(environment.Initialize(FLAT_YUP, OPENGL_CORE_A, &configuration, nullptr, false), SUCCEEDED);
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(&environment);
    ASSERT_TRUE(environmentGL && environmentGL->GetCapabilities());
    // The test only has meaning where the capabilities ask for uncompressed textures, so elsewhere
    // it is skipped.
    if (environmentGL->GetCapabilities()->CompressesTextures()) GTEST_SKIP() << "the driver takes them compressed";

    // A 4 x 4 block of sixteen greys and of sixteen colours (BGR in the file).
    std::vector<std::uint8_t> greys, colours, file;
    for (int i = 0; i < 16; ++i) {
        // The greys run from 7 to 202. The third channel, v * 5, wraps at 256: v = 59 gives 295,
        // stored as 39. Sixteen unrelated colours in a single 4 x 4 block are more than a block
        // compressor can keep exactly.
        const auto v = static_cast<std::uint8_t>(i * 13 + 7);
        greys.push_back(v);
        colours.insert(colours.end(), {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v * 5)});
        file.insert(file.end(), {static_cast<std::uint8_t>(v * 5), static_cast<std::uint8_t>(255 - v), v});
    }
    struct Image {
        std::string file;
        GLenum format;
        std::vector<std::uint8_t> texels;
    };
    const std::vector<Image> images = {
        {TgaHeader(2, 4, 4, 24) + std::string(file.begin(), file.end()), GL_RGB, colours},
        {TgaHeader(3, 4, 4, 8) + std::string(greys.begin(), greys.end()), GL_RED, greys}};
    for (const Image& image : images) {
        ASSERT_TRUE(Load(image.file));
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_TRUE(UploadTGATexture(loader_, &environment));
        // Starts at 1 so that a query that writes nothing fails the check below.
        GLint compressed = 1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
        EXPECT_EQ(compressed, GL_FALSE) << image.format;
        std::vector<std::uint8_t> texels(image.texels.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, image.format, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_EQ(texels, image.texels) << image.format;
        glDeleteTextures(1, &texture);
    }
}

TEST_F(TGALoaderTest, UploadWithoutImageFails)
{
    // Nothing has been loaded and this test makes no GL context, so the refusal must not depend on
    // having one.
    EXPECT_FALSE(UploadTGATexture(loader_, nullptr));
}

} // namespace
