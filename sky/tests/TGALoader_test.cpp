// The sky's TGA loader over the shared decoder: files come through the
// process resource loader, and a refused file leaves no pixels but the sizes
// its header gave. Which files decode, and to what, is the decoder's test.
#include "core/TGALoader.h"

#include <TestSupport/ScratchFolder.h>
#include <TestSupport/TgaFile.h>

#include <Welkara/ResourceLoader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <utility>

namespace {

using TestSupport::Bytes;
using TestSupport::TgaHeader;

class TGALoaderTest : public ::testing::Test {
protected:
    TGALoaderTest()
    {
        loader_.SetResourceDirPath(folder_.Path().c_str());
        Welkara::SetProcessResourceLoader(&loader_);
    }
    ~TGALoaderTest() override { Welkara::SetProcessResourceLoader(nullptr); }

    TestSupport::ScratchFolder folder_;
    Welkara::ResourceLoader loader_;
};

TEST_F(TGALoaderTest, LoadsRunLengthTrueColourAsRgba)
{
    folder_.Write("image.tga", TgaHeader(10, 2, 1, 32) + Bytes({0x81, 1, 2, 3, 4}));
    Welkara::TGALoader tga;
    ASSERT_TRUE(tga.Load("image.tga"));
    EXPECT_EQ(tga.GetWidth(), 2);
    EXPECT_EQ(tga.GetHeight(), 1);
    EXPECT_EQ(tga.GetBitsPerPixel(), 32);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tga.GetPixels()), 8), Bytes({3, 2, 1, 4, 3, 2, 1, 4}));
}

TEST_F(TGALoaderTest, MissingFileAndALaterFailureDropEarlierPixels)
{
    folder_.Write("good.tga", TgaHeader(3, 1, 1, 8) + Bytes({9}));
    // Refused by its header's sizes, before allocating; by its packets, after.
    folder_.Write("short.tga", TgaHeader(3, 4, 4, 8) + Bytes({9}));
    folder_.Write("overrun.tga", TgaHeader(10, 5, 1, 24) + Bytes({0x85, 1, 2, 3}));
    folder_.Write("type.tga", TgaHeader(11, 6, 1, 8) + Bytes({0, 9}));
    // Held whole by its run-length packets, but beyond the decode budget.
    std::string packets;
    for (int i = 0; i < 8193 * 8192 / 128; ++i) packets += Bytes({0xFF, 7});
    folder_.Write("large.tga", TgaHeader(10, 8193, 8192, 8) + packets);
    Welkara::TGALoader tga;
    EXPECT_FALSE(tga.Load("absent.tga"));
    EXPECT_EQ(tga.GetPixels(), nullptr);
    const std::pair<const char*, int> refused[] = {
        {"short.tga", 4}, {"overrun.tga", 5}, {"type.tga", 6}, {"large.tga", 8193}};
    for (const auto& [name, width] : refused) {
        ASSERT_TRUE(tga.Load("good.tga"));
        EXPECT_FALSE(tga.Load(name)) << name;
        EXPECT_EQ(tga.GetPixels(), nullptr) << name;
        EXPECT_EQ(tga.GetWidth(), width) << name << ": the refused header's sizes stay";
    }
    // The host hears of each file refused, once, by name.
    EXPECT_FALSE(tga.Load("absent.tga"));
    EXPECT_EQ(loader_.GetUnusableResources(),
              (std::vector<std::string>{"absent.tga", "short.tga", "overrun.tga", "type.tga", "large.tga"}));
}

} // namespace
