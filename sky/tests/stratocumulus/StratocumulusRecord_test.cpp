// The volumetric stratocumulus deck's record over the recording back-end:
// its block before the common part, a byte-exact round trip, records
// refused before anything changes, and the light a restored deck draws with.
#include "support/DeckPass.h"
#include "support/StratocumulusFixture.h"

#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ViewPositionSource.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

namespace StratocumulusTest {
namespace {

using Welkara::StratocumulusCloudLayer;
using Welkara::Vector3;

// Offsets of the block's fields.
constexpr std::size_t kGridX = 100, kVertexCount = 256, kBoxBytes = 48 * 8, kIndexBytes = 4 * 48;
// The 264 is the corner count's offset plus two 4-byte counts: 256 + 4 + 4. The box then takes 384
// bytes (8 corners of 48) and the 48 indices 192, so the volume starts at byte 840.
constexpr std::size_t kVolume = 264 + kBoxBytes + kIndexBytes;

// Overwrites four bytes in place, low byte first, so the record keeps its length. The shifts work
// on the unsigned value, which gives a negative its two's complement bytes: -8 becomes f8 ff ff
// ff.
void PutInt(std::string& bytes, std::size_t at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xff);
}

// The helpers make one lit deck and pass its record around as a string, so a test can compare,
// damage or restore the bytes at known offsets.
class StratocumulusRecord : public StratocumulusFixture {
protected:
    // A deck with a hand-made 10 x 8 x 4 volume, lit and drawn once.
    StratocumulusCloudLayer* MakeLitDeck()
    {
        // 1000, 800 and 400 over 10, 8 and 4 voxels give 100 on each axis, the voxel size the
        // record is checked for.
        StratocumulusCloudLayer* deck = MakeVolumetric(1000.0, 800.0, 400.0);
        if (!deck || !deck->AllocateGrid(10, 8, 4, 3)) return nullptr;
        // Sets 4 x 4 cloud voxels in layer 1 and leaves the layers above clear. This has to come
        // before the volume is built from the automaton.
        for (int x = 2; x < 6; ++x)
            for (int z = 1; z < 5; ++z) deck->GetAutomaton().Set(x, z, 1, Welkara::StratocumulusAutomaton::kCloud, 0.0);
        deck->BuildVolumeTexture(Stream());
        // Gives the common part its one precipitation entry, 12 bytes in the saved size.
        deck->SetPrecipitation(1, 0.5, -1.0, -1.0, false);
        // The volume's light bytes are filled in by drawing, so the deck is drawn once before a
        // test saves it.
        DrawFrame(deck, Vector3(0.0, 0.8, 0.6));
        return deck;
    }
    void DrawFrame(StratocumulusCloudLayer* deck, const Vector3& toLight)
    {
        const Welkara::Color sun(1.0f, 0.9f, 0.8f, 1.0f);
        Welkara::ViewPositionSource view(Camera());
        deck->Draw(WelkaraTest::DeckPass(1, toLight, sun, Stream(), atmosphere_.GetFrameContext(), Camera(), &view));
        Welkara::BillboardMatrixSource matrices(Camera());
        Welkara::Renderer* renderer = Stream()->GetRenderer();
        for (Welkara::Renderable* queued : renderer->GetRenderables())
            queued->Draw(atmosphere_.GetFrameContext(), Camera(), Camera(), &matrices, &view, true, Stream());
        // Empties the queue so that the next frame does not draw this frame's renderables again.
        renderer->ClearRenderables();
    }
    std::string Save(StratocumulusCloudLayer* deck)
    {
        std::ostringstream out;
        // A failed save is reported but the string is still returned; gtest's ASSERT macros cannot
        // be used in a function that returns a value.
        EXPECT_TRUE(deck->Serialize(out, nullptr));
        return out.str();
    }
    bool Restore(StratocumulusCloudLayer* deck, const std::string& bytes)
    {
        std::istringstream in(bytes);
        return deck->Unserialize(atmosphere_.GetFrameContext(), in, nullptr);
    }
};

TEST_F(StratocumulusRecord, TheBlockPrecedesTheCommonPartAndHoldsTheBoxAndTheVolume)
{
    StratocumulusCloudLayer* deck = MakeLitDeck();
    ASSERT_NE(deck, nullptr);
    const std::string bytes = Save(deck);
    // The block, then the common part with one precipitation entry.
    ASSERT_EQ(bytes.size(), kVolume + 10 * 8 * 4 * 2 + 103 + 12);
    std::int32_t grid[3], counts[2], version = 0;
    std::memcpy(grid, bytes.data() + kGridX, sizeof grid);
    std::memcpy(&counts[0], bytes.data() + kVertexCount, 4);
    // The index count stands after the corners, at 256 + 4 + 384 = 644, with the indices from 648.
    std::memcpy(&counts[1], bytes.data() + kVertexCount + 4 + kBoxBytes, 4);
    std::memcpy(&version, bytes.data() + kVolume + 640, 4);
    EXPECT_EQ(grid[0], 10);
    EXPECT_EQ(grid[1], 8);
    EXPECT_EQ(grid[2], 4);
    EXPECT_EQ(counts[0], 8);
    EXPECT_EQ(counts[1], 48);
    EXPECT_EQ(version, 15);
    double voxel = 0.0;
    std::memcpy(&voxel, bytes.data(), 8);
    EXPECT_EQ(voxel, 100.0);
    // The volume as the stream holds it, light included.
    const auto& volume = deck->FindStreamRecord(Stream())->volume;
    EXPECT_EQ(bytes.substr(kVolume, 640), std::string(volume.begin(), volume.end()));
    // Each voxel has two bytes, cloud then light, with x running fastest, then z, then y. Voxel
    // (2, 1, 1) is at 2 x (2 + 10 + 80) = 184. The cast matters where char is signed, as 255 would
    // read as -1.
    EXPECT_EQ(static_cast<unsigned char>(bytes[kVolume + 2 * (2 + 10 * 1 + 80 * 1)]), 255);
    EXPECT_GT(static_cast<unsigned char>(bytes[kVolume + 2 * (2 + 10 * 1 + 80 * 3) + 1]), 200) << "lit";
}

TEST_F(StratocumulusRecord, ARestoredDeckSavesTheSameBytes)
{
    StratocumulusCloudLayer* deck = MakeLitDeck();
    ASSERT_NE(deck, nullptr);
    // Moves the deck first, so the saved bytes are not just those of a deck at its starting place.
    deck->ApplyWindDisplacement(10.0, 0.0, 20.0, Stream());
    const std::string bytes = Save(deck);

    // Made with other sizes, so equal bytes can only come from the record.
    StratocumulusCloudLayer* restored = MakeVolumetric(3000.0, 3000.0, 900.0);
    ASSERT_TRUE(Restore(restored, bytes));
    EXPECT_EQ(Save(restored), bytes);
    int x = 0, z = 0, y = 0;
    restored->GetGridSize(&x, &z, &y);
    EXPECT_EQ(x * z * y, 320);
    EXPECT_EQ(Control()->textureUploads.back().size(), 640u) << "the volume goes to a new texture";
    EXPECT_EQ(restored->FindStreamRecord(Stream())->lightModulation.size(), 320u);
}

TEST_F(StratocumulusRecord, ARecordThatDoesNotFitChangesNothing)
{
    StratocumulusCloudLayer* deck = MakeLitDeck();
    ASSERT_NE(deck, nullptr);
    const std::string good = Save(deck);
    const struct {
        const char* what;
        // A std::function, because the last case captures the fixture, which a plain function
        // pointer cannot do.
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"seven box corners", [](std::string& b) { PutInt(b, kVertexCount, 7); }},
        {"a box of 9 corners", [](std::string& b) { PutInt(b, kVertexCount, 9); }},
        {"47 indices", [](std::string& b) { PutInt(b, kVertexCount + 4 + kBoxBytes, 47); }},
        {"an index past the box", [](std::string& b) { PutInt(b, kVertexCount + 8 + kBoxBytes, 8); }},
        {"a negative grid", [](std::string& b) { PutInt(b, kGridX + 4, -8); }},
        {"one side of no voxels", [](std::string& b) { PutInt(b, kGridX + 8, 0); }},
        {"more voxels than the input holds", [](std::string& b) { PutInt(b, kGridX, 11); }},
        {"a giant grid", [](std::string& b) { PutInt(b, kGridX, 1 << 30); }},
        {"a grid whose cells wrap to 0, without a volume",
         [](std::string& b) {
             // 2^21 x 2^22 x 2^21 is 2^64, which wraps to 0 in 64 bits. With the volume's 640
             // bytes cut out as well, a size check on the wrapped product would find the input
             // long enough.
             PutInt(b, kGridX, 1 << 21);
             PutInt(b, kGridX + 4, 1 << 22);
             PutInt(b, kGridX + 8, 1 << 21);
             b.erase(kVolume, 640);
         }},
        {"another version", [](std::string& b) { PutInt(b, kVolume + 640, 14); }},
        {"a short common part", [](std::string& b) { b.resize(b.size() - 5); }},
        {"a short block", [](std::string& b) { b.resize(kVolume + 100); }},
        // Last: the renderer keeps saying so.
        {"a volume longer than the renderer's 3D textures",
         [this](std::string&) { Control()->results["GetMax3DTextureSize"] = 9; }},
    };
    // The same deck takes every case, so anything a refused record changed would show in the save
    // that follows. A grid 11 wide wants 704 bytes of volume, 64 of them out of the common part
    // behind it.
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(Restore(deck, bytes)) << c.what;
        EXPECT_EQ(Save(deck), good) << c.what;
    }
}

TEST_F(StratocumulusRecord, ARestoredDeckDrawsTheLightOfItsFileUntilTheLightMoves)
{
    StratocumulusCloudLayer* deck = MakeLitDeck();
    ASSERT_NE(deck, nullptr);
    std::string bytes = Save(deck);
    // Light bytes that the lighting would never make.
    for (std::size_t i = kVolume + 1; i < kVolume + 640; i += 2) bytes[i] = 7;
    // Restores into the deck that has already drawn under this light, so its stream record is
    // there before the restore.
    ASSERT_TRUE(Restore(deck, bytes));
    // Forgets the calls made up to here, so the counts below cover the draws alone.
    Control()->calls.clear();
    DrawFrame(deck, Vector3(0.0, 0.8, 0.6));
    EXPECT_EQ(CountCalls("SubLoad3DTextureLA("), 0);
    EXPECT_EQ(deck->FindStreamRecord(Stream())->volume[1], 7);
    // The light turns by about 16 degrees (the cosine is 2 x 0.48 = 0.96), enough to relight the
    // volume and upload it once, replacing the 7s.
    DrawFrame(deck, Vector3(0.0, 0.6, 0.8));
    EXPECT_EQ(CountCalls("SubLoad3DTextureLA(ptr,10,8,4,0,0,0,"), 1);
    EXPECT_NE(deck->FindStreamRecord(Stream())->volume[1], 7);

    // A stream record the restore makes relights at its first draw.
    StratocumulusCloudLayer* fresh = MakeVolumetric();
    // This deck has never drawn, so the same light direction as in the file does not spare it the
    // upload.
    ASSERT_TRUE(Restore(fresh, bytes));
    Control()->calls.clear();
    DrawFrame(fresh, Vector3(0.0, 0.8, 0.6));
    EXPECT_EQ(CountCalls("SubLoad3DTextureLA(ptr,10,8,4,0,0,0,"), 1);
}

} // namespace
} // namespace StratocumulusTest
