#include <TestSupport/ScratchFolder.h>

#include <Welkara/ResourceLoader.h>
#include <Welkara/TGALoader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Header(int type, int width, int height, int bits, int idLength = 0)
{
    std::string h(18, '\0');
    h[0] = static_cast<char>(idLength);
    h[2] = static_cast<char>(type);
    h[12] = static_cast<char>(width & 0xFF);
    h[13] = static_cast<char>(width >> 8);
    h[14] = static_cast<char>(height & 0xFF);
    h[15] = static_cast<char>(height >> 8);
    h[16] = static_cast<char>(bits);
    return h + std::string(idLength, 'I');
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

struct TGACase {
    const char* name;
    std::string file;
    bool loads;
    std::string pixels; // expected when it loads
    int bits;
};

class TGALoaderTest : public ::testing::TestWithParam<TGACase> {
protected:
    TGALoaderTest() : folder_(std::string("tga-") + GetParam().name)
    {
        loader_.SetResourceDirPath(folder_.Path().c_str());
        Welkara::SetProcessResourceLoader(&loader_);
    }
    ~TGALoaderTest() override { Welkara::SetProcessResourceLoader(nullptr); }

    TestSupport::ScratchFolder folder_;
    Welkara::ResourceLoader loader_;
};

TEST_P(TGALoaderTest, LoadsOrRejects)
{
    const TGACase& c = GetParam();
    folder_.Write("image.tga", c.file);
    Welkara::TGALoader tga;
    ASSERT_EQ(tga.Load("image.tga"), c.loads);
    if (!c.loads) {
        EXPECT_EQ(tga.GetPixels(), nullptr);
        return;
    }
    EXPECT_EQ(tga.GetBitsPerPixel(), c.bits);
    const std::size_t bytes = static_cast<std::size_t>(tga.GetWidth()) * tga.GetHeight() * c.bits / 8;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tga.GetPixels()), bytes), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TGALoaderTest,
    ::testing::Values(
        TGACase{"TrueColour24Swapped", Header(2, 2, 1, 24) + Bytes({10, 20, 30, 40, 50, 60}), true,
                Bytes({30, 20, 10, 60, 50, 40}), 24},
        TGACase{"TrueColour32KeepsAlpha", Header(2, 1, 1, 32) + Bytes({1, 2, 3, 4}), true, Bytes({3, 2, 1, 4}), 32},
        TGACase{"TrueColour8Unchanged", Header(2, 2, 1, 8) + Bytes({7, 9}), true, Bytes({7, 9}), 8},
        TGACase{"GreyUnchanged", Header(3, 3, 1, 8) + Bytes({1, 2, 3}), true, Bytes({1, 2, 3}), 8},
        TGACase{"IdFieldSkipped", Header(3, 2, 1, 8, 5) + Bytes({4, 5}), true, Bytes({4, 5}), 8},
        TGACase{"RunLengthRepeat32", Header(10, 2, 1, 32) + Bytes({0x81, 1, 2, 3, 4}), true,
                Bytes({3, 2, 1, 4, 3, 2, 1, 4}), 32},
        TGACase{"RunLengthRawAndRepeat24", Header(10, 3, 1, 24) + Bytes({0x00, 1, 2, 3, 0x81, 4, 5, 6}), true,
                Bytes({3, 2, 1, 6, 5, 4, 6, 5, 4}), 24},
        TGACase{"RunLengthPastTheImage", Header(10, 2, 1, 24) + Bytes({0x82, 1, 2, 3}), false, "", 0},
        TGACase{"RunLengthFileEndsInPacket", Header(10, 2, 1, 24) + Bytes({0x01, 1, 2, 3}), false, "", 0},
        TGACase{"RunLengthFileEndsBeforePacket", Header(10, 2, 1, 24) + Bytes({0x80, 1, 2, 3}), false, "", 0},
        TGACase{"HeaderPromisesMorePixels", Header(2, 64, 64, 32) + Bytes({1, 2, 3, 4}), false, "", 0},
        TGACase{"HugeHeaderOnTinyFile", Header(2, 65535, 65535, 32) + Bytes({1, 2, 3, 4}), false, "", 0},
        // One packet stands for at most 128 pixels.
        TGACase{"RunLengthHugeHeaderOnTinyFile", Header(10, 65535, 65535, 32) + Bytes({0xFF, 1, 2, 3, 4}), false,
                "", 0},
        TGACase{"RunLengthOnePacketTooFew", Header(10, 129, 1, 8) + Bytes({0xFF, 7}), false, "", 0},
        TGACase{"RunLengthOnePacketEnough", Header(10, 128, 1, 8) + Bytes({0xFF, 7}), true, std::string(128, 7), 8},
        TGACase{"TruncatedHeader", Header(2, 1, 1, 24).substr(0, 17), false, "", 0},
        TGACase{"IdFieldPastTheEnd", Header(3, 1, 1, 8, 9).substr(0, 20), false, "", 0},
        TGACase{"ColourMappedType1", Header(1, 1, 1, 8) + Bytes({1}), false, "", 0},
        TGACase{"RunLengthColourMappedType9", Header(9, 1, 1, 8) + Bytes({0, 1}), false, "", 0},
        TGACase{"RunLengthGreyType11", Header(11, 1, 1, 8) + Bytes({0, 1}), false, "", 0},
        TGACase{"SixteenBits", Header(2, 1, 1, 16) + Bytes({1, 2}), false, "", 0},
        TGACase{"ZeroWidth", Header(2, 0, 1, 24), false, "", 0},
        TGACase{"ZeroHeight", Header(2, 1, 0, 24), false, "", 0}),
    [](const ::testing::TestParamInfo<TGACase>& info) { return std::string(info.param.name); });

TEST(TGALoaderFailures, MissingFileAndALaterFailureDropEarlierPixels)
{
    TestSupport::ScratchFolder folder("tga-reuse");
    Welkara::ResourceLoader loader;
    loader.SetResourceDirPath(folder.Path().c_str());
    Welkara::SetProcessResourceLoader(&loader);
    folder.Write("good.tga", Header(3, 1, 1, 8) + Bytes({9}));
    folder.Write("bad.tga", Header(3, 4, 4, 8) + Bytes({9}));
    Welkara::TGALoader tga;
    EXPECT_FALSE(tga.Load("absent.tga"));
    ASSERT_TRUE(tga.Load("good.tga"));
    EXPECT_FALSE(tga.Load("bad.tga"));
    EXPECT_EQ(tga.GetPixels(), nullptr);
    EXPECT_EQ(tga.GetWidth(), 4); // dimensions of the refused header stay
    Welkara::SetProcessResourceLoader(nullptr);
}

} // namespace
