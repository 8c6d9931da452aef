// The cloud-layer base: enabling with fades, the visible fraction, the values
// its setters refuse, lightning listeners, which decks count as wrapped flat
// decks, and who frees clouds.
#include "support/TestCloudLayer.h"

#include <Welkara/CloudType.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/LightningListener.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Welkara::ThreadCameraStreamData;
using Welkara::Vector3;
using WelkaraTest::BoxCloud;
using WelkaraTest::TestCloudLayer;

// The tests drive one deck through one stream record and check what each call leaves behind.
// Enabling, fades and clouds are looked up per stream, so nearly every call passes the same
// record. A switch with a duration only sets up a fade, which UpdateFade then moves along, and
// changes to the visible fraction or to growth reach the clouds at the next Update. Seeds must be
// in the deck before SeedClouds turns them into clouds.
class CloudLayerBaseTest : public ::testing::Test {
protected:
    // Settings are static, so a value set by one test would otherwise reach the next.
    CloudLayerBaseTest() { Welkara::Configuration::Clear(); }
    ~CloudLayerBaseTest() override
    {
        // The clouds go while both the deck and the stream record still exist.
        deck_.DeleteClouds(&stream_);
        deck_.ReleaseStreamData(&stream_);
    }

    // Cloud i gets randomValues[i] when the deck starts out empty. A failed ASSERT here returns
    // from this helper only, not from the test that called it.
    void Seed(const std::vector<double>& randomValues)
    {
        for (double r : randomValues) deck_.seeds.push_back({Vector3(), Vector3(100, 100, 100), r});
        ASSERT_TRUE(deck_.SeedClouds(nullptr, &stream_));
    }
    bool Visible() { return deck_.IsEnabledFor(&stream_); }
    // The argument is a point in time, not a step: 5000 then 5250 moves the fade on by 250 ms.
    double FadeAt(unsigned ms)
    {
        deck_.UpdateFade(ms, &stream_);
        return deck_.GetFade(&stream_);
    }

    // Declared before the deck, so it is destroyed after it.
    ThreadCameraStreamData stream_{true, 1.0, false};
    TestCloudLayer deck_;
};

TEST_F(CloudLayerBaseTest, SwitchingWithoutAFadeTakesEffectAtOnce)
{
    EXPECT_TRUE(Visible());
    // With a duration of zero there is no fade to run, so the checks need no UpdateFade first.
    deck_.SetEnabled(false, 0, &stream_, true);
    EXPECT_FALSE(Visible());
    EXPECT_EQ(deck_.GetFade(&stream_), 0.0);
    EXPECT_FALSE(deck_.GetEnabled());
    deck_.SetEnabled(true, 0, &stream_, false);
    EXPECT_TRUE(Visible());
    EXPECT_EQ(deck_.GetFade(&stream_), 1.0);
}

TEST_F(CloudLayerBaseTest, FadesOutOverItsTimeThenHidesAndFadesBackInFromZero)
{
    deck_.SetEnabled(false, 1000, &stream_, true);
    EXPECT_TRUE(Visible()) << "hidden only when the fade ends";
    // Counted from the first update.
    EXPECT_DOUBLE_EQ(FadeAt(5000), 1.0);
    // 250 of the 1000 ms have passed since the update at 5000, so 1 - 0.25 is left.
    EXPECT_DOUBLE_EQ(FadeAt(5250), 0.75);
    EXPECT_DOUBLE_EQ(FadeAt(5500), 0.5);
    EXPECT_TRUE(Visible());
    // The update that reaches the end of the fade is also the one that hides the deck.
    EXPECT_DOUBLE_EQ(FadeAt(6000), 0.0);
    EXPECT_FALSE(Visible());

    deck_.SetEnabled(true, 1000, &stream_, true);
    EXPECT_TRUE(Visible()) << "shown at once when fading in";
    // The clock starts at this update, not at 6000 where the last fade ended, so the fade is still
    // zero.
    EXPECT_DOUBLE_EQ(FadeAt(7000), 0.0);
    EXPECT_DOUBLE_EQ(FadeAt(7500), 0.5);

    // Switched off half way in: the fade falls from where it stands.
    deck_.SetEnabled(false, 1000, &stream_, true);
    EXPECT_DOUBLE_EQ(FadeAt(8000), 0.5);
    // Half the time scales the starting value: 0.5 * (1 - 500 / 1000) = 0.25. A fade restarted
    // from full strength would give 0.5 here.
    EXPECT_DOUBLE_EQ(FadeAt(8500), 0.25);
    EXPECT_DOUBLE_EQ(FadeAt(9000), 0.0);
    EXPECT_FALSE(Visible());
}

TEST_F(CloudLayerBaseTest, EnablingWithAFadeButNoFadeInFadesOutAndHides)
{
    deck_.SetEnabled(true, 2000, &stream_, false);
    EXPECT_DOUBLE_EQ(FadeAt(100), 1.0);
    EXPECT_DOUBLE_EQ(FadeAt(1100), 0.5);
    EXPECT_DOUBLE_EQ(FadeAt(2100), 0.0);
    EXPECT_FALSE(Visible());
    // What was asked for and what the stream shows are kept apart: the deck counts as enabled
    // although its fade has hidden it.
    EXPECT_TRUE(deck_.GetEnabled());
    // Once a fade is over the deck stays at full strength while shown.
    deck_.SetEnabled(true, 1000, &stream_, true);
    // The deck was hidden, so this fade rises from zero, counted from 3000 and complete at 4000.
    EXPECT_DOUBLE_EQ(FadeAt(3000), 0.0);
    EXPECT_DOUBLE_EQ(FadeAt(4000), 1.0);
    EXPECT_DOUBLE_EQ(FadeAt(9000), 1.0);
}

TEST_F(CloudLayerBaseTest, TheVisibleFractionHidesCloudsWhoseRandomValueExceedsIt)
{
    Seed({0.2, 0.6, 0.9});
    auto states = [this] {
        // Each reading runs one update first, because setting the fraction does not touch the
        // clouds by itself.
        deck_.Update(false, nullptr, 0, nullptr, &stream_);
        std::vector<int> out;
        for (int i = 0; i < 3; ++i) out.push_back(deck_.CloudAt(i, &stream_)->GetVisibilityState());
        return out;
    };
    const int shown = BoxCloud::kShown, hidden = BoxCloud::kHidden;

    // Until the fraction is set, the update leaves the clouds alone.
    deck_.CloudAt(1, &stream_)->Hide(nullptr, nullptr);
    EXPECT_EQ(states(), (std::vector<int>{shown, hidden, shown}));
    // The first setting counts even when it does not change the value.
    deck_.SetVisibleCloudFraction(1.0);
    EXPECT_EQ(states(), (std::vector<int>{shown, shown, shown}));
    // A cloud whose value equals the fraction stays: 0.6 does not exceed 0.6, while 0.9 does.
    deck_.SetVisibleCloudFraction(0.6);
    EXPECT_EQ(states(), (std::vector<int>{shown, shown, hidden}));
    deck_.SetVisibleCloudFraction(0.5);
    EXPECT_EQ(states(), (std::vector<int>{shown, hidden, hidden}));
    // A disabled deck is not updated.
    deck_.SetVisibleCloudFraction(1.0);
    // The fraction of 1.0 would show all three clouds, so the unchanged states prove that the
    // update stopped at the disabled deck.
    deck_.SetEnabled(false, 0, &stream_, false);
    EXPECT_EQ(states(), (std::vector<int>{shown, hidden, hidden}));
}

TEST_F(CloudLayerBaseTest, GrowthStepsGoRoundTheCloudsWithinTheFramesBudget)
{
    // The budget is for the whole deck, not for each cloud.
    Welkara::Configuration::Set("max-cellular-automata-updates-per-frame", "2");
    Seed({0.1, 0.2, 0.3, 0.4, 0.5});
    auto frame = [this] {
        deck_.Update(false, nullptr, 0, nullptr, &stream_);
        std::vector<int> steps;
        // The counters are never reset, so each expected list holds running totals.
        for (int i = 0; i < 5; ++i) steps.push_back(deck_.CloudAt(i, &stream_)->growthSteps);
        return steps;
    };
    // A frame without growth also leaves the starting place alone: the next one begins at cloud 0.
    EXPECT_EQ(frame(), (std::vector<int>{0, 0, 0, 0, 0})) << "only decks that grow";
    deck_.SetGrowth(true);
    EXPECT_EQ(frame(), (std::vector<int>{1, 1, 0, 0, 0}));
    EXPECT_EQ(frame(), (std::vector<int>{1, 1, 1, 1, 0}));
    // The round goes on where the last frame stopped: cloud 4 takes the first step, then cloud 0
    // its second.
    EXPECT_EQ(frame(), (std::vector<int>{2, 1, 1, 1, 1}));
    // Steps that change nothing do not count against the budget.
    deck_.CloudAt(2, &stream_)->grows = false;
    deck_.CloudAt(3, &stream_)->grows = false;
    // Starting at cloud 1, the budget goes to clouds 1 and 4. Clouds 2 and 3 are stepped on the
    // way, which raises their counters but uses up nothing.
    EXPECT_EQ(frame(), (std::vector<int>{2, 2, 2, 2, 2}));
}

TEST_F(CloudLayerBaseTest, SettersRefuseValuesNoDeckCanMeanAndKeepTheirs)
{
    // NaN fails every ordered comparison, so a range check written as "below the minimum or above
    // the maximum" would let it through.
    const double nan = std::nan(""), inf = HUGE_VAL;
    // One row ties a setter to its getter, so the same loop can check both the returned answer and
    // the stored value.
    struct Setter {
        const char* name;
        std::function<bool(double)> set;
        std::function<double()> get;
        std::vector<double> taken, refused;
    };
    const std::vector<Setter> setters = {
        {"length", [this](double v) { return deck_.SetBaseLength(v); }, [this] { return deck_.GetBaseLength(); },
         {0.0, 150000.0, TestCloudLayer::kMaxBaseSize}, {-1.0, 1e9, inf, -inf, nan}},
        {"width", [this](double v) { return deck_.SetBaseWidth(v); }, [this] { return deck_.GetBaseWidth(); },
         {0.0, 80000.0, TestCloudLayer::kMaxBaseSize}, {-1.0, 1e9, inf, -inf, nan}},
        {"thickness", [this](double v) { return deck_.SetThickness(v); }, [this] { return deck_.GetThickness(); },
         {0.0, 3000.0, TestCloudLayer::kMaxThickness}, {-1.0, 1e9, inf, nan}},
        {"density", [this](double v) { return deck_.SetDensity(v); }, [this] { return deck_.GetDensity(); },
         {0.0, 0.7, 1.0, 2.0}, {-0.1, 2.5, 1e9, inf, nan}},
        {"visible fraction", [this](double v) { return deck_.SetVisibleCloudFraction(v); },
         [this] { return deck_.GetVisibleCloudFraction(); }, {0.0, 0.4, 1.0}, {-0.1, 1.5, inf, nan}},
        {"altitude", [this](double v) { return deck_.SetBaseAltitude(v, true, &stream_); },
         [this] { return deck_.GetBaseAltitude(&stream_); }, {-400.0, 0.0, 12000.0, 7e6}, {inf, -inf, nan}},
        {"east", [this](double v) { return deck_.SetLayerPosition(v, 0.0, &stream_); },
         [this] {
             double east = 0.0, south = 0.0;
             deck_.GetLayerPosition(&east, &south, &stream_);
             return east;
         },
         {-5e5, 0.0, 3e4}, {inf, nan}},
    };
    for (const Setter& setter : setters) {
        for (double v : setter.taken) {
            EXPECT_TRUE(setter.set(v)) << setter.name << " " << v;
            EXPECT_EQ(setter.get(), v) << setter.name;
        }
        // This is the last value of the taken list, which every refused value must leave in place.
        const double kept = setter.get();
        for (double v : setter.refused) {
            EXPECT_FALSE(setter.set(v)) << setter.name << " " << v;
            EXPECT_EQ(setter.get(), kept) << setter.name << " " << v;
        }
    }
    // The table varies only the first coordinate, so the second is tried here.
    EXPECT_FALSE(deck_.SetLayerPosition(0.0, nan, &stream_));

    // The clouds stay where they are when an altitude or place is refused.
    Seed({0.3});
    const Vector3 before = deck_.CloudAt(0, &stream_)->worldPosition;
    EXPECT_FALSE(deck_.SetBaseAltitude(nan, true, &stream_));
    EXPECT_FALSE(deck_.SetLayerPosition(inf, 0.0, &stream_));
    // Compared exactly, since a refused call must not move the cloud even by a rounding error.
    EXPECT_EQ(deck_.CloudAt(0, &stream_)->worldPosition.x, before.x);
    EXPECT_EQ(deck_.CloudAt(0, &stream_)->worldPosition.y, before.y);
    EXPECT_EQ(deck_.CloudAt(0, &stream_)->worldPosition.z, before.z);

    // Decks without growth or lightning take neither.
    EXPECT_FALSE(deck_.SetGrowthAnimation(0.1, true, 5, 5));
    EXPECT_FALSE(deck_.SetLightningDischargeMode(0));
}

// Both listeners write to one shared log, which is what makes their order visible. The log is held
// by reference and must outlive them.
struct StrikeLog : Welkara::LightningListener {
    StrikeLog(std::vector<std::string>& log, const char* name) : log_(log), name_(name) {}
    void OnStrike(double x, double y, double z) override
    {
        // The casts cut off the fraction, and keep std::to_string from writing 1 as 1.000000.
        log_.push_back(name_ + " " + std::to_string(int(x)) + "," + std::to_string(int(y)) + "," +
                       std::to_string(int(z)));
    }
    std::vector<std::string>& log_;
    std::string name_;
};

TEST_F(CloudLayerBaseTest, StrikesReachTheListenersInTheOrderAdded)
{
    std::vector<std::string> log;
    StrikeLog first(log, "first"), second(log, "second");
    // Added in the reverse of the order they were declared in, so the expected log can only come
    // from the order of adding.
    deck_.AddLightningListener(&second);
    // A null listener is passed over and does not stop the one added after it.
    deck_.AddLightningListener(nullptr);
    deck_.AddLightningListener(&first);
    deck_.NotifyLightningListeners(Vector3(1, 2, 3));
    EXPECT_EQ(log, (std::vector<std::string>{"second 1,2,3", "first 1,2,3"}));

    log.clear();
    deck_.RemoveLightningListener(&second);
    deck_.NotifyLightningListeners(Vector3(4, 5, 6));
    EXPECT_EQ(log, (std::vector<std::string>{"first 4,5,6"}));
    EXPECT_EQ(deck_.GetLightningDischargeMode(), 3);
}

TEST_F(CloudLayerBaseTest, OnlyFlatDecksWrappingAroundTheCameraAreWrappedFlatDecks)
{
    for (int type = 0; type < Welkara::CloudType::kCount; ++type) {
        deck_.SetType(type);
        // The flag is still set from the previous type, so it has to be cleared before the
        // unwrapped case is checked.
        deck_.SetWrapAroundCamera(false);
        EXPECT_FALSE(deck_.IsWrappedFlatLayer()) << type;
        deck_.SetWrapAroundCamera(true);
        // These are the cirrocumulus, cirrus, stratus and the two stratocumulus types.
        const bool flat = type == 0 || type == 1 || type == 2 || type == 7 || type == 8;
        EXPECT_EQ(deck_.IsWrappedFlatLayer(), flat) << type;
    }
}

TEST_F(CloudLayerBaseTest, CloudsGoWithTheirStreamRecord)
{
    // The count covers all live clouds, so the checks compare against its starting value.
    const int before = BoxCloud::Live();
    Seed({0.1, 0.2});
    EXPECT_EQ(BoxCloud::Live(), before + 2);
    // The fixture's destructor calls this again, so a second call on an emptied stream has to
    // work.
    deck_.DeleteClouds(&stream_);
    EXPECT_EQ(BoxCloud::Live(), before);

    // A stream destroyed while the deck still holds clouds in it frees them.
    auto* other = new ThreadCameraStreamData(true, 1.0, false);
    // The deck still has its two seeds, so this stream gets two clouds of its own.
    ASSERT_TRUE(deck_.SeedClouds(nullptr, other));
    EXPECT_EQ(BoxCloud::Live(), before + 2);
    ::testing::internal::CaptureStdout();
    delete other;
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(BoxCloud::Live(), before);

    // Without any stream a cloud handed over is deleted at once.
    EXPECT_FALSE(deck_.AddCloud(new BoxCloud(&deck_, 0.5, Vector3()), nullptr));
    // AddCloud takes ownership even when it returns false, so the caller must not delete the cloud
    // afterwards.
    EXPECT_EQ(BoxCloud::Live(), before);
}

} // namespace
