// Lightning bolts: the strike schedules of the three discharge modes and
// their notices to the deck's listeners, the flicker and fade of a strike,
// the branched channel, and the line strips a strike draws.
#include "support/StormDeck.h"
#include "support/WeatherFixture.h"

#include "clouds/storm/Lightning.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/LightningDischargeMode.h>
#include <Welkara/RandomNumberGenerator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Welkara::Lightning;
using Welkara::Vector3;
namespace Mode = Welkara::LightningDischargeMode;

// Each test moves time by hand: it sets timer_.now in milliseconds and then updates the bolt. Both
// listeners write into the one vector heard_, so its contents show who was told, how often and in
// what order. One strike therefore adds two entries.
class LightningTest : public WelkaraTest::WeatherFixture {
protected:
    LightningTest() : WeatherFixture("lightning-max-discharge-period = 20000\n") {}

    void SetUp() override
    {
        WeatherFixture::SetUp();
        deck_.AddLightningListener(&first_);
        deck_.AddLightningListener(&second_);
        cloud_.SetWorldPosition(Vector3(0, 1000, 0));
    }

    // The generator is seeded again for every bolt, so bolts of the same height get the same
    // random numbers however many were made before, and each run of a test repeats.
    std::unique_ptr<Lightning> Bolt(double height = 1000.0)
    {
        atmosphere_.GetRandomNumberGenerator()->Seed(5);
        return std::make_unique<Lightning>(&cloud_, height, Vector3(100, 2000, 0),
                                           atmosphere_.GetRandomNumberGenerator(), Stream());
    }
    // The clock has to be set first, because UpdateSchedule gets no time argument and works from
    // the time the fixture's timer gives.
    void Update(Lightning& bolt, unsigned at)
    {
        timer_.now = at;
        bolt.UpdateSchedule(1, atmosphere_.GetFrameContext(), Stream());
    }

    // Members are built in this order and destroyed in reverse: deck_ precedes cloud_, which is
    // given its address, and heard_ precedes the two listeners that hold a pointer to it.
    StormTest::StormDeck deck_{atmosphere_.GetFrameContext()};
    WelkaraTest::BoxCloud cloud_{&deck_, 0.5, Vector3(4000, 4000, 4000)};
    std::vector<std::string> heard_;
    StormTest::HeardStrikes first_{&heard_, "first"}, second_{&heard_, "second"};
};

TEST_F(LightningTest, AutomaticStrikesComeOnScheduleAndEachListenerHearsEachOnceInOrder)
{
    auto bolt = Bolt();
    Update(*bolt, 1000);
    EXPECT_TRUE(heard_.empty()) << "the first update only schedules";
    const unsigned next = bolt->GetNextStrike();
    EXPECT_GT(next, 1000u);
    // The first update came at 1000 and the fixture sets a longest period of 20000, so the strike
    // falls after 1000 and no later than 21000.
    EXPECT_LE(next, 21000u);
    bolt->UpdateSchedule(0, atmosphere_.GetFrameContext(), Stream());
    Update(*bolt, next - 1);
    EXPECT_FALSE(bolt->IsStriking());

    Update(*bolt, next);
    // The notice carries the world position: the cloud at (0, 1000, 0) plus the bolt's offset
    // (100, 2000, 0) gives (100, 3000, 0). The listeners are told in the order SetUp added them.
    EXPECT_EQ(heard_, (std::vector<std::string>{"first 100 3000 0", "second 100 3000 0"}));
    EXPECT_TRUE(bolt->IsStriking());
    EXPECT_EQ(bolt->GetStrikeStart(), next);
    // The strike covers 500 ms with its end left out: 499 ms after the start it still shows, at
    // 500 it is over. The updates in between tell nobody again.
    Update(*bolt, next + 499);
    EXPECT_TRUE(bolt->IsStriking());
    EXPECT_EQ(heard_.size(), 2u);
    Update(*bolt, next + 500);
    EXPECT_FALSE(bolt->IsStriking()) << "a strike lasts lightning-discharge-ms";

    // An update more than a period after the planned strike only reschedules.
    const unsigned planned = bolt->GetNextStrike();
    // The period is 20000, so 20001 is the first millisecond past the limit. The new strike time
    // must lie after this update, not merely after the missed one.
    Update(*bolt, planned + 20001);
    EXPECT_EQ(heard_.size(), 2u);
    EXPECT_FALSE(bolt->IsStriking());
    EXPECT_GT(bolt->GetNextStrike(), planned + 20001);

    // A reset schedule, too.
    bolt->ResetSchedule();
    // Zero stands for no schedule. The next update then acts like a bolt's first: it picks a time
    // and does not strike.
    EXPECT_EQ(bolt->GetNextStrike(), 0u);
    Update(*bolt, 90000);
    EXPECT_EQ(heard_.size(), 2u);
    EXPECT_GT(bolt->GetNextStrike(), 90000u);
}

TEST_F(LightningTest, AScheduledStrikeOverBeforeTheUpdateCameIsNeitherShownNorTold)
{
    // A frame that came late (or a clock that ran on between frames)
    // started every strike due meanwhile at once; one due more than its
    // discharge ago was over unseen.
    struct Case {
        unsigned late;
        bool strikes;
    };
    // The limit itself still counts: a strike 500 ms late is shown, one 501 ms late is dropped.
    // Both sides are tested, as is a strike on time and one 12 seconds late.
    for (const Case c : {Case{0, true}, {500, true}, {501, false}, {12000, false}}) {
        heard_.clear();
        // A fresh bolt per case starts without a schedule, and the same seed gives each case the
        // same random numbers, so only the lateness differs.
        auto bolt = Bolt();
        Update(*bolt, 1000);
        const unsigned due = bolt->GetNextStrike();
        Update(*bolt, due + c.late);
        EXPECT_EQ(heard_.size(), c.strikes ? 2u : 0u) << c.late;
        EXPECT_EQ(bolt->IsStriking(), c.strikes) << c.late;
        EXPECT_NE(bolt->GetNextStrike(), due) << "rescheduled, " << c.late;
    }

    // A strike asked for comes with the next update, seven seconds on too.
    heard_.clear();
    deck_.mode = Mode::FireAndForget;
    auto bolt = Bolt();
    Update(*bolt, 1000);
    timer_.now = 2000;
    // The request is made at 2000 and the update comes at 9000. An automatic strike 7000 ms late
    // would be dropped, so the lateness limit must not be applied to requests.
    bolt->ForceStrike(atmosphere_.GetFrameContext(), true);
    Update(*bolt, 9000);
    EXPECT_EQ(heard_.size(), 2u);
    EXPECT_TRUE(bolt->IsStriking());
}

TEST_F(LightningTest, FireAndForgetStrikesOncePerRequest)
{
    deck_.mode = Mode::FireAndForget;
    auto bolt = Bolt();
    // Fifteen updates, from 1000 to 99000, give an automatic schedule ample time to strike if this
    // mode wrongly kept one.
    for (unsigned at = 1000; at < 100000; at += 7000) Update(*bolt, at);
    EXPECT_TRUE(heard_.empty()) << "never without a request";

    timer_.now = 100000;
    EXPECT_EQ(bolt->ForceStrike(atmosphere_.GetFrameContext(), true), Mode::FireAndForget);
    // The strike begins with this update and not with the request 16 ms earlier, so its 500 ms run
    // from 100016: it still shows at 100515 and is over at 100516.
    Update(*bolt, 100016);
    EXPECT_EQ(heard_.size(), 2u);
    EXPECT_TRUE(bolt->IsStriking());
    Update(*bolt, 100515);
    EXPECT_TRUE(bolt->IsStriking());
    Update(*bolt, 100516);
    EXPECT_FALSE(bolt->IsStriking());
    // The strike used up the request, so later updates must not start another and the count stays
    // at two.
    for (unsigned at = 101000; at < 200000; at += 9000) Update(*bolt, at);
    EXPECT_EQ(heard_.size(), 2u);
}

TEST_F(LightningTest, FireOnOffShowsTheBoltWhileSwitchedOnAndReportsBothSwitches)
{
    deck_.mode = Mode::FireOnOff;
    auto bolt = Bolt();
    Update(*bolt, 1000);
    timer_.now = 2000;
    bolt->ForceStrike(atmosphere_.GetFrameContext(), true);
    Update(*bolt, 2016);
    EXPECT_EQ(heard_.size(), 2u);
    // Almost ten seconds after the switch, far beyond the 500 ms at which a strike ends in the
    // other modes.
    Update(*bolt, 12000);
    EXPECT_TRUE(bolt->IsStriking()) << "for as long as it is on";
    timer_.now = 13000;
    bolt->ForceStrike(atmosphere_.GetFrameContext(), false);
    // Switching off also waits for the next update. It tells both listeners again, which makes
    // four entries with the two from switching on.
    Update(*bolt, 13016);
    EXPECT_EQ(heard_.size(), 4u);
    EXPECT_FALSE(bolt->IsStriking());
}

TEST_F(LightningTest, AStrikeFlickersAndFades)
{
    struct Case {
        double t;
        double flash;
    };
    // The cases cover both clamps and the tail. At 0 the sum is 1.5, cut to 1; at 31.4159 the
    // cosine is -1 and the sum about -0.36, raised to 0; at 62.83 it is about 1.23, cut to 1; at
    // 1500 the cosine term has died away and 0.5 is left.
    for (const Case c : {Case{0, 1.0}, {31.4159, 0.0}, {62.83, 1.0}, {1500, 0.5}}) {
        const double expected = std::fmin(1.0, std::fmax(0.0, std::cos(0.1 * c.t) / std::exp(0.005 * c.t) + 0.5));
        EXPECT_NEAR(Lightning::FlashIntensityAt(c.t), expected, 1e-12) << c.t;
        EXPECT_NEAR(Lightning::FlashIntensityAt(c.t), c.flash, 0.01) << c.t;
    }

    deck_.mode = Mode::FireAndForget;
    auto bolt = Bolt();
    Welkara::Renderer* renderer = Stream()->GetRenderer();
    renderer->ClearRenderables();
    timer_.now = 5000;
    bolt->ForceStrike(atmosphere_.GetFrameContext(), true);
    // Request and update share the time 5000, so the strike starts exactly there and is 200 ms old
    // at 5200.
    Update(*bolt, 5000);
    timer_.now = 5200;
    bolt->UpdateSchedule(1, atmosphere_.GetFrameContext(), Stream());
    EXPECT_TRUE(bolt->QueueForPass(1, atmosphere_.GetFrameContext(), Stream()));
    // The fraction counts down what is left of the discharge: 200 of 500 ms have gone, which
    // leaves 0.6.
    EXPECT_NEAR(bolt->GetDischargeFraction(), 1.0 - 200.0 / 500.0, 1e-12);
    EXPECT_NEAR(bolt->GetFlashIntensity(), Lightning::FlashIntensityAt(200.0), 1e-12);
    ASSERT_EQ(renderer->GetRenderables().size(), 1u);
    renderer->ClearRenderables();
    Update(*bolt, 5600);
    bolt->QueueForPass(1, atmosphere_.GetFrameContext(), Stream());
    EXPECT_TRUE(renderer->GetRenderables().empty()) << "not queued once the strike is over";
}

TEST_F(LightningTest, TheChannelReachesItsDepthAndBranchesThinOut)
{
    auto bolt = Bolt(1500.0);
    const auto& branches = bolt->GetBranches();
    ASSERT_FALSE(branches.empty());
    // The main channel is the last entry, after all its side branches. The loops below rely on
    // this when they stop one short of the end.
    const Welkara::LightningBranch* main = branches.back();
    ASSERT_TRUE(main->isMain);
    ASSERT_GE(main->points.size(), 3u);
    EXPECT_LE(main->points.back().y, -1500.0);
    // The last point is at or below the depth and the one before it still above, so the channel
    // ends with the first segment that gets there.
    EXPECT_GT(main->points[main->points.size() - 2].y, -1500.0);
    EXPECT_EQ(bolt->GetChannelEnd(), main->points.back());
    EXPECT_EQ(main->thickness, 3.0);
    for (std::size_t i = 0; i + 1 < branches.size(); ++i) {
        EXPECT_FALSE(branches[i]->isMain);
        // Side branches are at most half as thick as the main channel's 3.0, so 1.5; the tiny
        // margin allows for rounding.
        EXPECT_LE(branches[i]->thickness, 0.5 * 3.0 + 1e-12);
        EXPECT_GT(branches[i]->thickness, 0.0);
    }
    for (std::size_t i = 1; i < main->points.size(); ++i)
        EXPECT_LE((main->points[i] - main->points[i - 1]).Length(), 50.0 + 1e-9);

    // A height of zero or less is already reached at the start, so no segment is added and no side
    // branch grows.
    EXPECT_EQ(Bolt(0.0)->GetBranches().back()->points.size(), 1u) << "no depth: the start alone";
    EXPECT_EQ(Bolt(-5.0)->GetBranches().size(), 1u);
}

TEST_F(LightningTest, ChannelsThatCannotReachTheirDepthStopAtABound)
{
    // With segments of length 0 the channel never gets any deeper, so only the cap on their number
    // can end the loop. The settings go in before Bolt so that the channel is built with them.
    Welkara::Configuration::Set("lightning-max-segment-length", "0");
    Welkara::Configuration::Set("lightning-max-segments-per-branch", "0");
    Welkara::Configuration::Set("lightning-max-branch-probability", "1");
    auto bolt = Bolt(100.0);
    const Welkara::LightningBranch* main = bolt->GetBranches().back();
    // A channel of n segments has n + 1 points, as the start counts too.
    EXPECT_EQ(main->points.size(), static_cast<std::size_t>(Lightning::kMaxMainSegments) + 1);
    for (std::size_t i = 0; i + 1 < bolt->GetBranches().size(); ++i)
        ASSERT_EQ(bolt->GetBranches()[i]->points.size(), 1u) << "a budget of no segments";
}

TEST_F(LightningTest, EveryBoltHasABoundedNumberOfSegmentsWhateverItsBranchProbability)
{
    // At 0.5 a bolt had 2,497 branches; at 1 its branches split without
    // end and it ended in an allocation failure.
    for (const char* probability : {"0.15", "0.5", "1"}) {
        Welkara::Configuration::Set("lightning-max-branch-probability", probability);
        auto bolt = Bolt(3000.0);
        std::size_t segments = 0;
        // A branch holds at least its start point, so the unsigned subtraction gives 0 at the
        // least and cannot wrap.
        for (const Welkara::LightningBranch* branch : bolt->GetBranches()) segments += branch->points.size() - 1;
        const Welkara::LightningBranch* main = bolt->GetBranches().back();
        // The main channel and the side branches have separate budgets, so heavy branching cannot
        // use up the segments the main channel needs for its depth.
        EXPECT_LE(segments, static_cast<std::size_t>(Lightning::kMaxMainSegments + Lightning::kMaxBranchSegments))
            << probability;
        EXPECT_LE(main->points.back().y, -3000.0) << "the main channel still reaches its depth";
    }
}

TEST_F(LightningTest, DistancesAreTakenToTheChannelsFirstToLastSegment)
{
    auto bolt = Bolt(1500.0);
    // Channel points are relative to the bolt, so its position is added to get world coordinates.
    const Vector3 a = bolt->GetPosition() + bolt->GetChannelStart();
    const Vector3 b = bolt->GetPosition() + bolt->GetChannelEnd();
    const Vector3 middle = (a + b) * 0.5;
    // The cross product is perpendicular to the channel, and at unit length a step of 30 along it
    // is exactly 30 away.
    Vector3 across = (b - a).Cross(Vector3(1, 0, 0));
    across.Normalize();
    EXPECT_NEAR(bolt->GetDistanceToChannel(middle), 0.0, 1e-9);
    EXPECT_NEAR(bolt->GetDistanceToChannel(middle + across * 30.0), 30.0, 1e-9);
    // Past an end the distance is to the end point, not to the endless line, which would give 0
    // here.
    EXPECT_NEAR(bolt->GetDistanceToChannel(a + (a - b) * 0.1), 0.1 * (b - a).Length(), 1e-9) << "beyond the start";
    EXPECT_NEAR(bolt->GetDistanceToChannel(b + Vector3(0, -7, 0)), (b + Vector3(0, -7, 0) - b).Length(), 1e-6);
}

TEST_F(LightningTest, AStrikeDrawsEachBranchsGlowThenItsCoreThinningWithDistance)
{
    Welkara::Configuration::Set("lightning-perspective-distance", "20000");
    auto bolt = Bolt(1000.0);
    const std::size_t branches = bolt->GetBranches().size();
    auto widths = [&]() {
        std::vector<double> w;
        for (const std::string& call : control_->calls) {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix.
            if (call.rfind("DrawLineStrip(", 0) != 0) continue;
            // DrawLineStrip(buffer,colour,count,width,context)
            std::size_t comma = 0;
            // The width is the fourth argument, so three commas are skipped; stod then stops at
            // the comma after it.
            for (int i = 0; i < 3; ++i) comma = call.find(',', comma) + 1;
            w.push_back(std::stod(call.substr(comma)));
        }
        return w;
    };
    // The middle of the bolt 10 km away: lines at half width.
    Welkara::Camera* camera = Camera();
    // The bolt hangs from y = 3000 over a height of 1000, so its middle is at 2500. A distance of
    // 10000 out of 20000 leaves half the width.
    LookFrom(Vector3(100, 2500, 10000), Vector3(100, 2500, 0));
    control_->calls.clear();
    bolt->Draw(atmosphere_.GetFrameContext(), camera, camera, nullptr, nullptr, false, Stream());
    const std::vector<double> w = widths();
    ASSERT_EQ(w.size(), 2 * branches) << "every branch is at least 0.9 wide, so its glow is drawn";
    // Glow comes before core and the main channel is last, so the final two widths are its own:
    // 2.25 for the glow and 1.5 for the core.
    EXPECT_NEAR(w[w.size() - 2], 1.5 * 3.0 * 0.5, 1e-5) << "the main channel's glow";
    EXPECT_NEAR(w.back(), 3.0 * 0.5, 1e-5) << "its core";

    LookFrom(Vector3(100, 2500, 25000), Vector3(100, 2500, 0));
    control_->calls.clear();
    bolt->Draw(atmosphere_.GetFrameContext(), camera, camera, nullptr, nullptr, false, Stream());
    // At 25000 the falloff would go below zero, so the width has to be held at 0.
    for (double width : widths()) EXPECT_EQ(width, 0.0) << "beyond the perspective distance";

    Stream()->SetInShadowMap(true);
    control_->calls.clear();
    bolt->Draw(atmosphere_.GetFrameContext(), camera, camera, nullptr, nullptr, false, Stream());
    EXPECT_EQ(control_->Count("DrawLineStrip"), 0) << "not in the cloud shadow map";
    Stream()->SetInShadowMap(false);
}

TEST_F(LightningTest, AllBoltsShareOneSetOfColours)
{
    Welkara::Configuration::Set("lightning-glow-color-a", "0.6");
    Welkara::Configuration::Set("lightning-color-g", "0.5");
    auto one = Bolt();
    auto two = Bolt();
    // This compares the pointers, so both bolts must refer to the same object and not just to
    // equal colours.
    EXPECT_EQ(one->GetGlowColor(), two->GetGlowColor());
    // Only the glow's alpha was changed. The green set above belongs to the other colour and must
    // not show up here.
    EXPECT_EQ(*one->GetGlowColor(), Welkara::Color(0.8f, 0.8f, 1.0f, 0.6f));
}

} // namespace
