// A deck's record: the layout of the common part, byte-exact round trips
// through streams and files, records that are refused with the deck left as
// it was, and the per-cloud model export.
#include "support/TestCloudLayer.h"

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/PrecipitationType.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using Welkara::ThreadCameraStreamData;
using Welkara::Vector3;
using WelkaraTest::BoxCloud;
using WelkaraTest::TestCloudLayer;
namespace Precipitation = Welkara::PrecipitationType;

// The decks here read nothing of an atmosphere.
const Welkara::FrameContext* const kNoContext = nullptr;

// Builds the value from the highest byte down, so the record is read as little-endian whatever the
// byte order of the machine: 0F 00 00 00 gives 15. The cast to unsigned char keeps a byte of 0x80
// or more from being sign-extended over the bits already gathered. The caller must make sure that
// four bytes exist from the offset on.
std::int32_t Int32At(const std::string& bytes, std::size_t offset)
{
    std::int32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// Gathers the eight bytes in an integer first, low byte first in the record, and then copies the
// bit pattern. The tests can therefore compare with EXPECT_EQ, as no rounding takes place on the
// way.
double DoubleAt(const std::string& bytes, std::size_t offset)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[offset + i]);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Overwrites four bytes in place, so the length and the offsets of later fields stay as they were.
// The value is unsigned so that bit patterns such as 0xffffffff can be planted and then read back
// as the signed count -1.
void PutInt32(std::string& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

void PutDouble(std::string& bytes, std::size_t offset, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes[offset + i] = static_cast<char>(bits >> (8 * i));
}

// An input that cannot seek, so the reader cannot tell how much is left.
class ForwardOnlyBuffer : public std::streambuf {
public:
    // Keeps its own copy of the bytes, so a temporary string may be passed in. The get area points
    // into that copy, which must not change afterwards. With no seek or refill overridden, the
    // std::streambuf defaults apply: seeking fails and the input ends after the last byte.
    explicit ForwardOnlyBuffer(const std::string& bytes) : bytes_(bytes)
    {
        char* begin = &bytes_[0];
        setg(begin, begin, begin + bytes_.size());
    }

private:
    std::string bytes_;
};

// Holds a deck with distinctive settings as the source of records and a second one, given nothing
// but a seed, as the target. Both are seeded with one equal cloud, because a restore has to
// produce as many clouds as the record counts.
class CloudLayerRecordTest : public ::testing::Test {
protected:
    CloudLayerRecordTest()
    {
        // Configuration is shared by the whole process, so it is emptied before any deck is set
        // up; otherwise settings of an earlier test would carry over.
        Welkara::Configuration::Clear();
        for (TestCloudLayer* deck : {&deck_, &other_}) deck->seeds = {{Vector3(), Vector3(10, 10, 10), 0.5}};
        deck_.SetBaseLength(3000);
        deck_.SetBaseWidth(4000);
        deck_.SetLayerPosition(100, -200, &stream_);
        deck_.SetBaseAltitude(1500, false, &stream_);
        deck_.SetThickness(600);
        deck_.SetDensity(0.7);
        deck_.SetWrapAroundCamera(true);
        deck_.SetDrift(3, -4);
        deck_.SetCloudWrapping(true);
        deck_.fadeEdges = true;
        deck_.SetVisibleCloudFraction(0.4);
        deck_.SetPrecipitation(Precipitation::Rain, 0.5, 10, 20, true);
        deck_.SetPrecipitation(Precipitation::WetSnow, 1.0, -1, -1, false);
        deck_.SetCurveTowardGround(true);
        deck_.alpha = 0.6;
        deck_.SetEnabled(false, 0, &stream_, false);
        // EXPECT and not ASSERT, since a fatal assertion returns from its function, which
        // GoogleTest does not support in a constructor. Save uses EXPECT for a similar reason: it
        // returns a value.
        EXPECT_TRUE(deck_.SeedClouds(nullptr, &stream_));
        EXPECT_TRUE(other_.SeedClouds(nullptr, &stream_));
    }
    ~CloudLayerRecordTest() override
    {
        // Runs while stream_ is still alive, as both calls need it to let go of what the decks
        // hold for that stream.
        for (TestCloudLayer* deck : {&deck_, &other_}) {
            deck->DeleteClouds(&stream_);
            deck->ReleaseStreamData(&stream_);
        }
    }

    std::string Save(TestCloudLayer& deck)
    {
        std::ostringstream out;
        EXPECT_TRUE(deck.Serialize(out, &stream_));
        return out.str();
    }
    bool Restore(TestCloudLayer& deck, const std::string& bytes)
    {
        std::istringstream in(bytes);
        return deck.Unserialize(kNoContext, in, &stream_);
    }

    // Declared ahead of the decks so that it is built before them and destroyed after them.
    ThreadCameraStreamData stream_{true, 1.0, false};
    TestCloudLayer deck_;
    TestCloudLayer other_;
};

TEST_F(CloudLayerRecordTest, TheCommonPartIsLaidOutFieldByField)
{
    // The offsets below follow from the sizes of the fields: four bytes for an integer, eight for
    // a double, one for a flag, with no padding. A field added or resized in the common part moves
    // everything behind it, including the offsets patched in the later tests.
    const std::string bytes = Save(deck_);
    // Two precipitation entries and the flat decks' cloud count.
    ASSERT_EQ(bytes.size(), 103u + 2 * 12 + 4);
    EXPECT_EQ(Int32At(bytes, 0), 15);
    EXPECT_EQ(DoubleAt(bytes, 4), 100.0);
    EXPECT_EQ(DoubleAt(bytes, 12), -200.0);
    EXPECT_EQ(DoubleAt(bytes, 20), 3000.0);
    EXPECT_EQ(DoubleAt(bytes, 28), 4000.0);
    EXPECT_EQ(DoubleAt(bytes, 36), 1500.0);
    EXPECT_EQ(DoubleAt(bytes, 44), 600.0);
    EXPECT_EQ(DoubleAt(bytes, 52), 0.7);
    // The explicit length is needed because a string made from a plain literal would end at its
    // first zero byte.
    EXPECT_EQ(bytes.substr(60, 3), std::string("\0\0\1", 3)); // enabled, visible, wrapping
    EXPECT_EQ(DoubleAt(bytes, 63), 3.0);
    EXPECT_EQ(DoubleAt(bytes, 71), -4.0);
    EXPECT_EQ(bytes.substr(79, 2), std::string("\1\1", 2));
    EXPECT_EQ(DoubleAt(bytes, 81), 0.4);
    // The entry count, followed by entries of 12 bytes: a four-byte kind and an eight-byte
    // intensity. The entries start at 93 and 105, so with two of them the fields after the table
    // begin at 93 + 24 = 117.
    EXPECT_EQ(Int32At(bytes, 89), 2);
    EXPECT_EQ(Int32At(bytes, 93), Precipitation::Rain);
    EXPECT_EQ(DoubleAt(bytes, 97), 0.5);
    EXPECT_EQ(Int32At(bytes, 105), Precipitation::WetSnow);
    EXPECT_EQ(DoubleAt(bytes, 109), 1.0);
    EXPECT_EQ(bytes[117], 1);
    EXPECT_EQ(DoubleAt(bytes, 118), 0.6);
    EXPECT_EQ(bytes[126], 0);
    EXPECT_EQ(Int32At(bytes, 127), 1);
}

TEST_F(CloudLayerRecordTest, SaveRestoreSaveGivesTheSameBytes)
{
    // Gives the target an entry that the record lacks. After the restore it must be gone from the
    // intensities, while its effect range is still there.
    other_.SetPrecipitation(Precipitation::Sleet, 2.0, 5, 6, true);
    const std::string saved = Save(deck_);
    ASSERT_TRUE(Restore(other_, saved));
    EXPECT_EQ(Save(other_), saved);
    EXPECT_FALSE(other_.IsEnabledFor(&stream_));
    EXPECT_EQ(other_.GetBaseAltitude(&stream_), 1500.0);
    // The intensities come from the record; effect ranges are not in it.
    EXPECT_EQ(other_.GetPrecipitation(), (TestCloudLayer::PrecipitationTable{{1, 0.5}, {3, 1.0}}));
    EXPECT_EQ(other_.GetPrecipitationRanges().count(Precipitation::Sleet), 1u);
    EXPECT_EQ(other_.GetPrecipitationRanges().count(Precipitation::Rain), 0u);

    // Through a file as well.
    TestSupport::ScratchFolder folder;
    const std::string path = folder.Path() + "deck.cloud";
    ASSERT_TRUE(deck_.SaveToFile(path.c_str(), &stream_));
    TestCloudLayer third;
    // A restore makes the clouds from the deck's own seeds, so the new deck needs the same single
    // seed to match the count in the record.
    third.seeds = deck_.seeds;
    ASSERT_TRUE(third.RestoreFromFile(kNoContext, path.c_str(), &stream_));
    EXPECT_EQ(Save(third), saved);
    // This deck is local to the test, so the fixture's destructor does not reach it.
    third.DeleteClouds(&stream_);
    third.ReleaseStreamData(&stream_);

    EXPECT_FALSE(third.RestoreFromFile(kNoContext, (folder.Path() + "missing").c_str(), &stream_));
    EXPECT_FALSE(deck_.SaveToFile((folder.Path() + "no/such/folder/deck.cloud").c_str(), &stream_));
}

TEST_F(CloudLayerRecordTest, IntensitiesFromAnotherWriterAreReadAsStored)
{
    std::string bytes = Save(deck_);
    // Offset 97 is the intensity of the Rain entry, four bytes after its kind at 93.
    // SetPrecipitation raises a negative intensity to 0, but a restore takes the stored number
    // unchanged.
    PutDouble(bytes, 97, -1.5);
    ASSERT_TRUE(Restore(other_, bytes));
    EXPECT_EQ(other_.GetPrecipitation().at(Precipitation::Rain), -1.5);
}

TEST_F(CloudLayerRecordTest, DamagedRecordsAreRefusedAndTheDeckStaysAsItWas)
{
    const std::string good = Save(deck_);
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    auto patched = [&good](std::size_t offset, std::uint32_t value) {
        std::string bytes = good;
        PutInt32(bytes, offset, value);
        return bytes;
    };
    cases.push_back({"another version", patched(0, 14)});
    cases.push_back({"more entries than there are", patched(89, 1000)});
    // With a count of 1 the reader leaves the table at 105 instead of 117. The byte there is the 3
    // that begins the WetSnow entry, and it is met where a flag is due.
    cases.push_back({"fewer entries than there are", patched(89, 1)});
    cases.push_back({"a negative count", patched(89, 0xffffffffu)});
    // At 12 bytes an entry this count stands for over 25 billion bytes, more than a 32-bit size
    // can hold.
    cases.push_back({"the largest count", patched(89, 0x7fffffffu)});
    cases.push_back({"a flag that is neither 0 nor 1", good.substr(0, 60) + '\2' + good.substr(61)});
    cases.push_back({"a cloud block of another count", patched(127, 2)});
    // Drift and opacity as no setter gives them: NaN put every cloud at NaN.
    auto patchedDouble = [&good](std::size_t offset, double value) {
        std::string bytes = good;
        PutDouble(bytes, offset, value);
        return bytes;
    };
    // NaN compares false with every bound, so a check that merely asks whether a value is too
    // small or too large lets it through. Infinity and a large finite drift are caught by such
    // bounds.
    for (double drift : {std::nan(""), HUGE_VAL, -341.0}) {
        cases.push_back({"a drift x of " + std::to_string(drift), patchedDouble(63, drift)});
        cases.push_back({"a drift z of " + std::to_string(drift), patchedDouble(71, drift)});
    }
    for (double alpha : {std::nan(""), -0.1, 1.5})
        cases.push_back({"an opacity of " + std::to_string(alpha), patchedDouble(118, alpha)});
    // Covers every proper prefix, from the empty record to one that lacks its last byte. The uncut
    // record is left out, as it would be accepted.
    for (std::size_t length = 0; length < good.size(); ++length)
        cases.push_back({"cut after " + std::to_string(length) + " bytes", good.substr(0, length)});

    // Equal bytes alone would not reveal clouds that were rebuilt with the same values. The
    // pointer shows that the old cloud stayed in place, and the live count shows that clouds made
    // during a refused restore were destroyed again.
    const std::string before = Save(other_);
    BoxCloud* cloud = other_.CloudAt(0, &stream_);
    const int live = BoxCloud::Live();
    for (const Case& c : cases) {
        EXPECT_FALSE(Restore(other_, c.bytes)) << c.name;
        EXPECT_EQ(Save(other_), before) << c.name;
        EXPECT_EQ(other_.CloudAt(0, &stream_), cloud) << c.name;
        EXPECT_EQ(BoxCloud::Live(), live) << c.name;
    }

    // A deck that cannot make its clouds refuses the record as well.
    other_.seedResult = false;
    EXPECT_FALSE(Restore(other_, good));
    EXPECT_EQ(Save(other_), before);
}

TEST_F(CloudLayerRecordTest, ACountTheInputDoesNotBackIsReadNoFurtherThanTheInput)
{
    // Forward-only input: the count cannot be checked against what is left,
    // so the entries are read until the input runs out.
    std::string bytes = Save(deck_);
    PutInt32(bytes, 89, 0x7fffffffu);
    ForwardOnlyBuffer buffer(bytes);
    std::istream in(&buffer);
    const std::string before = Save(other_);
    EXPECT_FALSE(other_.Unserialize(kNoContext, in, &stream_));
    EXPECT_EQ(Save(other_), before);

    // The unaltered record through the same kind of input is accepted, which shows that the
    // refusal above came from the count and not from the missing seek.
    ForwardOnlyBuffer whole(Save(deck_));
    std::istream wholeIn(&whole);
    EXPECT_TRUE(other_.Unserialize(kNoContext, wholeIn, &stream_));
}

// Stands in for a cloud's exporter: it notes the path it is given, writes no file and reports a
// preset result. The vector is held by reference and must outlive the export calls.
struct ExportingCloud : BoxCloud {
    ExportingCloud(Welkara::CloudDeck* layer, std::vector<std::string>& paths, bool writes)
        : BoxCloud(layer, 0.5, Vector3(1, 1, 1)), paths_(paths), writes_(writes)
    {
    }
    bool ExportToVRML(const char* path) override
    {
        paths_.push_back(path);
        return writes_;
    }
    std::vector<std::string>& paths_;
    bool writes_;
};

TEST_F(CloudLayerRecordTest, EachCloudExportsToAFileNamedByItsIndex)
{
    std::vector<std::string> paths;
    // Removes the cloud seeded by the fixture, so that the exporting clouds take the indices from
    // 0.
    other_.DeleteClouds(&stream_);
    for (int i = 0; i < 3; ++i) other_.AddCloud(new ExportingCloud(&other_, paths, true), &stream_);
    EXPECT_TRUE(other_.ExportToVRML("out", &stream_));
    EXPECT_EQ(paths, (std::vector<std::string>{"out/000.wrl", "out/001.wrl", "out/002.wrl"}));

    EXPECT_FALSE(other_.ExportToVRML(nullptr, &stream_));
    // A directory whose paths do not fit is refused.
    paths.clear();
    EXPECT_FALSE(other_.ExportToVRML(std::string(1100, 'd').c_str(), &stream_));
    EXPECT_TRUE(paths.empty());
    // So is an export some cloud could not write.
    other_.AddCloud(new ExportingCloud(&other_, paths, false), &stream_);
    EXPECT_FALSE(other_.ExportToVRML("out", &stream_));
    // The list was cleared before, so the four paths are those of the three succeeding clouds and
    // of the failing one, which notes its path before it reports failure.
    EXPECT_EQ(paths.size(), 4u);
}

} // namespace
