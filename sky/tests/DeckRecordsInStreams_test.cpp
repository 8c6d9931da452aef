// A deck's records in the camera streams are kept under its address: a deck
// removed without them (detach off) must take them out from under it, in
// every stream, or the next deck made at that address takes them for its own.
// A stratocumulus deck once read a cumulus deck's luminance record as its
// volume and crashed.
#include "support/TestCloudLayer.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/TcsUserData.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using Welkara::ThreadCameraStreamData;
using WelkaraTest::TestCloudLayer;

struct CountedRecord : Welkara::TcsUserData {
    CountedRecord(int kind, int* deletions) : kind(kind), deletions(deletions) {}
    ~CountedRecord() override { ++*deletions; }
    int kind;
    int* deletions;
};

// Decks of two kinds, each keeping a record of its kind in a stream's
// general map, made in one block: the second deck takes the first one's
// address, as the allocator may hand it out.
alignas(std::max_align_t) unsigned char g_block[2 * sizeof(TestCloudLayer)];

template <int Kind>
class DeckInBlock : public TestCloudLayer {
public:
    static void* operator new(std::size_t bytes) noexcept { return bytes <= sizeof g_block ? g_block : nullptr; }
    static void operator delete(void*) noexcept {}

    void KeepRecord(ThreadCameraStreamData* stream, int* deletions)
    {
        GetStreamData(stream);
        KeepUserData(stream, new CountedRecord(Kind, deletions));
    }
    const CountedRecord* Record(ThreadCameraStreamData* stream) const
    {
        return static_cast<const CountedRecord*>(FindUserData(stream));
    }
};

class DeckRecordsTest : public ::testing::Test {
protected:
    DeckRecordsTest()
    {
        Welkara::Configuration::Clear();
        conditions_.SetDefaultStream(default_);
    }
    ~DeckRecordsTest() override
    {
        conditions_.RemoveAllCloudLayers(nullptr, true, true);
        delete other_;
        delete default_;
    }

    // Neither map of the stream holds anything under the address.
    static void ExpectNothingUnder(const void* address, ThreadCameraStreamData* stream)
    {
        EXPECT_FALSE(stream->HasCloudLayerUserData(static_cast<const Welkara::CloudLayer*>(address)));
        EXPECT_EQ(stream->GetUserData(address), nullptr);
    }

    ThreadCameraStreamData* default_ = new ThreadCameraStreamData(true, 1.0, false);
    ThreadCameraStreamData* other_ = new ThreadCameraStreamData(true, 1.0, false);
    Welkara::AtmosphericConditions conditions_;
    int deletions_ = 0;
};

TEST_F(DeckRecordsTest, ADeckRemovedWithoutItsRecordsLeavesNoneUnderItsAddressInAnyStream)
{
    auto* cumulus = new DeckInBlock<1>();
    cumulus->KeepRecord(default_, &deletions_);
    cumulus->KeepRecord(other_, &deletions_);
    cumulus->seeds.push_back({Welkara::Vector3(), Welkara::Vector3(100, 100, 100), 0.5});
    ASSERT_TRUE(cumulus->SeedClouds(nullptr, other_));
    const int handle = conditions_.AddCloudLayer(cumulus);
    const void* address = cumulus;

    for (const bool deleteLayer : {false, true}) {
        SCOPED_TRACE(deleteLayer ? "deleted" : "kept");
        EXPECT_EQ(conditions_.RemoveCloudLayer(handle, nullptr, deleteLayer, false), deleteLayer);
        if (!deleteLayer) {
            // A deck the conditions keep keeps its records.
            EXPECT_EQ(cumulus->Record(default_)->kind, 1);
            EXPECT_EQ(cumulus->Record(other_)->kind, 1);
            EXPECT_EQ(cumulus->FindStreamData(other_)->clouds.size(), 1u);
        }
    }
    ExpectNothingUnder(address, default_);
    ExpectNothingUnder(address, other_);
    // The stream keeps them until it goes, as it keeps whatever is left.
    EXPECT_EQ(deletions_, 0);

    auto* stratocumulus = new DeckInBlock<2>();
    ASSERT_EQ(static_cast<const void*>(stratocumulus), address);
    conditions_.AddCloudLayer(stratocumulus);
    for (ThreadCameraStreamData* stream : {default_, other_}) {
        EXPECT_EQ(stratocumulus->Record(stream), nullptr);
        EXPECT_EQ(stratocumulus->FindStreamData(stream), nullptr);
        Welkara::CloudLayerTcsUserData* fresh = stratocumulus->GetStreamData(stream);
        EXPECT_EQ(fresh->layer, stratocumulus);
        EXPECT_TRUE(fresh->clouds.empty());
    }
    stratocumulus->KeepRecord(default_, &deletions_);
    EXPECT_EQ(stratocumulus->Record(default_)->kind, 2);

    // Removed with its records, the second deck deletes its own at once; the
    // first one's go with their streams, reported as left.
    conditions_.RemoveAllCloudLayers(nullptr, true, true);
    EXPECT_EQ(deletions_, 1);
    const std::string left = "potential leak elsewhere, deleting entries in: mapUserPointerToUserData\n";
    ::testing::internal::CaptureStdout();
    delete default_;
    default_ = nullptr;
    EXPECT_EQ(deletions_, 2);
    EXPECT_EQ(WelkaraTest::BoxCloud::Live(), 1);
    delete other_;
    other_ = nullptr;
    EXPECT_EQ(deletions_, 3);
    EXPECT_EQ(WelkaraTest::BoxCloud::Live(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), left + left + left + left);
}

// The deck forgets a stream deleted before it; the sanitizer run holds it
// to not touching that stream when it goes.
TEST_F(DeckRecordsTest, AStreamDeletedFirstTakesTheDecksRecordsWithIt)
{
    auto* stream = new ThreadCameraStreamData(true, 1.0, false);
    {
        DeckInBlock<1> deck;
        deck.KeepRecord(stream, &deletions_);
        ::testing::internal::CaptureStdout();
        delete stream;
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(deletions_, 1);
    }
    EXPECT_EQ(deletions_, 1);
}

} // namespace
