// Which TGA files the shared decoder reads, what it makes of them, and that
// a file's own sizes are checked before the image is allocated and never let
// it read or write out of bounds.
#include <HalvaneCommon/TgaDecoder.h>

#include <TestSupport/TgaFile.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using TestSupport::Bytes;
using TestSupport::TgaHeader;

// Tells which step stops a file: ReadTgaHeader or IsReadableTga for the second value,
// DecodeTgaPixels for the third. Only run-length files can reach the third, since an uncompressed
// file that passes IsReadableTga always decodes.
enum class Outcome { kDecodes, kRefusedBeforeAllocating, kRefusedWhileDecoding };

struct TgaCase {
    const char* name;
    std::string file;
    Outcome outcome;
    std::string pixels; // when it decodes
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TgaCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const TgaCase& c, std::ostream* out)
{
    *out << c.name;
}

class TgaDecoderTest : public ::testing::TestWithParam<TgaCase> {};

// Takes each file through the reader's steps in order: header, check, allocation, decoding.
// DecodeTgaPixels is called for refused files too, because it must turn them down by itself.
TEST_P(TgaDecoderTest, DecodesOrRefuses)
{
    const TgaCase& c = GetParam();
    // Exactly the file's bytes, so that a sanitizer sees any read past them;
    // guard bytes after the image show any write past it.
    const std::vector<unsigned char> file(c.file.begin(), c.file.end());
    const std::string guard(4, '\xEE');
    // Qualified because the plain name here is the TestSupport helper that builds header bytes.
    HalvaneCommon::TgaHeader header;
    const bool readable = HalvaneCommon::ReadTgaHeader(file.data(), file.size(), header) &&
                          HalvaneCommon::IsReadableTga(header, file.size());
    // Fatal on purpose: the sizes below depend on this answer, so a wrongly accepted header must
    // not get as far as the allocation.
    ASSERT_EQ(readable, c.outcome != Outcome::kRefusedBeforeAllocating);
    // A refused header may announce anything, 65535 x 65535 at 4 bytes being some 17 GB, so its
    // sizes are not used and out holds only the guard.
    const std::size_t imageBytes = readable ? header.ImageBytes() : 0;
    std::vector<unsigned char> out(imageBytes + guard.size(), 0xEE);

    const bool decoded = HalvaneCommon::DecodeTgaPixels(file.data(), file.size(), header, out.data());
    EXPECT_EQ(decoded, c.outcome == Outcome::kDecodes);
    EXPECT_EQ(std::string(out.begin() + static_cast<std::ptrdiff_t>(imageBytes), out.end()), guard);
    // Pixels are compared only on success: a run-length file refused midway may already have
    // written its first packets.
    if (decoded) {
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(imageBytes)), c.pixels);
    }
}

// A run-length packet byte holds the repeat flag in its top bit and the pixel count less one below
// it. 0xFF repeats 128 pixels, and two bytes at 8 bits allow 2 / (1 + 1) * 128 = 128 pixels, so a
// width of 129 is refused up front. The files refused while decoding pass that check: 0x82 asks
// for 3 pixels where the image has 2, 0x01 needs 6 raw bytes where 3 remain, and 0x80 writes one
// pixel and leaves no packet for the second.
INSTANTIATE_TEST_SUITE_P(
    Files, TgaDecoderTest,
    ::testing::Values(
        TgaCase{"TrueColour24Swapped", TgaHeader(2, 2, 1, 24) + Bytes({10, 20, 30, 40, 50, 60}), Outcome::kDecodes,
                Bytes({30, 20, 10, 60, 50, 40})},
        TgaCase{"TrueColour32KeepsAlpha", TgaHeader(2, 1, 1, 32) + Bytes({1, 2, 3, 4}), Outcome::kDecodes,
                Bytes({3, 2, 1, 4})},
        TgaCase{"TrueColour8Unchanged", TgaHeader(2, 2, 1, 8) + Bytes({7, 9}), Outcome::kDecodes, Bytes({7, 9})},
        TgaCase{"GreyUnchanged", TgaHeader(3, 3, 1, 8) + Bytes({1, 2, 3}), Outcome::kDecodes, Bytes({1, 2, 3})},
        TgaCase{"GreyOfThreeBytesNotSwapped", TgaHeader(3, 1, 1, 24) + Bytes({1, 2, 3}), Outcome::kDecodes,
                Bytes({1, 2, 3})},
        TgaCase{"IdFieldSkipped", TgaHeader(3, 2, 1, 8, 5) + Bytes({4, 5}), Outcome::kDecodes, Bytes({4, 5})},
        TgaCase{"TrailingBytesIgnored", TgaHeader(3, 1, 1, 8) + Bytes({5, 6, 7}), Outcome::kDecodes, Bytes({5})},
        TgaCase{"SizesOfTwoBytes", TgaHeader(3, 257, 1, 8) + std::string(257, 'g'), Outcome::kDecodes,
                std::string(257, 'g')},
        TgaCase{"RunLengthRepeat32", TgaHeader(10, 2, 1, 32) + Bytes({0x81, 1, 2, 3, 4}), Outcome::kDecodes,
                Bytes({3, 2, 1, 4, 3, 2, 1, 4})},
        TgaCase{"RunLengthRawAndRepeat24", TgaHeader(10, 3, 1, 24) + Bytes({0x00, 1, 2, 3, 0x81, 4, 5, 6}),
                Outcome::kDecodes, Bytes({3, 2, 1, 6, 5, 4, 6, 5, 4})},
        // One packet stands for at most 128 pixels.
        TgaCase{"RunLengthOnePacketEnough", TgaHeader(10, 128, 1, 8) + Bytes({0xFF, 7}), Outcome::kDecodes,
                std::string(128, 7)},
        TgaCase{"RunLengthOnePacketTooFew", TgaHeader(10, 129, 1, 8) + Bytes({0xFF, 7}),
                Outcome::kRefusedBeforeAllocating, ""},
        TgaCase{"RunLengthPastTheImage", TgaHeader(10, 2, 1, 24) + Bytes({0x82, 1, 2, 3}),
                Outcome::kRefusedWhileDecoding, ""},
        TgaCase{"RunLengthFileEndsInPacket", TgaHeader(10, 2, 1, 24) + Bytes({0x01, 1, 2, 3}),
                Outcome::kRefusedWhileDecoding, ""},
        TgaCase{"RunLengthFileEndsBeforePacket", TgaHeader(10, 2, 1, 24) + Bytes({0x80, 1, 2, 3}),
                Outcome::kRefusedWhileDecoding, ""},
        TgaCase{"PixelsCutShort", TgaHeader(2, 2, 2, 24) + std::string(11, 'x'), Outcome::kRefusedBeforeAllocating,
                ""},
        TgaCase{"HugeHeaderOnTinyFile", TgaHeader(2, 65535, 65535, 32) + Bytes({1, 2, 3, 4}),
                Outcome::kRefusedBeforeAllocating, ""},
        TgaCase{"RunLengthHugeHeaderOnTinyFile", TgaHeader(10, 65535, 65535, 32) + Bytes({0xFF, 1, 2, 3, 4}),
                Outcome::kRefusedBeforeAllocating, ""},
        TgaCase{"TruncatedHeader", TgaHeader(2, 1, 1, 24).substr(0, 17), Outcome::kRefusedBeforeAllocating, ""},
        TgaCase{"IdFieldPastTheEnd", TgaHeader(3, 1, 1, 8, 9).substr(0, 20), Outcome::kRefusedBeforeAllocating, ""},
        TgaCase{"ColourMappedType1", TgaHeader(1, 1, 1, 8) + Bytes({1}), Outcome::kRefusedBeforeAllocating, ""},
        TgaCase{"RunLengthColourMappedType9", TgaHeader(9, 1, 1, 8) + Bytes({0, 1}), Outcome::kRefusedBeforeAllocating,
                ""},
        TgaCase{"RunLengthGreyType11", TgaHeader(11, 1, 1, 8) + Bytes({0, 1}), Outcome::kRefusedBeforeAllocating, ""},
        TgaCase{"SixteenBits", TgaHeader(2, 1, 1, 16) + Bytes({1, 2}), Outcome::kRefusedBeforeAllocating, ""},
        // Only whole depths of 1, 3 or 4 bytes: 25 bits is not 3 bytes.
        TgaCase{"TwentyFiveBits", TgaHeader(2, 1, 1, 25) + Bytes({1, 2, 3, 4}), Outcome::kRefusedBeforeAllocating, ""},
        TgaCase{"ZeroWidth", TgaHeader(2, 0, 1, 24), Outcome::kRefusedBeforeAllocating, ""},
        TgaCase{"ZeroHeight", TgaHeader(2, 1, 0, 24), Outcome::kRefusedBeforeAllocating, ""}),
    [](const ::testing::TestParamInfo<TgaCase>& info) { return std::string(info.param.name); });

// Run-length files of a megabyte or so that hold their image in 128-pixel
// packets: the decode budget (a 4-byte texel each, 256 MiB) alone decides.
TEST(TgaDecodeBudget, FilesThatHoldTheirImageStillStayWithinTheBudget)
{
    struct Case {
        int width, height, bits;
        bool readable;
    };
    // 8192 x 8192 x 4 is 268435456 bytes, exactly the budget, and one more row or column exceeds
    // it. The 8-bit images are charged 4 bytes a pixel too, so 8193 x 8192 is refused although its
    // own bytes come to only about 64 MiB.
    for (const Case& c : {Case{8192, 8192, 8, true}, Case{8192, 8192, 32, true}, Case{8193, 8192, 8, false},
                          Case{8192, 8193, 24, false}, Case{16384, 16384, 8, false}}) {
        // Rounded up so that a last partial run would still get a packet. 8192 x 8192 needs 524288
        // packets, which is 1 MiB of file at 8 bits.
        const std::size_t packets = (std::size_t(c.width) * c.height + 127) / 128;
        std::string file = TgaHeader(10, c.width, c.height, c.bits);
        // 0xFF repeats the one pixel after it 128 times, the most a packet can stand for, which
        // keeps the file as small as FileHoldsTga accepts.
        for (std::size_t i = 0; i < packets; ++i) file += '\xFF' + std::string(std::size_t(c.bits / 8), '\x07');
        HalvaneCommon::TgaHeader header;
        ASSERT_TRUE(HalvaneCommon::ReadTgaHeader(reinterpret_cast<const unsigned char*>(file.data()), file.size(), header));
        // Checked apart from IsReadableTga so that a refusal below can come only from the budget.
        // Nothing is decoded, so no image is allocated here.
        EXPECT_TRUE(HalvaneCommon::FileHoldsTga(header, file.size())) << c.width << " x " << c.height;
        EXPECT_EQ(HalvaneCommon::IsReadableTga(header, file.size()), c.readable) << c.width << " x " << c.height;
    }
}

} // namespace
