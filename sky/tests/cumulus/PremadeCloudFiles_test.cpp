// The pre-made cloud files: the editor's binary puff lists, VRML scenes and
// rotation flags, damaged ones included; a cloud made from them, and the
// VRML export read back as a pre-made cloud.
#include "support/CumulusFixture.h"

#include "clouds/cumulus/PremadeCloudFiles.h"

#include <TestSupport/ScratchFolder.h>

#include <Welkara/Extension/VertexBuffer.h>

#include <cmath>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CumulusTest::ScriptedGenerator;
using Welkara::PremadePuff;
using Welkara::WkVector;

// A ".dat" file: header tags, the puff size and count, then the puffs.
class DatFile {
public:
    // The header takes 40 bytes: an 8-byte tag, a 9-byte tag, the puff size in 8 bytes, a 7-byte
    // tag and the count in 8. The count is written as given, however many puffs follow, so a test
    // can make the two disagree. Another firstTag spoils the header without moving what comes
    // after it.
    DatFile(std::int64_t puffSize, std::int64_t count, const char* firstTag = "WKCloud")
    {
        Tag(firstTag, 8);
        Tag("PuffSize", 9);
        Int(puffSize, 8);
        Tag("Voxels", 7);
        Int(count, 8);
    }
    // Appends a 28-byte record and returns the file itself so that calls chain: three 4-byte
    // coordinates, 12 filler bytes, then the 4-byte texture index. The filler is not zero, so a
    // reader that took it for the index would get a number far beyond 16.
    DatFile& Puff(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t texture)
    {
        for (std::int32_t v : {x, y, z}) Int(v, 4);
        bytes_.append(12, '\x7f');
        Int(texture, 4);
        return *this;
    }
    std::string Bytes() const { return bytes_; }

private:
    // The length includes the closing zeros: "PuffSize" has 8 letters and takes 9 bytes, and
    // "Cloud" in 8 bytes ends in three zeros. A text longer than the length would be cut.
    void Tag(const char* text, std::size_t length)
    {
        std::string tag(text);
        tag.resize(length, '\0');
        bytes_ += tag;
    }
    // Lowest byte first. The value becomes unsigned before the shift so that a negative one keeps
    // its two's complement bits: -4 in 4 bytes is fc ff ff ff.
    void Int(std::int64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i) bytes_ += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xff);
    }
    std::string bytes_;
};

// The reader's own result is dropped; the tests judge it by the puffs and by voxelSize. A refused
// header leaves voxelSize as the caller set it, which is why callers start it at -1. With the
// default scale a stored size of 10 comes out as 20.
std::vector<PremadePuff> ReadDat(const std::string& bytes, double* voxelSize, double scale = 2.0)
{
    std::istringstream in(bytes);
    ScriptedGenerator random(0.5); // no jitter
    WkVector<PremadePuff> puffs;
    Welkara::ReadPremadeDatFile(in, &puffs, voxelSize, &random, scale);
    return std::vector<PremadePuff>(puffs.begin(), puffs.end());
}

// With the default scale of 1 a puff's size equals the radius written in the text, so tests can
// compare the two directly.
std::vector<PremadePuff> ReadVrml(const std::string& text, double* voxelSize, double scale = 1.0)
{
    std::istringstream in(text);
    WkVector<PremadePuff> puffs;
    Welkara::ReadPremadeVrmlFile(in, &puffs, voxelSize, scale);
    return std::vector<PremadePuff>(puffs.begin(), puffs.end());
}

TEST(PremadeCloudFiles, DatPuffsAreScaledAndTheirTexturesCountedFromTheOtherEnd)
{
    // The textures cover both ends of the range: 0 is taken as 1 and lands in cell 13, 5 in cell
    // 9, 16 in cell 4, and 17 drops its puff. The dropped puff stands third, so puffs[2] is the
    // fourth one written, which also shows that reading goes on after it.
    const std::string file = DatFile(10, 4).Puff(1, 2, 3, 0).Puff(-4, 0, 5, 5).Puff(0, 0, 0, 17).Puff(7, 7, 7, 16).Bytes();
    double size = -1.0;
    const std::vector<PremadePuff> puffs = ReadDat(file, &size);
    EXPECT_DOUBLE_EQ(size, 20.0);
    ASSERT_EQ(puffs.size(), 3u) << "a texture index beyond 16 has no cell";
    EXPECT_DOUBLE_EQ(puffs[0].x, 2.0);
    EXPECT_DOUBLE_EQ(puffs[0].y, 4.0);
    EXPECT_DOUBLE_EQ(puffs[0].z, 6.0);
    EXPECT_EQ(puffs[0].atlasIndex, 13) << "0 reads as 1";
    EXPECT_EQ(puffs[1].atlasIndex, 9);
    EXPECT_DOUBLE_EQ(puffs[1].x, -8.0);
    EXPECT_EQ(puffs[2].atlasIndex, 4);
    EXPECT_FLOAT_EQ(puffs[2].size, 20.0f);
    // The mapping is its own inverse, for example 1 to 13 and 13 back to 1, so it never gives two
    // textures the same cell.
    for (int t = 1; t <= 16; ++t) EXPECT_EQ(Welkara::MapAtlasIndex(Welkara::MapAtlasIndex(t)), t);
}

TEST(PremadeCloudFiles, DamagedDatFilesGiveWhatTheyHold)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t puffs;
        double size;
    };
    // The whole file is 40 + 2 * 28 = 96 bytes. Without its last 5 it ends at byte 91, inside the
    // second puff's texture index, so that puff is dropped and the first stays. The first 36 bytes
    // end halfway through the count, after the puff size, so the size is still reported.
    const std::string whole = DatFile(10, 2).Puff(1, 1, 1, 1).Puff(2, 2, 2, 2).Bytes();
    const std::vector<Case> cases = {
        {"another header", DatFile(10, 2, "Cloud").Puff(1, 1, 1, 1).Bytes(), 0, -1.0},
        {"empty", "", 0, -1.0},
        {"a negative count", DatFile(10, -3).Puff(1, 1, 1, 1).Bytes(), 0, 20.0},
        {"a count beyond the file", DatFile(10, 0x7fffffffffffLL).Puff(1, 1, 1, 1).Bytes(), 1, 20.0},
        {"cut inside the second puff", whole.substr(0, whole.size() - 5), 1, 20.0},
        {"cut inside the count", whole.substr(0, 36), 0, 20.0},
    };
    for (const Case& c : cases) {
        // A value that no case with a good header yields: it survives where the header is refused,
        // and becomes 10 * 2 = 20 where the size was read.
        double size = -1.0;
        EXPECT_EQ(ReadDat(c.bytes, &size).size(), c.puffs) << c.what;
        EXPECT_DOUBLE_EQ(size, c.size) << c.what;
    }
}

TEST(PremadeCloudFiles, VrmlGroupsAddTheirTranslationsTurnedToYUp)
{
    const std::string text = "#VRML V2.0 utf8\n"
                             "Transform {\n"
                             "  translation 1 2 3\n"
                             "  translation 10 0 0\n"    // moves the sum again
                             "  children [\n"
                             "    Shape { geometry Sphere { radius 4 } }\n"
                             "    Transform {\n"
                             "      translation 0 0 5\n"
                             "      geometry Sphere { radius 2.5 }\n"
                             "    }\n"
                             "  ]\n"
                             "}\n"
                             "]\n"                       // closes nothing
                             "geometry Sphere { radius }\n"   // no radius: skipped
                             "geometry Sphere { radius x1 }\n" // not a number: skipped
                             "translation 9 9 9\n"        // no group open
                             "geometry Sphere { radius 3 }\n";
    // With scale 2, the first sphere at (11, 2, 3) turns to (11, -3, 2) and comes out at (22, -6,
    // 4) with size 8. The inner group adds (0, 0, 5), giving (11, 2, 8) and so y = -8 * 2 = -16.
    // Afterwards (1, 2, 3) is still in the sum, and the translation outside the groups adds
    // nothing to it.
    double size = 0.0;
    const std::vector<PremadePuff> puffs = ReadVrml(text, &size, 2.0);
    ASSERT_EQ(puffs.size(), 3u);
    // Both translations of the first group count: (11, 2, 3) -> (11, -3, 2).
    EXPECT_DOUBLE_EQ(puffs[0].x, 22.0);
    EXPECT_DOUBLE_EQ(puffs[0].y, -6.0);
    EXPECT_DOUBLE_EQ(puffs[0].z, 4.0);
    EXPECT_FLOAT_EQ(puffs[0].size, 8.0f);
    EXPECT_DOUBLE_EQ(puffs[1].y, -16.0);
    // Closing the group took away only its last translation, (10, 0, 0).
    EXPECT_DOUBLE_EQ(puffs[2].x, 2.0);
    EXPECT_DOUBLE_EQ(puffs[2].y, -6.0);
    EXPECT_DOUBLE_EQ(puffs[2].z, 4.0);
    // The size reported is that of the last sphere read, 3 * 2 = 6, neither the largest (8) nor
    // the smallest (5).
    EXPECT_DOUBLE_EQ(size, 6.0);

}

TEST(PremadeCloudFiles, AVrmlLineOverTheLongestEndsTheReading)
{
    // A sphere line padded to the given length, between two short ones.
    auto between = [](std::size_t length, const std::string& end) {
        // The bare text has 28 characters. The padding is an unsigned difference, so length must
        // not be smaller than that.
        std::string line = "geometry Sphere { radius 5 }";
        line += std::string(length - line.size(), ' ');
        return "geometry Sphere { radius 4 }" + end + line + end + "geometry Sphere { radius 6 }" + end;
    };
    // 1023 characters is the longest line that is read. The carriage return does not count towards
    // it, as the "\r\n" row of that length shows. From 1024 on, the long line and the sphere after
    // it are both lost, while the puff before them is kept.
    const struct {
        std::size_t length;
        const char* end;
        std::vector<float> sizes;
    } cases[] = {{1023, "\n", {4.0f, 5.0f, 6.0f}},
                 {1023, "\r\n", {4.0f, 5.0f, 6.0f}},
                 {1024, "\n", {4.0f}},
                 {1024, "\r\n", {4.0f}},
                 {5000, "\n", {4.0f}}};
    for (const auto& c : cases) {
        double size = 0.0;
        std::vector<float> sizes;
        for (const PremadePuff& puff : ReadVrml(between(c.length, c.end), &size)) sizes.push_back(puff.size);
        EXPECT_EQ(sizes, c.sizes) << "a line of " << c.length << " characters";
    }
}

TEST(PremadeCloudFiles, RotationFlags)
{
    struct Case {
        const char* text;
        bool read;
        std::vector<std::int32_t> flags;
    };
    // The first number is the count. Missing flags are filled with 0, surplus ones are ignored,
    // and a value such as 7 is kept as it is. A count that is zero, negative, absent or not a
    // number makes the read fail, and the flags are then not looked at.
    for (const Case& c : {Case{"3\n1 0 7\n", true, {1, 0, 7}}, Case{"4\n1\n", true, {1, 0, 0, 0}},
                          Case{"2\n1 1 1 1\n", true, {1, 1}}, Case{"0\n\n", false, {}}, Case{"-2\n1 1\n", false, {}},
                          Case{"abc\n1\n", false, {}}, Case{"", false, {}}}) {
        std::istringstream in(c.text);
        WkVector<std::int32_t> flags;
        ASSERT_EQ(Welkara::ReadRotationFlags(in, &flags), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(std::vector<std::int32_t>(flags.begin(), flags.end()), c.flags) << c.text;
        }
    }
}

// A suite of its own, because googletest does not let plain TEST cases and fixture cases share a
// suite name; the parsing tests above need no atmosphere.
class PremadeCloudTest : public CumulusTest::CumulusFixture {};

TEST_F(PremadeCloudTest, ACloudFromADatFileSitsOnItsBaseAndSpinsAsFlagged)
{
    Welkara::CumulusCloudLayer* deck = MakeDeck(Welkara::CloudType::CumulusCongestusHiRes);
    std::unique_ptr<Welkara::CumulusCloud> cloud(deck->CreateCloud(0.5, true, false, Stream()));
    // File textures 1 (cell 13) and 2 (cell 14): only texture 2 spins.
    std::istringstream in(DatFile(30, 3).Puff(0, 100, 0, 1).Puff(200, 160, 40, 2).Puff(100, 130, 80, 1).Bytes());
    // Two flags, in the order of the file's textures: 0 for texture 1 and 1 for texture 2.
    std::istringstream flags("2\n0 1\n");
    ASSERT_TRUE(
        cloud->LoadPremade(deck->GetParameters(), in, &flags, false, *atmosphere_.GetFrameContext(), 1.0, Stream()));
    // The puffs lie in one row along x, so they are reached as (i, 0, 0).
    ASSERT_EQ(cloud->GetCountX(), 3);
    EXPECT_DOUBLE_EQ(cloud->GetVoxelSize(), 30.0);
    // The angle is read from the vertex buffer below, so the voxels need their billboards first.
    cloud->AttachBillboards(Stream()->GetBillboardBufferProvider());
    double lowest = 1e9, left = 1e9, right = -1e9;
    for (int i = 0; i < 3; ++i) {
        const Welkara::Voxel* voxel = cloud->GetVoxel(i, 0, 0);
        EXPECT_TRUE(voxel->Has(Welkara::Voxel::kCloud));
        float p[3];
        voxel->GetPosition(p);
        lowest = std::min(lowest, static_cast<double>(p[1]));
        left = std::min(left, static_cast<double>(p[0]));
        right = std::max(right, static_cast<double>(p[0]));
        Welkara::Vertex v[4];
        voxel->GetSharedBuffer()->GetVertexBuffer()->Read(voxel->GetStartIndex(), v, 4);
        const bool spins = std::fabs(v[0].angle) > 1e-5f;
        EXPECT_EQ(spins, voxel->GetAtlasIndex() == 14) << i;
    }
    // The file's lowest puff is at height 100; loading moves the cloud down so that this puff sits
    // at 0.
    EXPECT_NEAR(lowest, 0.0, 1e-4) << "the base at the origin";
    EXPECT_NEAR(left + right, 0.0, 1e-4) << "centred across";
    double w = 0, d = 0, h = 0;
    cloud->GetSize(&w, &d, &h);
    // The spread of the puffs, each jittered by up to half a puff, plus the margin.
    EXPECT_NEAR(w, 200 + 4 * 1.4142 * 30, 30.0);
    // 60 is the spread in height, 160 - 100, and the margin is about 170. The tolerance of 30
    // covers a jitter of 15 at each end.
    EXPECT_NEAR(h, 60 + 4 * 1.4142 * 30, 30.0);

    // A file with a good header and no puffs makes the load fail.
    std::istringstream empty(DatFile(30, 0).Bytes());
    EXPECT_FALSE(cloud->LoadPremade(deck->GetParameters(), empty, nullptr, false, *atmosphere_.GetFrameContext(), 1.0,
                                    Stream()));
}

TEST_F(PremadeCloudTest, AnExportedCloudReadsBackTurnedFromZUp)
{
    Welkara::CumulusCloudLayer* deck = MakeDeck();
    ASSERT_TRUE(
        deck->AddCloudAt(*atmosphere_.GetFrameContext(), Welkara::Vector3(), Welkara::Vector3(450, 450, 450), nullptr));
    Welkara::CumulusCloud* cloud = CloudAt(deck, 0);
    // Four voxels inside the cloud's shape, in the grid's order.
    const int cells[4][3] = {{1, 2, 1}, {2, 1, 1}, {2, 2, 1}, {3, 2, 1}};
    for (const auto& c : cells) cloud->GetVoxel(c[0], c[1], c[2])->Set(Welkara::Voxel::kCloud, true);

    TestSupport::ScratchFolder folder;
    // One sphere is written for each voxel marked as cloud, with the voxel size of 100 as its
    // radius, hence Sphere4 but no Sphere5.
    ASSERT_TRUE(deck->ExportToVRML(folder.Path().c_str(), nullptr));
    std::ifstream file(folder.Path() + "000.wrl");
    std::stringstream text;
    text << file.rdbuf();
    // Searching backwards from position 0 can match only at the start, so this checks how the file
    // begins.
    EXPECT_EQ(text.str().rfind("#VRML V2.0 utf8\n\nDEF Sphere1 Transform {\n  translation ", 0), 0u);
    EXPECT_NE(text.str().find("      geometry Sphere { radius 100.000000 }\n"), std::string::npos);
    EXPECT_NE(text.str().find("DEF Sphere4 "), std::string::npos);
    EXPECT_EQ(text.str().find("DEF Sphere5 "), std::string::npos);

    double size = 0.0;
    const std::vector<PremadePuff> puffs = ReadVrml(text.str(), &size);
    ASSERT_EQ(puffs.size(), 4u);
    EXPECT_DOUBLE_EQ(size, 100.0);
    for (int i = 0; i < 4; ++i) {
        float p[3];
        cloud->GetVoxel(cells[i][0], cells[i][1], cells[i][2])->GetPosition(p);
        // The export writes positions as they stand, with y up, but the reader takes a file as z
        // up and turns (x, y, z) into (x, -z, y). The round trip therefore does not restore the
        // axes: the height p[1] comes back in z.
        EXPECT_NEAR(puffs[i].x, p[0], 1e-5);
        EXPECT_NEAR(puffs[i].y, -p[2], 1e-5);
        EXPECT_NEAR(puffs[i].z, p[1], 1e-5);
    }
    // The export reports failure when its folder does not exist.
    EXPECT_FALSE(deck->ExportToVRML((folder.Path() + "missing/folder").c_str(), nullptr));
}

} // namespace
