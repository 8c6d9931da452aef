// The cumulus block of the deck record: its layout, a record restored into a
// new deck saving the same bytes, and damaged records refused whole.
#include "support/CumulusFixture.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

using Welkara::CumulusCloud;
using Welkara::Vector3;
using Welkara::Voxel;

// The common part of the record without precipitation entries.
constexpr std::size_t kCommon = 103;
// The cloud count is the last field, at 162, and its 4 bytes end the block at 166, where the first
// cloud's header begins.
constexpr std::size_t kBlock = 166;
// The last field of the header is the depth, a double at 180, so the voxel records start at 188.
constexpr std::size_t kCloudHeader = 188;

// Builds the value lowest byte first by shifting, so the result does not depend on the host's byte
// order. The cast to unsigned char keeps a byte above 127 from extending its sign over the higher
// bits.
std::int32_t Int32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

// The inverse of Int32At: overwrites four bytes in place, lowest first, so -1 becomes four bytes
// of 0xff. The string must already reach past at + 3.
void PutInt32(std::string& bytes, std::size_t at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xff);
}

double DoubleAt(const std::string& bytes, std::size_t at)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    double value = 0.0;
    // Copying the bits gives back the saved double exactly, NaN and infinity included.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class CumulusRecordTest : public CumulusTest::CumulusFixture {
protected:
    // A deck of two clouds, grown a little, saved.
    std::string SavedDeck(Welkara::CumulusCloudLayer** out = nullptr)
    {
        Welkara::CumulusCloudLayer* deck = MakeDeck();
        // The zeros keep the configured initial steps and time step; the spin of 0.25 is a value
        // the tests can recognise in the record.
        deck->SetGrowthAnimation(0.25, true, 0, 0);
        EXPECT_TRUE(
            deck->AddCloudAt(*atmosphere_.GetFrameContext(), Vector3(-500, 0, 300), Vector3(450, 350, 450), nullptr));
        EXPECT_TRUE(
            deck->AddCloudAt(*atmosphere_.GetFrameContext(), Vector3(800, 20, -600), Vector3(550, 450, 450), nullptr));
        // Four steps, run directly and whatever the time, give the voxels states worth saving.
        for (std::size_t c = 0; c < 2; ++c)
            for (int step = 0; step < 4; ++step)
                CloudAt(deck, c)->GrowthStep(0, atmosphere_.GetRandomNumberGenerator(),
                                             Stream()->GetBillboardBufferProvider(), Stream());
        if (out) *out = deck;
        return Save(deck);
    }
    std::string Save(Welkara::CloudLayer* deck)
    {
        std::ostringstream out;
        EXPECT_TRUE(deck->Serialize(out, nullptr));
        return out.str();
    }
    bool Restore(Welkara::CloudLayer* deck, const std::string& bytes)
    {
        std::istringstream in(bytes);
        return deck->Unserialize(&atmosphere_, in, nullptr);
    }
};

TEST_F(CumulusRecordTest, TheBlockFollowsTheCommonPartCloudByCloud)
{
    Welkara::CumulusCloudLayer* deck = nullptr;
    const std::string bytes = SavedDeck(&deck);
    const CumulusCloud* first = CloudAt(deck, 0);
    const CumulusCloud* second = CloudAt(deck, 1);
    // Counts along x, height and z: 450 x 350 x 450 m gives 4 x 3 x 4 = 48 voxels, and 550 x 450 x
    // 450 m gives 5 x 4 x 4 = 80.
    const std::size_t firstVoxels = 4 * 3 * 4, secondVoxels = 5 * 4 * 4;
    // Stops the test if the total length is off, since the fixed offsets read below would then
    // point at the wrong fields.
    ASSERT_EQ(bytes.size(),
              kCommon + kBlock + 2 * kCloudHeader + (firstVoxels + secondVoxels) * Welkara::VoxelRecord::kBytes);
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, kCommon + 56), 100.0) << "voxel dimension";
    EXPECT_EQ(Int32At(bytes, kCommon + 68), 10) << "time step";
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, kCommon + 153), 0.25) << "the deck's spin";
    EXPECT_EQ(bytes[kCommon + 161], 1) << "growth on";
    EXPECT_EQ(Int32At(bytes, kCommon + 162), 2);
    const std::size_t cloud = kCommon + kBlock;
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, cloud + 8), first->worldPosition.y);
    EXPECT_EQ(Int32At(bytes, cloud + 24), 4);
    EXPECT_EQ(Int32At(bytes, cloud + 28), 3);
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, cloud + 36), -500.0) << "layer offset";
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, cloud + 132), 100.0) << "voxel size";
    // Voxel (1, 1, 1)'s record: x outermost, z, then height innermost.
    const std::size_t voxel = cloud + kCloudHeader + ((1 * 4 + 1) * 3 + 1) * Welkara::VoxelRecord::kBytes;
    float p[3];
    first->GetVoxel(1, 1, 1)->GetPosition(p);
    EXPECT_DOUBLE_EQ(DoubleAt(bytes, voxel + 24), p[1]);
    EXPECT_EQ(bytes[voxel + 4], first->GetVoxel(1, 1, 1)->Has(Voxel::kCloud) ? 1 : 0);
    // Voxel (0, 0, 1), outside the cloud's shape, is not there: a clear record.
    EXPECT_EQ(first->GetVoxel(0, 0, 1), nullptr);
    // Height runs innermost, so (0, 0, 1) is the second record of the cloud. A missing voxel still
    // takes up its full length, which keeps the position of every later record a matter of
    // arithmetic.
    const std::size_t barren = cloud + kCloudHeader + Welkara::VoxelRecord::kBytes;
    EXPECT_EQ(bytes.substr(barren, Welkara::VoxelRecord::kBytes), std::string(Welkara::VoxelRecord::kBytes, '\0'))
        << "no puff and no state";
    // The second cloud's header follows directly after the 48 voxel records of the first. Its x
    // count, at 24 in the header, confirms that nothing lies between them.
    EXPECT_EQ(Int32At(bytes, cloud + kCloudHeader + firstVoxels * Welkara::VoxelRecord::kBytes + 24),
              second->GetCountX());
}

TEST_F(CumulusRecordTest, ARestoredDeckSavesTheSameRecord)
{
    Welkara::CumulusCloudLayer* original = nullptr;
    const std::string bytes = SavedDeck(&original);
    Welkara::CumulusCloudLayer* restored = MakeDeck();
    ASSERT_TRUE(Restore(restored, bytes));
    ASSERT_EQ(Clouds(restored).size(), 2u);
    EXPECT_TRUE(restored->GetGrowthAnimation());
    // Equal bytes cover what the record holds; the checks after this look at the restored clouds
    // themselves, including the vertex buffers.
    EXPECT_EQ(Save(restored), bytes);
    for (std::size_t c = 0; c < 2; ++c) {
        const CumulusCloud* a = CloudAt(original, c);
        const CumulusCloud* b = CloudAt(restored, c);
        EXPECT_EQ(b->worldPosition, a->worldPosition);
        for (int i = 0; i < a->GetCountX(); ++i)
            for (int k = 0; k < a->GetCountY(); ++k) {
                const Voxel* voxel = b->GetVoxel(i, 1, k);
                // Both clouds must agree on which cells are empty before the flags are compared.
                // The null check below then covers the original's voxel as well.
                ASSERT_EQ(voxel == nullptr, a->GetVoxel(i, 1, k) == nullptr) << "a voxel not there restores as none";
                if (!voxel) continue;
                EXPECT_EQ(voxel->flags, a->GetVoxel(i, 1, k)->flags);
                EXPECT_EQ(voxel->GetLitColor(), a->GetVoxel(i, 1, k)->GetLitColor()) << "opacity too";
                EXPECT_EQ(voxel->GetSharedBuffer() != nullptr,
                          voxel->Has(Voxel::kCloud) || voxel->Has(Voxel::kVanishing))
                    << "drawn voxels have their vertices, the others none";
            }
    }
}

TEST_F(CumulusRecordTest, DamagedRecordsAreRefusedAndChangeNothing)
{
    const std::string bytes = SavedDeck();
    const std::size_t cloud = kCommon + kBlock;
    const std::size_t firstVoxel = cloud + kCloudHeader;
    struct Case {
        const char* what;
        std::string record;
    };
    std::vector<Case> cases;
    // The cuts fall inside fields as well as between them: 160 leaves 7 of the 8 bytes of the
    // deck's spin, 164 half of the cloud count, and cloud + 30 half of the height count. The last
    // one lacks a single byte at the very end.
    for (std::size_t cut : {kCommon + 40, kCommon + 160, kCommon + 164, cloud + 30, firstVoxel + 50, bytes.size() - 1})
        cases.push_back({"cut", bytes.substr(0, cut)});
    // Works on a fresh copy each time, so a case carries one fault and its refusal can be put down
    // to that fault.
    auto with = [&](std::size_t at, std::int32_t value) {
        std::string damaged = bytes;
        PutInt32(damaged, at, value);
        return damaged;
    };
    cases.push_back({"negative cloud count", with(kCommon + 162, -1)});
    cases.push_back({"oversized cloud count", with(kCommon + 162, INT_MAX)});
    // The count itself is plausible, but the data ends after two clouds, so the third header
    // cannot be read.
    cases.push_back({"one cloud too many", with(kCommon + 162, 3)});
    cases.push_back({"negative nx", with(cloud + 24, -4)});
    cases.push_back({"huge grid", with(cloud + 28, INT_MAX)});
    // One cloud whose grid, cut after its header, holds no voxel record.
    auto grid = [&](std::int32_t nx, std::int32_t ny, std::int32_t nz) {
        // The count is set to 1 and the bytes end after the header, so a reader that took the grid
        // for empty would find the record complete.
        std::string damaged = with(kCommon + 162, 1).substr(0, firstVoxel);
        PutInt32(damaged, cloud + 24, nx);
        PutInt32(damaged, cloud + 28, ny);
        PutInt32(damaged, cloud + 32, nz);
        return damaged;
    };
    // 0x3F800000 is 127 * 2^23, so the product of three contains 2^69 and comes to 0 in 32 as well
    // as 64 bits. A check on the product alone would take this for an empty grid.
    cases.push_back({"counts whose product wraps to 0", grid(0x3F800000, 0x3F800000, 0x3F800000)});
    cases.push_back({"no cells high, 2^30 wide and deep", grid(0x3F800000, 0, 0x3F800000)});
    // The zero width makes the product 0 here too, so the other two counts have to be held to the
    // limit one by one.
    cases.push_back({"no cells wide, past the limit high and deep", grid(0, 4097, 4097)});
    std::string flag = bytes;
    // State bytes are written as 0 or 1, like the cloud byte just before this one, so a 2 cannot
    // come from a saved deck.
    flag[firstVoxel + 5] = 2;
    cases.push_back({"a state byte of 2", flag});
    std::string growth = bytes;
    growth[kCommon + 161] = 7;
    cases.push_back({"a growth flag of 7", growth});
    // What the deck's growth setter refuses.
    cases.push_back({"a million initial steps", with(kCommon + 64, 1000000)});
    cases.push_back({"a time step of INT_MAX seconds", with(kCommon + 68, INT_MAX)});
    // The setter reads a negative interval as leave the setting alone; in a record the same value
    // is refused.
    cases.push_back({"a negative time step", with(kCommon + 68, -1)});
    auto withDouble = [&](std::size_t at, double value) {
        std::string damaged = bytes;
        // Copies the double as it lies in memory, which matches the record's order of lowest byte
        // first on a little-endian host.
        std::memcpy(&damaged[at], &value, sizeof value);
        return damaged;
    };
    cases.push_back({"the clouds' spin NaN", withDouble(kCommon + 104, std::nan(""))});
    cases.push_back({"the deck's spin infinite", withDouble(kCommon + 153, HUGE_VAL)});
    // Voxel dimensions no configuration means: the next seeding overflowed
    // or took 1.36 GB.
    for (double size : {0.0, std::nan(""), -50.0, 0.001, 1e-300, HUGE_VAL})
        cases.push_back({"a voxel dimension out of bounds", withDouble(kCommon + 56, size)});
    // A cloud's place and sizes that are not finite or negative.
    cases.push_back({"a cloud at NaN", withDouble(cloud + 8, std::nan(""))});
    cases.push_back({"a cloud's offset infinite", withDouble(cloud + 36, -HUGE_VAL)});
    cases.push_back({"a cloud's voxel size NaN", withDouble(cloud + 132, std::nan(""))});
    cases.push_back({"a cloud's width negative", withDouble(cloud + 164, -1.0)});
    cases.push_back({"a cloud's depth infinite", withDouble(cloud + 180, HUGE_VAL)});

    // The storm deck reads the same cloud records.
    for (int type : {Welkara::CloudType::CumulusCongestus, Welkara::CloudType::Cumulonimbus}) {
        Welkara::CumulusCloudLayer* deck = MakeDeck(type);
        ASSERT_NE(deck, nullptr) << type;
        ASSERT_TRUE(deck->AddCloudAt(*atmosphere_.GetFrameContext(), Vector3(), Vector3(650, 650, 650), nullptr));
        // The spin of 0.5 and growth off differ from the 0.25 and on in the records, so a value
        // taken over from a refused record would show.
        deck->SetGrowthAnimation(0.5, false, 0, 0);
        // Kept as a pointer so the test can tell that the very same cloud is still there, not one
        // rebuilt to look like it.
        Welkara::CumulusCloud* kept = CloudAt(deck, 0);
        const double density = deck->GetDensity();
        // The cases run one after another on the same deck, so anything a refused record left
        // behind would still be seen in the cases after it.
        for (const Case& c : cases) {
            EXPECT_FALSE(Restore(deck, c.record)) << c.what << ", deck type " << type;
            ASSERT_EQ(Clouds(deck).size(), 1u) << c.what;
            EXPECT_EQ(CloudAt(deck, 0), kept);
            EXPECT_DOUBLE_EQ(deck->GetMaxSpinRate(), 0.5) << c.what;
            EXPECT_DOUBLE_EQ(deck->GetDensity(), density) << c.what;
        }
        // A sound record's clouds replace the deck's: restored again and
        // again, it saves as it was (24 clouds were 4,824 after 200 restores).
        for (int again = 0; again < 3; ++again) {
            ASSERT_TRUE(Restore(deck, bytes));
            ASSERT_EQ(Clouds(deck).size(), 2u) << type;
        }
        // The record was saved from the deck SavedDeck made, yet the storm deck gives back the
        // same bytes too.
        EXPECT_EQ(Save(deck), bytes);
    }
    // A grid of no height, as a cloud lower than its voxels has, is sound.
    Welkara::CumulusCloudLayer* flat = MakeDeck();
    // 4 x 0 x 4 makes no voxels, so a record that ends with the header is complete. The refusals
    // above must therefore rest on the single counts, not on the grid being empty.
    const std::string flatRecord = grid(4, 0, 4);
    ASSERT_TRUE(Restore(flat, flatRecord));
    EXPECT_EQ(Save(flat), flatRecord);
}

} // namespace
