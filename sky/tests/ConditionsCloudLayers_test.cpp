/*
 * Checks how the atmospheric conditions own, address, release, move and order their cloud decks. A
 * recording deck stands in for a real one: clean-up calls and its own deletion go into one log
 * shared by all decks, which makes their order across decks comparable, while wind displacements
 * are kept per deck. The fixture builds three streams and publishes them through globals, which
 * have to be set before a deck is made. Later tests sort the handle table with an insertion sort,
 * using comparators that range from well-behaved to random.
 */
#include "clouds/InsertionSort.h"
#include "support/TestCloudLayer.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>

#include <gtest/gtest.h>

#include <HalvanePlatform/CRandom.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Welkara::AtmosphericConditions;
using Welkara::CloudLayer;
using Welkara::ThreadCameraStreamData;
using Welkara::WindVolume;

namespace {

// The streams of the current test (made by the fixture).
ThreadCameraStreamData* kStreamA = nullptr;
ThreadCameraStreamData* kStreamB = nullptr;
ThreadCameraStreamData* kDefault = nullptr;

// Turns a stream into a short label for the log. A null stream has its own label, so a logged
// "default" proves that the conditions replaced a null argument with the default stream before
// calling the deck.
std::string StreamName(ThreadCameraStreamData* s)
{
    if (s == kStreamA) return "A";
    if (s == kStreamB) return "B";
    if (s == kDefault) return "default";
    return s ? "?" : "null";
}

struct Displacement {
    double x, y, z;
    ThreadCameraStreamData* stream;
};

// Records what the conditions ask of it, into a log shared by all decks.
class RecordingDeck : public WelkaraTest::TestCloudLayer {
public:
    // Reads the three stream globals while it runs, so a deck can only be built once the fixture
    // has set them. The altitude is stored for each stream, which lets wind and sorting tests ask
    // for it through whichever one they use.
    RecordingDeck(std::vector<std::string>& log, const char* name, double altitude = 1000.0, double dx = 0.0,
                  double dz = 0.0)
        : log_(log), name_(name)
    {
        for (ThreadCameraStreamData* s : {kStreamA, kStreamB, kDefault}) SetBaseAltitude(altitude, false, s);
        baseAltitude = altitude;
        SetDrift(dx, dz);
    }
    // Logs the deletion itself, so a test can check both that it happened once and that it came
    // after the release calls.
    ~RecordingDeck() override { log_.push_back(name_ + " deleted"); }

    void DeleteClouds(ThreadCameraStreamData* s) override { log_.push_back(name_ + " DeleteClouds " + StreamName(s)); }
    void ApplyWindDisplacement(double x, double y, double z, ThreadCameraStreamData* s) override
    {
        // Kept out of the shared log, so that tests comparing the whole log see clean-up calls
        // alone and wind tests can compare numbers.
        displacements.push_back({x, y, z, s});
    }
    void ReleaseStreamData(ThreadCameraStreamData* s) override
    {
        log_.push_back(name_ + " ReleaseStreamData " + StreamName(s));
        // The base class still does its own release; only the logging is added. The user data call
        // below is logged without being forwarded.
        TestCloudLayer::ReleaseStreamData(s);
    }
    void ReleaseUserData(ThreadCameraStreamData* s) override
    {
        log_.push_back(name_ + " ReleaseUserData " + StreamName(s));
    }

    const std::string& Name() const { return name_; }
    std::vector<Displacement> displacements;

private:
    // A reference to the fixture's log. It is written to even from the destructor, so the log has
    // to outlive every deck.
    std::vector<std::string>& log_;
    std::string name_;
};

using Log = std::vector<std::string>;

// Owns the streams, the log and the conditions, while the conditions own the decks that are added
// to them. Decks are therefore not deleted by the tests themselves.
class CloudLayersTest : public ::testing::Test {
protected:
    CloudLayersTest()
    {
        kStreamA = &streamA_;
        kStreamB = &streamB_;
        kDefault = &default_;
        conditions_->SetDefaultStream(kDefault);
    }
    ~CloudLayersTest() override
    {
        // Done in the destructor body, while the log and the streams are still alive, because
        // deleting the conditions makes the decks write to the log. A test that has already
        // deleted them sets the pointer to null, which turns this into a no-op.
        delete conditions_;
        kStreamA = kStreamB = kDefault = nullptr;
    }

    // Creates a deck and hands it over to the conditions. The returned pointer is borrowed and
    // dangles once the deck is removed with deletion or the conditions are destroyed.
    RecordingDeck* Add(const char* name, double altitude = 1000.0, double dx = 0.0, double dz = 0.0)
    {
        auto* deck = new RecordingDeck(log_, name, altitude, dx, dz);
        deck->SetHandle(-7); // overwritten when added
        // Zero is what a refused deck gets, so any accepted deck must have another handle.
        EXPECT_NE(0, conditions_->AddCloudLayer(deck));
        return deck;
    }

    ThreadCameraStreamData streamA_{true, 1.0, false};
    ThreadCameraStreamData streamB_{true, 1.0, false};
    ThreadCameraStreamData default_{true, 1.0, false};
    Log log_;
    // Held by raw pointer so that a test can destroy the conditions midway and then inspect the
    // log.
    AtmosphericConditions* conditions_ = new AtmosphericConditions();
};

TEST_F(CloudLayersTest, AddingWritesTheHandleIntoTheDeck)
{
    EXPECT_EQ(0, conditions_->AddCloudLayer(nullptr));
    EXPECT_TRUE(conditions_->GetCloudLayers().empty());

    RecordingDeck* first = Add("first");
    RecordingDeck* second = Add("second");
    // Handles are compared relative to each other, since the counter is shared by the process and
    // earlier tests may have advanced it.
    EXPECT_EQ(first->GetHandle() + 1, second->GetHandle());
    ASSERT_EQ(2u, conditions_->GetCloudLayers().size());
    EXPECT_EQ(first, conditions_->GetCloudLayers().at(first->GetHandle()));
    EXPECT_EQ(second, conditions_->GetCloudLayers().at(second->GetHandle()));
}

TEST_F(CloudLayersTest, ADeckAddedTwiceIsHeldOnceAndDeletedOnce)
{
    RecordingDeck* deck = Add("deck");
    const int handle = deck->GetHandle();
    // Adding the same pointer again returns its existing handle. A second entry would make the
    // destructor delete the deck twice.
    EXPECT_EQ(handle, conditions_->AddCloudLayer(deck));
    EXPECT_EQ(1u, conditions_->GetCloudLayers().size());
    delete conditions_;
    conditions_ = nullptr;
    EXPECT_EQ(1, std::count(log_.begin(), log_.end(), "deck deleted"));
}

TEST_F(CloudLayersTest, RemovingAnUnknownHandleChangesNothing)
{
    RecordingDeck* deck = Add("deck");
    // An unknown handle fails before any deck is touched, even with both deletion and release
    // requested, so the log stays empty.
    EXPECT_FALSE(conditions_->RemoveCloudLayer(deck->GetHandle() + 1000, kStreamA, true, true));
    EXPECT_FALSE(conditions_->RemoveCloudLayer(0, nullptr, true, true));
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(1u, conditions_->GetCloudLayers().size());
}

TEST_F(CloudLayersTest, RemoveWithoutDeleteKeepsTheDeck)
{
    RecordingDeck* deck = Add("deck");
    // The last two arguments ask for deletion and for release of stream data. The result tells
    // whether the deck was removed, so it is false here although the clouds of that stream were
    // deleted.
    EXPECT_FALSE(conditions_->RemoveCloudLayer(deck->GetHandle(), kStreamA, false, false));
    EXPECT_EQ((Log{"deck DeleteClouds A"}), log_);
    log_.clear();
    // Release without deletion: stream and user data go for B, but the deck keeps its place in the
    // table.
    EXPECT_FALSE(conditions_->RemoveCloudLayer(deck->GetHandle(), kStreamB, false, true));
    EXPECT_EQ((Log{"deck DeleteClouds B", "deck ReleaseStreamData B", "deck ReleaseUserData B"}), log_);
    EXPECT_EQ(1u, conditions_->GetCloudLayers().size());
}

TEST_F(CloudLayersTest, RemoveWithDeleteOnTheDefaultStream)
{
    RecordingDeck* deck = Add("deck");
    RecordingDeck* other = Add("other");
    EXPECT_TRUE(conditions_->RemoveCloudLayer(deck->GetHandle(), nullptr, true, true));
    // The null stream has become the default one, and the deck is deleted last, since the release
    // calls still need a live object. The other deck gets no calls.
    EXPECT_EQ((Log{"deck DeleteClouds default", "deck ReleaseStreamData default", "deck ReleaseUserData default",
                   "deck deleted"}),
              log_);
    ASSERT_EQ(1u, conditions_->GetCloudLayers().size());
    EXPECT_EQ(other, conditions_->GetCloudLayers().begin()->second);
}

TEST_F(CloudLayersTest, RemoveAllForAStream)
{
    Add("a");
    Add("b");
    conditions_->RemoveAllCloudLayers(kStreamA, false, false);
    EXPECT_EQ((Log{"a DeleteClouds A", "b DeleteClouds A"}), log_);
    EXPECT_EQ(2u, conditions_->GetCloudLayers().size());

    log_.clear();
    conditions_->RemoveAllCloudLayers(kStreamB, true, false);
    // Clouds are deleted in every deck before the first deck is destroyed. With the release flag
    // off, no release calls appear even though the decks go away.
    EXPECT_EQ((Log{"a DeleteClouds B", "b DeleteClouds B", "a deleted", "b deleted"}), log_);
    EXPECT_TRUE(conditions_->GetCloudLayers().empty());
}

TEST_F(CloudLayersTest, DestructionReleasesEveryDeckBeforeDeletingIt)
{
    Add("a");
    Add("b");
    delete conditions_;
    conditions_ = nullptr;
    // The destructor acts as a removal with both flags set on the default stream: each deck gets
    // its three calls in turn, and deletion starts only when the last deck has been released.
    EXPECT_EQ((Log{"a DeleteClouds default", "a ReleaseStreamData default", "a ReleaseUserData default",
                   "b DeleteClouds default", "b ReleaseStreamData default", "b ReleaseUserData default",
                   "a deleted", "b deleted"}),
              log_);
}

// Builds a wind volume for an altitude range, with its direction in degrees.
WindVolume Band(double low, double high, double speed, double direction)
{
    WindVolume v;
    v.SetMinAltitude(low);
    v.SetMaxAltitude(high);
    v.SetWindSpeed(speed);
    v.SetDirection(direction);
    return v;
}

void ExpectDisplacement(const RecordingDeck& deck, double x, double y, double z, ThreadCameraStreamData* stream)
{
    SCOPED_TRACE(deck.Name());
    // Exactly one displacement is expected. The assertion also guards the index below; on failure
    // it leaves this helper, not the calling test.
    ASSERT_EQ(1u, deck.displacements.size());
    const Displacement& d = deck.displacements[0];
    EXPECT_NEAR(x, d.x, 1e-6);
    EXPECT_NEAR(y, d.y, 1e-6);
    EXPECT_NEAR(z, d.z, 1e-6);
    EXPECT_EQ(stream, d.stream);
}

TEST_F(CloudLayersTest, WindDriftFollowsTheWindAtEachDecksAltitude)
{
    conditions_->AddWindVolume(Band(0.0, 2000.0, 10.0, 0.0));
    conditions_->AddWindVolume(Band(2000.0, 6000.0, 4.0, 90.0));
    RecordingDeck* low = Add("low", 1500.0);
    RecordingDeck* high = Add("high", 3000.0);
    RecordingDeck* calm = Add("calm", 9000.0);
    RecordingDeck* drifting = Add("drifting", 9000.0, 1.0, -2.0);
    RecordingDeck* both = Add("both", 3000.0, 0.0, 3.0);

    Welkara::Camera yUp(true);
    conditions_->ApplyWindDrift(0.5, yUp, kStreamA);
    // Direction 0 blows toward +z, 90 toward -x; a deck's own drift adds to
    // the wind with the same signs.
    ExpectDisplacement(*low, 0.0, 0.0, 5.0, kStreamA);
    ExpectDisplacement(*high, -2.0, 0.0, 0.0, kStreamA);
    // No wind and no drift of its own means that the deck is not called at all, rather than called
    // with zeros.
    EXPECT_TRUE(calm->displacements.empty());
    // A drift of (1, -2) over 0.5 gives (-0.5, -1): x is negated, as for a wind direction of 90,
    // while z keeps its sign.
    ExpectDisplacement(*drifting, -0.5, 0.0, -1.0, kStreamA);
    // Both sources are summed: the wind gives 4 times 0.5 toward -x, the deck's drift 3 times 0.5
    // along z.
    ExpectDisplacement(*both, -2.0, 0.0, 1.5, kStreamA);
}

TEST_F(CloudLayersTest, WindDriftIsTurnedIntoWorldAxesByTheCameraFrame)
{
    conditions_->AddWindVolume(Band(0.0, 2000.0, 10.0, 0.0));
    conditions_->AddWindVolume(Band(2000.0, 6000.0, 10.0, 90.0));
    RecordingDeck* north = Add("north", 1000.0);
    RecordingDeck* west = Add("west", 3000.0);

    // A z-up world: local up is world +z, local x stays world x, so local +z
    // (right x up) is world -y.
    Welkara::Camera zUp(true);
    zUp.SetUpVector(Welkara::Vector3(0.0, 0.0, 1.0));
    zUp.SetRightVector(Welkara::Vector3(1.0, 0.0, 0.0));
    conditions_->ApplyWindDrift(2.0, zUp, nullptr);
    // Speed 10 over a step of 2 is 20 along local +z, which this frame maps to world -y. The null
    // stream passed in reaches the deck as the default stream.
    ExpectDisplacement(*north, 0.0, -20.0, 0.0, kDefault);
    ExpectDisplacement(*west, -20.0, 0.0, 0.0, kDefault);
}

TEST_F(CloudLayersTest, AWindDriftOfNoTimeANumberCanHoldMovesNothing)
{
    // A NaN or infinite step moved every deck to NaN.
    conditions_->AddWindVolume(Band(0.0, 2000.0, 10.0, 0.0));
    RecordingDeck* deck = Add("deck", 1000.0);
    Welkara::Camera yUp(true);
    // A step that is not finite is refused with false, before any deck is moved.
    for (double dt : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_FALSE(conditions_->ApplyWindDrift(dt, yUp, nullptr));
    // Finite, but beyond any number once times the wind.
    EXPECT_TRUE(conditions_->ApplyWindDrift(1e308, yUp, nullptr));
    // The step of 1e308 times a speed of 10 overflows to infinity. The call still succeeds, but
    // the deck that would get this displacement is left where it is.
    EXPECT_TRUE(deck->displacements.empty());
    // A negative step is valid and moves the decks backwards: -0.5 times 10 gives -5.
    EXPECT_TRUE(conditions_->ApplyWindDrift(-0.5, yUp, nullptr));
    ExpectDisplacement(*deck, 0.0, 0.0, -5.0, kDefault);
}

// The decks' drawing order comes from sorting the conditions' table, which
// lists the decks in the order they were added. Deck comparators mix rules
// and need not be strict weak orderings, so the sort must tolerate them.
class DeckOrderTest : public CloudLayersTest {
protected:
    std::vector<CloudLayer*> TableOrder() const
    {
        std::vector<CloudLayer*> decks;
        for (const auto& entry : conditions_->GetCloudLayers()) decks.push_back(entry.second);
        return decks;
    }
    static std::vector<std::string> Names(const std::vector<CloudLayer*>& decks)
    {
        std::vector<std::string> names;
        // The cast holds because each deck in these tests comes from Add, which creates recording
        // decks only.
        for (CloudLayer* deck : decks) names.push_back(static_cast<RecordingDeck*>(deck)->Name());
        return names;
    }
};

TEST_F(DeckOrderTest, EqualKeysKeepTheOrderOfAddition)
{
    Add("mid-1", 3000.0);
    Add("low", 1000.0);
    Add("mid-2", 3000.0);
    Add("high", 8000.0);
    Add("mid-3", 3000.0);
    std::vector<CloudLayer*> decks = TableOrder();
    EXPECT_EQ((std::vector<std::string>{"mid-1", "low", "mid-2", "high", "mid-3"}), Names(decks));

    // Farther (higher, for a camera on the ground) first.
    Welkara::InsertionSort(decks.begin(), decks.end(), [](CloudLayer* a, CloudLayer* b) {
        return a->GetBaseAltitude(nullptr) > b->GetBaseAltitude(nullptr);
    });
    // The three decks at 3000 keep their order because the comparator is strict: equal altitudes
    // precede neither way, so the sort does not move one past another.
    EXPECT_EQ((std::vector<std::string>{"high", "mid-1", "mid-2", "mid-3", "low"}), Names(decks));

    // No camera: no deck precedes another, and nothing moves.
    std::vector<CloudLayer*> unsorted = TableOrder();
    Welkara::InsertionSort(unsorted.begin(), unsorted.end(), [](CloudLayer*, CloudLayer*) { return false; });
    EXPECT_EQ(TableOrder(), unsorted);
}

TEST_F(DeckOrderTest, ComparatorsThatAreNotStrictWeakOrderingsStayInRange)
{
    std::vector<int> values(257);
    for (int i = 0; i < static_cast<int>(values.size()); ++i) values[i] = i;

    // Everything precedes everything: each new element goes to the front.
    std::vector<int> all = values;
    Welkara::InsertionSort(all.begin(), all.end(), [](int, int) { return true; });
    // Each new element is put in front of all earlier ones, so 0 to 256 comes out reversed. The
    // sort has to stop at the start of the range by itself, as this comparator would not end the
    // search.
    EXPECT_EQ(std::vector<int>(values.rbegin(), values.rend()), all);

    // Answers by coin toss: inconsistent and non-transitive.
    Platform::CRandom coin(7);
    std::vector<int> tossed = values;
    Welkara::InsertionSort(tossed.begin(), tossed.end(), [&coin](int, int) { return coin.Next() % 2 == 0; });
    // No particular order can be expected from random answers. Sorting the result again and
    // comparing it with the input shows that no value was lost, duplicated or read from outside
    // the range.
    std::sort(tossed.begin(), tossed.end());
    EXPECT_EQ(values, tossed);

    // An empty range and a single element.
    std::vector<int> none;
    Welkara::InsertionSort(none.begin(), none.end(), [](int, int) { return true; });
    std::vector<int> one{42};
    Welkara::InsertionSort(one.begin(), one.end(), [](int, int) { return true; });
    EXPECT_EQ(std::vector<int>{42}, one);
}

} // namespace
