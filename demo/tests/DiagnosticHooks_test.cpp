// The screenshot hook writes the format its file name asks for, upright and
// opaque, and leaves nothing half-written behind.
#include "base/DiagnosticHooks.h"

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct FormatCase {
    const char* name;
    const char* magic;
    bool lossy;
};

const FormatCase kFormats[] = {
    {"shot.png", "\x89PNG", false}, {"SHOT.PNG", "\x89PNG", false}, {"shot.bmp", "BM", false},
    {"shot.tga", "", false},        {"shot.jpg", "\xFF\xD8\xFF", true}, {"shot.jpeg", "\xFF\xD8\xFF", true},
    {"shot.ppm", "P6\n", false},    {"shot", "P6\n", false},        {"shot.png.d/frame", "P6\n", false},
};

std::string FileStart(const std::string& path, std::size_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::string start(bytes, '\0');
    in.read(&start[0], static_cast<std::streamsize>(bytes));
    return start.substr(0, static_cast<std::size_t>(in.gcount()));
}

TEST(ScreenshotFormats, EachNameGetsItsFormatWithTheTopRowFirst)
{
    // 8 x 8 in two flat halves, bottom rows first as OpenGL reads them: red
    // below, blue above, so a flipped file shows red at its top.
    constexpr int kSize = 8;
    unsigned char rgb[kSize * kSize * 3];
    for (int row = 0; row < kSize; ++row) {
        for (int x = 0; x < kSize; ++x) {
            unsigned char* p = &rgb[(row * kSize + x) * 3];
            p[0] = row < kSize / 2 ? 220 : 10;
            p[1] = 30;
            p[2] = row < kSize / 2 ? 10 : 200;
        }
    }
    const TestSupport::ScratchFolder folder;
    // A dot in a folder's name is no extension.
    folder.MakeFolder("shot.png.d");
    for (const FormatCase& format : kFormats) {
        SCOPED_TRACE(format.name);
        const std::string path = folder.Path() + format.name;
        ASSERT_TRUE(SaveImage(path, rgb, kSize, kSize));
        EXPECT_EQ(FileStart(path, std::string(format.magic).size()), format.magic);
        EXPECT_EQ(std::fopen((path + ".part").c_str(), "rb"), nullptr);

        int width = 0, height = 0, channels = 0;
        unsigned char* image = stbi_load(path.c_str(), &width, &height, &channels, 3);
        ASSERT_NE(image, nullptr) << stbi_failure_reason();
        EXPECT_EQ(width, kSize);
        EXPECT_EQ(height, kSize);
        EXPECT_EQ(channels, 3) << "no alpha: the picture as the window shows it";
        const int tolerance = format.lossy ? 12 : 0;
        const unsigned char* top = &image[(1 * kSize + 1) * 3];
        const unsigned char* bottom = &image[((kSize - 2) * kSize + 1) * 3];
        EXPECT_NEAR(top[0], 10, tolerance);
        EXPECT_NEAR(top[2], 200, tolerance);
        EXPECT_NEAR(bottom[0], 220, tolerance);
        EXPECT_NEAR(bottom[2], 10, tolerance);
        stbi_image_free(image);
    }
}

TEST(ScreenshotFormats, AnUnwritableNameFailsSayingWhyAndLeavesNothing)
{
    const unsigned char rgb[3] = {1, 2, 3};
    const TestSupport::ScratchFolder folder;
    folder.MakeFolder("taken.png");
    folder.MakeFolder("taken.ppm");
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        // Each writer: stb's PNG and JPEG, and the program's own PPM.
        {"missing/shot.png", "No such file or directory"},
        {"missing/shot.jpg", "No such file or directory"},
        {"missing/shot", "No such file or directory"},
        // A folder in the picture's place.
        {"taken.png", "Is a directory"},
        {"taken.ppm", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path() + c.name;
        std::string why;
        EXPECT_FALSE(SaveImage(path, rgb, 1, 1, &why));
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(std::fopen((path + ".part").c_str(), "rb"), nullptr);
    }
    EXPECT_EQ(std::fopen((folder.Path() + "missing/shot.png").c_str(), "rb"), nullptr);
    std::string why;
    EXPECT_FALSE(SaveImage(folder.Path() + "empty.png", rgb, 0, 1, &why));
    EXPECT_EQ(why, "there is no picture to save");
}

} // namespace
