// The records of cirrus, cirrocumulus and stratus decks: the common part and
// the one-cloud block, read back byte for byte, and records of another
// version, cut short or with counts that lie refused with the deck as it was.
#include "DeckFixture.h"

#include <Welkara/CloudType.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/PrecipitationType.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

using Welkara::CloudLayer;
namespace CloudType = Welkara::CloudType;

// Runs each test once per flat deck type, with the type as the parameter. The tests patch saved
// records at fixed byte offsets, so a change to the record's layout means changing those offsets
// here as well.
class FlatDeckRecordsTest : public WelkaraTest::DeckFixture, public ::testing::WithParamInterface<int> {
protected:
    // Length and width differ, as do the two centre coordinates, so a reader that swapped a pair
    // would give other bytes when the deck is saved again.
    CloudLayer* MakeDeck()
    {
        CloudLayer* deck = Make(GetParam());
        if (!deck) return nullptr;
        deck->SetBaseAltitude(3000.0, true, nullptr);
        deck->SetThickness(400.0);
        deck->SetBaseLength(60000.0);
        deck->SetBaseWidth(50000.0);
        deck->SetDensity(0.7);
        deck->SetLayerPosition(1200.0, -800.0, nullptr);
        deck->fadeEdges = true;
        EXPECT_TRUE(deck->SeedClouds(&atmosphere_, nullptr));
        return deck;
    }
    std::string Save(CloudLayer* deck)
    {
        std::ostringstream out;
        EXPECT_TRUE(deck->Serialize(out, nullptr));
        return out.str();
    }
    bool Restore(CloudLayer* deck, const std::string& bytes)
    {
        std::istringstream in(bytes);
        return deck->Unserialize(&atmosphere_, in, nullptr);
    }
    // The deck must have been seeded or restored first: neither the stream data nor the cloud list
    // is checked, and front() on an empty list is undefined.
    Welkara::Cloud* TheCloud(CloudLayer* deck) { return deck->FindStreamData(Stream())->clouds.front(); }

    // Writes the value low byte first whatever the host's byte order, so 14 becomes 0e 00 00 00
    // and -1 becomes four ff bytes. The caller must leave four bytes from the offset on; nothing
    // checks the range.
    static void PutInt32(std::string& bytes, std::size_t at, std::int32_t value)
    {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
};

TEST_P(FlatDeckRecordsTest, SaveRestoreAndSaveAgainGiveTheSameBytes)
{
    CloudLayer* deck = MakeDeck();
    ASSERT_NE(deck, nullptr);
    deck->SetPrecipitation(Welkara::PrecipitationType::Rain, 0.5, -1.0, -1.0, false);
    deck->SetPrecipitation(Welkara::PrecipitationType::WetSnow, 1.0, -1.0, -1.0, false);
    const std::string saved = Save(deck);
    // The common part with two precipitation entries, then the count 1.
    ASSERT_EQ(saved.size(), 131u);
    // The length 4 is needed because the constructor would otherwise stop at the first zero byte
    // and compare against a one-byte string.
    EXPECT_EQ(saved.substr(127), std::string("\x01\x00\x00\x00", 4));

    // The copy is neither set up nor seeded, so matching bytes and a cloud can only have come from
    // the record.
    CloudLayer* copy = Make(GetParam());
    ASSERT_TRUE(Restore(copy, saved));
    ASSERT_NE(TheCloud(copy), nullptr);
    EXPECT_EQ(copy->GetPrecipitation().size(), 2u);
    EXPECT_EQ(Save(copy), saved);
}

TEST_P(FlatDeckRecordsTest, RecordsThatCannotBeTrustedLeaveTheDeckAsItWas)
{
    CloudLayer* deck = MakeDeck();
    ASSERT_NE(deck, nullptr);
    // The other deck has a different altitude and length from the one under test, so a refused
    // record that had been applied in part would show in the bytes saved afterwards.
    CloudLayer* other = Make(GetParam());
    other->SetBaseAltitude(9000.0, true, nullptr);
    other->SetBaseLength(90000.0);
    ASSERT_TRUE(other->SeedClouds(&atmosphere_, nullptr));
    const std::string good = Save(other);

    std::string otherVersion = good;
    PutInt32(otherVersion, 0, 14);
    std::string countTwo = good, countNone = good, countNegative = good, endless = good;
    // The cloud count is the record's last four bytes, so its place is taken from the end.
    PutInt32(countTwo, good.size() - 4, 2);
    PutInt32(countNone, good.size() - 4, 0);
    PutInt32(countNegative, good.size() - 4, -1);
    // A precipitation count no input could hold.
    PutInt32(endless, 89, 0x7fffffff);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cut at 50 falls inside the thickness, which takes bytes 44 to 51. Dropping 4 bytes
    // removes exactly the cloud count, and dropping 2 leaves half of it.
    const Case cases[] = {{"another version", otherVersion},
                          {"cut in the common part", good.substr(0, 50)},
                          {"cut before the block", good.substr(0, good.size() - 4)},
                          {"cut in the block", good.substr(0, good.size() - 2)},
                          {"two clouds", countTwo},
                          {"no cloud", countNone},
                          {"negative count", countNegative},
                          {"endless precipitation", endless},
                          {"empty", ""}};
    const std::string before = Save(deck);
    // Equal bytes alone would not reveal a sheet that was thrown away and rebuilt the same, so the
    // cloud's address is compared too.
    Welkara::Cloud* cloud = TheCloud(deck);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Restore(deck, c.bytes));
        EXPECT_EQ(Save(deck), before);
        EXPECT_EQ(TheCloud(deck), cloud) << "the sheet was not made anew";
    }
    // The undamaged record is taken by the same deck after all the refusals, so it was the damage
    // that caused them and they left the deck usable.
    EXPECT_TRUE(Restore(deck, good));
    EXPECT_EQ(Save(deck), good);
}

TEST_P(FlatDeckRecordsTest, ARecordHoldingWhatTheSettersRefuseLeavesTheDeckAsItWas)
{
    CloudLayer* deck = MakeDeck();
    ASSERT_NE(deck, nullptr);
    const std::string good = Save(deck);
    const double inf = HUGE_VAL, nan = std::nan("");
    // Each value where the record keeps it, and the setter of that field.
    struct Case {
        const char* field;
        std::size_t offset;
        double value;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*set)(CloudLayer*, double);
    };
    auto length = [](CloudLayer* d, double v) { return d->SetBaseLength(v); };
    auto width = [](CloudLayer* d, double v) { return d->SetBaseWidth(v); };
    auto altitude = [](CloudLayer* d, double v) { return d->SetBaseAltitude(v, false, nullptr); };
    auto thickness = [](CloudLayer* d, double v) { return d->SetThickness(v); };
    auto density = [](CloudLayer* d, double v) { return d->SetDensity(v); };
    auto east = [](CloudLayer* d, double v) { return d->SetLayerPosition(v, 0.0, nullptr); };
    auto fraction = [](CloudLayer* d, double v) { return d->SetVisibleCloudFraction(v); };
    const Case cases[] = {{"length", 20, inf, length},      {"length", 20, nan, length},
                          {"length", 20, 1e6, length},      {"length", 20, -1.0, length},
                          {"width", 28, inf, width},        {"width", 28, nan, width},
                          {"width", 28, 250000.0, width},   {"altitude", 36, nan, altitude},
                          {"altitude", 36, -inf, altitude}, {"thickness", 44, 30000.0, thickness},
                          {"density", 52, 2.5, density},    {"centre", 4, inf, east},
                          {"fraction", 81, 1.5, fraction}};
    CloudLayer* other = Make(GetParam());
    ASSERT_TRUE(other->SeedClouds(&atmosphere_, nullptr));
    const std::string before = Save(other);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        std::string bytes = good;
        // memcpy is used because offsets such as 81 are not aligned for a double. The highest one
        // ends at byte 89, well inside the record.
        std::memcpy(&bytes[c.offset], &c.value, sizeof c.value);
        EXPECT_FALSE(Restore(other, bytes));
        // Compared before the setter is tried, so this judges the restore alone. A setter that
        // took its value would show up as a mismatch in the next round, as the expected bytes stay
        // the same throughout. Comparing bytes also works for NaN, which does not equal itself.
        EXPECT_EQ(Save(other), before);
        EXPECT_FALSE(c.set(other, c.value)) << "the setter refuses it too";
    }
    EXPECT_TRUE(Restore(other, good));
    EXPECT_EQ(Save(other), good);
}

INSTANTIATE_TEST_SUITE_P(FlatDecks, FlatDeckRecordsTest,
                         ::testing::Values(CloudType::CirroCumulus, CloudType::Cirrus, CloudType::Stratus),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // gtest needs these suffixes to be unique and made of letters, digits
                             // or underscores. A type added to the values above without a name
                             // here would also come out as CirroCumulus and clash.
                             return std::string(info.param == CloudType::Stratus   ? "Stratus"
                                                : info.param == CloudType::Cirrus ? "Cirrus"
                                                                                   : "CirroCumulus");
                         });

} // namespace
