/*
 * Checks how winds and swells given to an Environment are validated, stored and combined into the
 * wind at a point and a maximum wave height. Values that are not finite, negative sizes and
 * speeds, and magnitudes beyond the physical limits are reported and leave the stored state alone,
 * whereas angles beyond a full turn are reported but kept. The shared fixture registers a
 * RecordingOcean, whose counter shows when swell changes reach the oceans, and MessageCapture
 * shows what was reported. The Beaufort and Douglas calls replace the wind, and the Douglas call
 * replaces the swells too, so tests often put in earlier values to see them go or stay.
 */
#include <Marova/BreakingWavesParameters.h>
#include <Marova/Environment.h>
#include <Marova/WindFetch.h>

#include "support/RecordingOcean.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace Marova;

namespace {

// Cut to 15 digits, about 3e-15 below pi, which is far inside the tolerances of the angle checks.
const double kPi = 3.14159265358979;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// Relies on a new WindFetch being global with a fetch length of 0; only the wind is set here.
WindFetch GlobalWind(double speed, double direction)
{
    WindFetch fetch;
    fetch.SetWind(speed, direction);
    return fetch;
}

// A wind confined to an ellipsoid of radii (10, 20, 30) around (100, 0, 0).
WindFetch LocalWind(double speed, double direction, double fetchLength = 0.0)
{
    WindFetch fetch = GlobalWind(speed, direction);
    fetch.isGlobal = false;
    fetch.center = Vector3(100, 0, 0);
    fetch.radii = Vector3(10, 20, 30);
    fetch.SetFetchLength(fetchLength);
    return fetch;
}

// The -1 values show up any output that GetWind leaves unwritten, as no test here expects -1.
struct Wind {
    double speed = -1, direction = -1, fetch = -1;
};

Wind WindAt(const Environment& environment, const Vector3& position)
{
    Wind wind;
    environment.GetWind(position, wind.speed, wind.direction, wind.fetch);
    return wind;
}

// The ocean is registered by address and, being declared last, is destroyed before the
// environment. Unregistering in the destructor's body happens while both still exist, so the
// environment is not left with a pointer to a dead ocean.
class SeaStateTest : public ::testing::Test {
protected:
    SeaStateTest() { environment.RegisterOcean(&ocean); }
    ~SeaStateTest() override { environment.UnregisterOcean(&ocean); }

    Environment environment;
    MarovaTest::RecordingOcean ocean;
};

} // namespace

// Position and fetch length are the inputs; the last three fields are what GetWind should return
// there.
struct FetchCase {
    const char* name;
    Vector3 position;
    double fetchLength;
    double speed, direction, fetch;
};

// Lets GoogleTest print the case's name in a failure instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const FetchCase& c) { return out << c.name; }

class WindFetchTest : public ::testing::TestWithParam<FetchCase> {};

TEST_P(WindFetchTest, LocalFetchBlowsOnlyInsideItsEllipsoid)
{
    double speed = -1, direction = -1, fetch = -1;
    // The wind is always 7 at 0.5 radians; only the position and the fetch length vary. Outside
    // the ellipsoid the outputs are set to 0, not left at -1.
    LocalWind(7, 0.5, GetParam().fetchLength).GetWind(GetParam().position, speed, direction, fetch);
    EXPECT_DOUBLE_EQ(speed, GetParam().speed);
    EXPECT_DOUBLE_EQ(direction, GetParam().direction);
    EXPECT_DOUBLE_EQ(fetch, GetParam().fetch);
}

// A point is inside when the sum of squared offsets over squared radii is below 1. For (100, 12,
// 0) that is (12/20)^2 = 0.36, inside and 12 from the centre. For (110, 0, 0) it is exactly 1, and
// the surface counts as outside. For (100, 0, 31) it is (31/30)^2, just over 1.
INSTANTIATE_TEST_SUITE_P(
    Positions, WindFetchTest,
    ::testing::Values(FetchCase{"centre", Vector3(100, 0, 0), 0, 7, 0.5, 0},
                      // Without a fetch length the distance from the centre is the fetch.
                      FetchCase{"insideNoLength", Vector3(100, 12, 0), 0, 7, 0.5, 12},
                      FetchCase{"insideWithLength", Vector3(100, 12, 0), 500, 7, 0.5, 500},
                      FetchCase{"onTheSurface", Vector3(110, 0, 0), 500, 0, 0, 0},
                      FetchCase{"outside", Vector3(100, 0, 31), 500, 0, 0, 0}),
    [](const ::testing::TestParamInfo<FetchCase>& info) { return info.param.name; });

TEST(WindFetchMessageTest, DirectionBeyondTwoPiIsReportedButKept)
{
    TestSupport::MessageCapture messages;
    // 6.2 is just under 2 pi (about 6.283), so it passes silently. The limit applies to the
    // magnitude, so -7.0 is reported, yet it is stored without being wrapped.
    WindFetch fetch = GlobalWind(3, 6.2);
    EXPECT_TRUE(messages.debug.empty());
    fetch.SetWind(3, -7.0);
    EXPECT_TRUE(messages.DebugContains("You passed in a direction greater than += 2*PI."));
    EXPECT_EQ(fetch.direction, -7.0);
}

// Speeds, directions and fetches no caller can mean are reported and leave
// the record as it was.
TEST(WindFetchMessageTest, NonsenseIsRefusedAndThePreviousValuesKept)
{
    WindFetch fetch = GlobalWind(5, 1);
    fetch.SetFetchLength(2000);
    // Created after the valid values are set, so that it counts only what the bad calls report.
    TestSupport::MessageCapture messages;
    for (double bad : {kNaN, -1.0, kInfinity}) {
        fetch.SetWind(bad, 0.5);
        fetch.SetFetchLength(bad);
    }
    // Directions are tried apart from the loop because -1 is a valid direction though not a valid
    // speed or length.
    fetch.SetWind(7, kNaN);
    fetch.SetWind(7, -kInfinity);
    EXPECT_EQ(fetch.speed, 5.0);
    EXPECT_EQ(fetch.direction, 1.0);
    EXPECT_EQ(fetch.fetchLength, 2000.0);
    // Three bad values through two setters make 6, and the two bad directions make 8: one message
    // for each refused call.
    EXPECT_EQ(messages.debug.size(), 8u);
    EXPECT_TRUE(messages.DebugContains("WindFetch::SetWind ignored: the wind speed must be a finite number of 0 or "
                                       "more (got nan)."));
    EXPECT_TRUE(messages.DebugContains("WindFetch::SetWind ignored: the wind direction must be a finite number"));
    EXPECT_TRUE(messages.DebugContains("WindFetch::SetFetchLength ignored: the fetch length must be"));
}

// The record's fields are public: the environment checks what it is given.
TEST_F(SeaStateTest, WindFetchesOfNonsenseAreNotAdded)
{
    // A valid fetch goes in first, so the final count of 1 shows both that it stayed and that the
    // three bad ones were refused.
    environment.AddWindFetch(GlobalWind(4, 0), false);
    TestSupport::MessageCapture messages;
    // Each pass spoils one field directly, going round the setters' checks: speed -3, then
    // direction NaN, then fetch length -3. The direction needs NaN because a negative one is
    // valid.
    for (int field = 0; field < 3; ++field) {
        WindFetch fetch = GlobalWind(10, 1);
        (field == 0 ? fetch.speed : field == 1 ? fetch.direction : fetch.fetchLength) = field == 1 ? kNaN : -3.0;
        environment.AddWindFetch(fetch, false);
    }
    EXPECT_EQ(environment.GetWindFetches().size(), 1u);
    EXPECT_EQ(messages.debug.size(), 3u);
    EXPECT_TRUE(messages.DebugContains("Environment::AddWindFetch ignored: the fetch length must be"));
}

TEST_F(SeaStateTest, BeaufortAndDouglasRefuseNonsense)
{
    // The state that must survive all the refused calls below.
    environment.SimulateSeaState(4, 0.5, false);
    TestSupport::MessageCapture messages;
    // 1e300 is finite, but the wind speed grows with its power of 1.5 and overflows to infinity,
    // so the derived speed has to be checked as well as the Beaufort number.
    for (double bad : {kNaN, -2.0, kInfinity, 1e300}) environment.SimulateSeaState(bad, 0.5, false);
    environment.SimulateSeaState(4, kNaN, false);
    environment.SetDouglasSeaScale(6, std::numeric_limits<float>::quiet_NaN(), 2, 0, false);
    environment.SetDouglasSeaScale(6, 0, 2, std::numeric_limits<float>::infinity(), false);
    // Four bad Beaufort numbers, one bad direction and two bad Douglas calls.
    EXPECT_EQ(messages.debug.size(), 7u);
    EXPECT_TRUE(messages.DebugContains("Environment::SimulateSeaState ignored: the Beaufort number must be"));
    EXPECT_TRUE(messages.DebugContains("Environment::SimulateSeaState ignored: its wind speed must be"));
    EXPECT_TRUE(messages.DebugContains("Environment::SetDouglasSeaScale ignored: the swell direction must be"));
    // The Douglas calls carried a valid sea state and swell state beside the bad angle, so the
    // unchanged wind and empty swells show that all arguments are checked before anything is
    // changed.
    ASSERT_EQ(environment.GetWindFetches().size(), 1u);
    EXPECT_NEAR(environment.GetWindFetches()[0].speed, 0.836 * 8.0, 1e-12);
    EXPECT_EQ(environment.GetWindFetches()[0].direction, 0.5);
    EXPECT_TRUE(environment.GetSwells().empty());
}

// No wind blows as fast as sound, and no swell stands higher than the sea
// such a wind would raise (0.21 U^2 / g, 2474.6 m): beyond them the
// environment refuses what it is given (a fetch of 1e9 m/s stood the sea
// 16 km high, a swell of 1e9 m gave heights of 5.6e8 m); up to them it takes it.
TEST_F(SeaStateTest, WindsAndSwellsNoSeaCanMeanAreRefused)
{
    TestSupport::MessageCapture messages;
    // Force 55 gives 0.836 * 55^1.5 = 340.997 m/s, just over the limit, and force 54 gives about
    // 331.7. In this loop and the next two the acceptable value comes last, after the refused
    // ones.
    for (double beaufort : {55.0, 54.0}) environment.SimulateSeaState(beaufort, 0.5, false);
    for (double speed : {340.5, 1e9, 340.0}) environment.AddWindFetch(GlobalWind(speed, 0), false);
    for (float height : {2475.0f, 1e9f, 2474.0f}) environment.AddSwell(100.0f, height, 0.0f, 0.0f, false);
    // SimulateSeaState left one fetch, and AddWindFetch added one after it: 340 exactly, so the
    // limit itself is allowed.
    ASSERT_EQ(environment.GetWindFetches().size(), 2u);
    EXPECT_NEAR(environment.GetWindFetches()[0].speed, 0.836 * std::pow(54.0, 1.5), 1e-9);
    EXPECT_EQ(environment.GetWindFetches()[1].speed, 340.0);
    ASSERT_EQ(environment.GetSwells().size(), 1u);
    EXPECT_EQ(environment.GetSwells()[0].height, 2474.0f);
    // One refused Beaufort number, two refused winds and two refused swells.
    EXPECT_EQ(messages.debug.size(), 5u) << messages.DebugText();
    EXPECT_TRUE(messages.DebugContains("Environment::SimulateSeaState ignored: its wind speed must be from 0 to 340 m/s "
                                       "(got 340.997 m/s)."));
    EXPECT_TRUE(messages.DebugContains("Environment::AddWindFetch ignored: the wind speed must be from 0 to 340 m/s "
                                       "(got 1e+09 m/s)."));
    EXPECT_TRUE(messages.DebugContains("Environment::AddSwell ignored: the height must be from 0 to 2474.62 m (got "
                                       "1e+09 m)."));
}

// Winds at right angles show that vectors are summed: 10 and 10 give sqrt(200), about 14.1, at
// pi/4, where adding speeds would give 20.
TEST_F(SeaStateTest, GlobalFetchesAddAsVectors)
{
    environment.AddWindFetch(GlobalWind(10, 0), false);
    environment.AddWindFetch(GlobalWind(10, kPi / 2), false);
    Wind wind = WindAt(environment, Vector3(0, 0, 0));
    EXPECT_NEAR(wind.speed, std::sqrt(200.0), 1e-9);
    EXPECT_NEAR(wind.direction, kPi / 4, 1e-7);
    EXPECT_EQ(wind.fetch, 0.0);

    // A local fetch elsewhere changes nothing here.
    environment.AddWindFetch(LocalWind(50, 2.0, 900), false);
    Wind same = WindAt(environment, Vector3(0, 0, 0));
    // Compared exactly, since a fetch that does not reach the point must not touch the sum at all.
    EXPECT_EQ(same.speed, wind.speed);
    EXPECT_EQ(same.direction, wind.direction);
    EXPECT_EQ(same.fetch, 0.0);

    // Inside it the local wind joins the global ones.
    Wind inside = WindAt(environment, Vector3(100, 0, 0));
    // The local 50 at 2.0 radians and the global 14.1 at pi/4 are about 1.2 radians apart, so they
    // partly reinforce each other and the sum is about 56.5. The fetch of 900 can only come from
    // the local wind, as the global ones have none.
    EXPECT_GT(inside.speed, 50.0);
    EXPECT_EQ(inside.fetch, 900.0);
}

// A fetch with no speed must not be skipped when winds are gathered, because its length still sets
// the fetch. With no wind to give a bearing, the direction is reported as 0.
TEST_F(SeaStateTest, CalmFetchStillCountsTowardsTheFetch)
{
    WindFetch calm;
    calm.SetFetchLength(2500);
    environment.AddWindFetch(calm, false);
    Wind wind = WindAt(environment, Vector3(1, 2, 3));
    EXPECT_EQ(wind.speed, 0.0);
    EXPECT_EQ(wind.direction, 0.0);
    EXPECT_EQ(wind.fetch, 2500.0);
}

TEST_F(SeaStateTest, SummedDirectionIsTheFetchDirection)
{
    // The sum is brought back by one turn at most, so directions come back in
    // [-pi/2, 3pi/2): the same bearing, not always the same number.
    const double directions[][2] = {{0.0, 0.0}, {1.0, 1.0}, {3.0, 3.0}, {-0.25, -0.25}, {-2.5, 2 * kPi - 2.5}};
    for (const auto& direction : directions) {
        // Without clearing, each wind would be added to those of the earlier passes and the sum
        // would point elsewhere.
        environment.ClearWindFetches();
        environment.AddWindFetch(GlobalWind(5, direction[0]), false);
        // For example, -0.25 lies above -pi/2 and comes back as it is, while -2.5 lies below it
        // and gains a turn, giving about 3.78.
        EXPECT_NEAR(WindAt(environment, Vector3()).direction, direction[1], 1e-7) << direction[0];
    }
    environment.ClearWindFetches();
    // With no fetches at all the outputs are still written, as zeros.
    EXPECT_EQ(WindAt(environment, Vector3()).speed, 0.0);
    EXPECT_EQ(WindAt(environment, Vector3()).direction, 0.0);
}

TEST_F(SeaStateTest, CompassBearingsAreConverted)
{
    // A bearing d becomes pi - d.
    const double bearings[] = {0.0, kPi / 2, kPi / 4};
    for (double bearing : bearings) {
        environment.ClearWindFetches();
        environment.AddWindFetch(GlobalWind(5, bearing), true);
        // The stored direction is already converted, so later readers never see the bearing: pi/4
        // is kept as 3 pi/4.
        EXPECT_NEAR(environment.GetWindFetches()[0].direction, kPi - bearing, 1e-7) << bearing;
    }
    environment.AddSwell(100, 1, 0.0f, 0, true);
    // Swell directions are floats, and pi as a float is already off by about 9e-8, hence the wider
    // tolerance.
    EXPECT_NEAR(environment.GetSwells()[0].direction, kPi, 1e-6);
}

// Whether a swell is kept and whether a message appears are separate: an angle beyond 2 pi gives a
// message and the swell is still kept.
struct SwellCase {
    const char* name;
    float wavelength, height, direction, phase;
    bool kept;
    const char* message;  // null: none expected
};

std::ostream& operator<<(std::ostream& out, const SwellCase& c) { return out << c.name; }

class AddSwellTest : public SeaStateTest, public ::testing::WithParamInterface<SwellCase> {};

TEST_P(AddSwellTest, ChecksItsArguments)
{
    const SwellCase& c = GetParam();
    TestSupport::MessageCapture messages;
    environment.AddSwell(c.wavelength, c.height, c.direction, c.phase, false);

    // Stops the test on a mismatch, because the first swell is read below.
    ASSERT_EQ(environment.GetSwells().size(), c.kept ? 1u : 0u);
    // Oceans are told once about an accepted swell and not at all about a refused one.
    EXPECT_EQ(ocean.swellChanges, c.kept ? 1 : 0);
    if (c.kept) {
        const Swell& swell = environment.GetSwells()[0];
        EXPECT_EQ(swell.wavelength, c.wavelength);
        EXPECT_EQ(swell.height, c.height);
        EXPECT_EQ(swell.direction, c.direction);
        EXPECT_EQ(swell.phase, c.phase);
    }
    if (c.message) {
        // Exactly one message, so a swell with several faults is reported for the first one found.
        EXPECT_EQ(messages.debug.size(), 1u);
        EXPECT_TRUE(messages.DebugContains(c.message));
    } else {
        EXPECT_TRUE(messages.debug.empty());
    }
}

// Zero wavelength and height are accepted; only negative or non-finite ones are refused. The
// angles of 90 and -180 are stored as given, without wrapping.
INSTANTIATE_TEST_SUITE_P(
    Swells, AddSwellTest,
    ::testing::Values(
        SwellCase{"plain", 100, 2, 1, 0.5f, true, nullptr},
        SwellCase{"flat", 0, 0, 0, 0, true, nullptr},
        SwellCase{"directionInDegrees", 100, 2, 90, 0, true, "wind direction greater than 2PI to Environment::AddSwell"},
        SwellCase{"phaseInDegrees", 100, 2, 0, -180, true, "phase offset greater than 2PI to Environment::AddSwell"},
        SwellCase{"negativeHeight", 100, -1, 0, 0, false, "negative wave height to Environment::AddSwell. Discarding."},
        SwellCase{"negativeWavelength", -5, 1, 0, 0, false, "Swell ignored; negative wavelength passed in."},
        // The height is checked first; one message.
        SwellCase{"bothNegative", -5, -1, 0, 0, false, "negative wave height"},
        SwellCase{"heightNaN", 100, float(kNaN), 0, 0, false,
                  "Environment::AddSwell ignored: the height must be a finite number (got nan)."},
        SwellCase{"infiniteWavelength", float(kInfinity), 1, 0, 0, false, "the wavelength must be a finite number"},
        SwellCase{"directionNaN", 100, 1, float(kNaN), 0, false, "the direction must be a finite number"},
        SwellCase{"phaseNaN", 100, 1, 0, float(kNaN), false, "the phase must be a finite number"}),
    [](const ::testing::TestParamInfo<SwellCase>& info) { return info.param.name; });

TEST_F(SeaStateTest, ClearingSwellsEndsAConfusedSeaAndTellsTheOceans)
{
    // Swell state 9 marks the sea as confused and adds no swell; the first swell added afterwards
    // ends that state.
    environment.SetDouglasSeaScale(3, 0, 9, 0, false);
    ASSERT_TRUE(environment.IsConfusedSea());
    environment.AddSwell(100, 1, 0, 0, false);
    EXPECT_FALSE(environment.IsConfusedSea());

    // The setup above has already moved the counter, so the clearing is measured from here.
    const int before = ocean.swellChanges;
    environment.ClearSwells();
    EXPECT_TRUE(environment.GetSwells().empty());
    EXPECT_EQ(ocean.swellChanges, before + 1);
}

TEST_F(SeaStateTest, BeaufortSeaStateReplacesTheWind)
{
    // A stronger wind put in first: the single fetch found below shows it was replaced, not added
    // to.
    environment.AddWindFetch(GlobalWind(30, 1), false);
    environment.SimulateSeaState(4, 0.5, false);
    ASSERT_EQ(environment.GetWindFetches().size(), 1u);
    const WindFetch& fetch = environment.GetWindFetches()[0];
    EXPECT_TRUE(fetch.isGlobal);
    // Force 4 gives 0.836 * 4^1.5 = 0.836 * 8 = 6.688 m/s.
    EXPECT_NEAR(fetch.speed, 0.836 * 8.0, 1e-12);
    EXPECT_EQ(fetch.direction, 0.5);
    EXPECT_EQ(fetch.fetchLength, 0.0);

    // Force 0 still blows a little.
    environment.SimulateSeaState(0, 0, false);
    // The formula would give exactly 0 for force 0, so this 0.1 has to be supplied separately.
    EXPECT_EQ(environment.GetWindFetches()[0].speed, 0.1);
}

TEST_F(SeaStateTest, BeaufortDirectionInDegreesIsReported)
{
    TestSupport::MessageCapture messages;
    environment.SimulateSeaState(2, 45, false);
    EXPECT_TRUE(messages.DebugContains("wind direction greater than 2PI to Environment::SimulateSeaState"));
    // The value is only reported, not converted from degrees or wrapped.
    EXPECT_EQ(environment.GetWindFetches()[0].direction, 45.0);
}

// Pairs a swell state with the wavelength and height that the Douglas call should store for it.
struct DouglasCase {
    unsigned swellState;
    float wavelength, height;
};

std::ostream& operator<<(std::ostream& out, const DouglasCase& c) { return out << "swell state " << c.swellState; }

class DouglasTest : public SeaStateTest, public ::testing::WithParamInterface<DouglasCase> {};

TEST_P(DouglasTest, SwellStatePicksFromTheTable)
{
    // An earlier swell, so that the count of one below shows the table's swell replaced it.
    environment.AddSwell(7, 7, 0, 0, false);
    // The bearing conversion applies to the wind only.
    environment.SetDouglasSeaScale(2, 0.0f, GetParam().swellState, 0.25f, true);

    ASSERT_EQ(environment.GetSwells().size(), 1u);
    const Swell& swell = environment.GetSwells()[0];
    EXPECT_EQ(swell.wavelength, GetParam().wavelength);
    EXPECT_EQ(swell.height, GetParam().height);
    EXPECT_EQ(swell.direction, 0.25f);
    EXPECT_EQ(swell.phase, 0.0f);
    EXPECT_FALSE(environment.IsConfusedSea());
    // The wind's 0 was taken as a compass bearing and became pi, while the swell's 0.25 above
    // stayed as passed.
    EXPECT_NEAR(environment.GetWindFetches()[0].direction, kPi, 1e-7);
}

// Wavelength does not simply grow with the state: state 2 has 200 at height 1, state 4 has 100 at
// height 3, and state 6 has 50 at height 4.5.
INSTANTIATE_TEST_SUITE_P(Table, DouglasTest,
                         ::testing::Values(DouglasCase{1, 50, 1}, DouglasCase{2, 200, 1}, DouglasCase{4, 100, 3},
                                           DouglasCase{6, 50, 4.5f}, DouglasCase{8, 200, 4.5f}));

TEST_F(SeaStateTest, DouglasConfusedSeaHasNoSwell)
{
    environment.AddSwell(7, 7, 0, 0, false);
    // Adding the swell has already notified the ocean, so the count restarts before the call under
    // test.
    ocean.swellChanges = 0;
    environment.SetDouglasSeaScale(4, 0, 9, 0, false);
    EXPECT_TRUE(environment.GetSwells().empty());
    EXPECT_TRUE(environment.IsConfusedSea());
    // Only asks for some notice, not how many, so the call may notify more than once.
    EXPECT_GT(ocean.swellChanges, 0);
    // Sea state 4 blows as Beaufort 4 does, 0.836 * 8.
    EXPECT_NEAR(WindAt(environment, Vector3()).speed, 6.688, 1e-12);

    // Swell state 0 leaves no swell either, but unlike 9 it is not a confused sea, so an empty
    // swell list alone does not tell the two apart.
    environment.SetDouglasSeaScale(4, 0, 0, 0, false);
    EXPECT_TRUE(environment.GetSwells().empty());
    EXPECT_FALSE(environment.IsConfusedSea());
}

TEST_F(SeaStateTest, DouglasOutOfRangeStatesChangeNothing)
{
    environment.AddSwell(7, 7, 0, 0, false);
    environment.AddWindFetch(GlobalWind(3, 0), false);
    TestSupport::MessageCapture messages;
    environment.SetDouglasSeaScale(10, 0, 1, 0, false);
    environment.SetDouglasSeaScale(-1, 0, 1, 0, false);
    // The sea state of 3 is valid here, yet the wind must stay at 3.0 below: the swell state is
    // checked before the wind is replaced.
    environment.SetDouglasSeaScale(3, 0, 10, 0, false);
    EXPECT_EQ(messages.debug.size(), 3u);
    EXPECT_TRUE(messages.DebugContains("Invalid sea state; valid values are 0-9."));
    EXPECT_TRUE(messages.DebugContains("Invalid swell state; valid values are 0-9."));
    EXPECT_EQ(environment.GetSwells().size(), 1u);
    EXPECT_EQ(environment.GetWindFetches()[0].speed, 3.0);
}

TEST_F(SeaStateTest, DouglasDirectionsInDegreesAreReportedOnce)
{
    TestSupport::MessageCapture messages;
    environment.SetDouglasSeaScale(0, 90, 0, 90, false);
    int reports = 0;
    // Counts only messages that name this call, so reports from other functions about the same
    // angles do not matter. Wind and swell are both given 90, and one message covers both.
    for (const std::string& text : messages.debug)
        if (text.find("Environment::SetDouglasSeaScale") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

struct WaveHeightCase {
    double windSpeed;
    float height;
};

std::ostream& operator<<(std::ostream& out, const WaveHeightCase& c) { return out << "wind " << c.windSpeed; }

class MaximumWaveHeightTest : public SeaStateTest, public ::testing::WithParamInterface<WaveHeightCase> {};

// The height depends on the wind alone here, as no swell is added.
TEST_P(MaximumWaveHeightTest, FollowsTheWindBands)
{
    environment.AddWindFetch(GlobalWind(GetParam().windSpeed, 1), false);
    EXPECT_EQ(environment.GetMaximumWaveHeight(), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Bands, MaximumWaveHeightTest,
                         ::testing::Values(WaveHeightCase{0.1, 0}, WaveHeightCase{0.2, 0.1f},
                                           WaveHeightCase{6.688, 1.5f}, WaveHeightCase{13.8, 5.5f},
                                           WaveHeightCase{20.69, 7.5f}, WaveHeightCase{40, 10}));

TEST_F(SeaStateTest, MaximumWaveHeightIsRaisedByTheHighestSwell)
{
    environment.SimulateSeaState(4, 0, false);
    EXPECT_EQ(environment.GetMaximumWaveHeight(), 1.5f);
    environment.AddSwell(300, 2, 0, 0, false);
    environment.AddSwell(100, 0.5f, 0, 0, false);
    // The larger of the wind's 1.5 and the highest swell's 2 is taken, not their sum of 3.5. The
    // lower swell is added last to show that order does not matter.
    EXPECT_EQ(environment.GetMaximumWaveHeight(), 2.0f);
}

TEST(BreakingWavesParametersTest, DerivedValuesFollowWavelengthAndAmplitude)
{
    BreakingWavesParameters parameters;
    // The constructor has already computed the derived values for the default wavelength of 2000,
    // without a call to ComputeDerivedValues.
    EXPECT_FLOAT_EQ(parameters.kexp, std::exp(0.01f / (3.0f * 2000.0f)));
    // The deep-water speed sqrt(g * wavelength / 2 pi), about 55.9 for 2000; multiplied by 2 pi /
    // 2000 it gives a phase constant of about 0.176.
    EXPECT_FLOAT_EQ(parameters.phaseSpeed, std::sqrt(2000.0f * 9.81f / 6.2831855f));
    EXPECT_FLOAT_EQ(parameters.phaseConstant, parameters.phaseSpeed * 6.2831855f / 2000.0f);

    parameters.amplitude = 0;
    // Changing a field does not update the derived values, so this must be called afterwards. Zero
    // amplitude is a case of its own: the speed becomes 0 although the wavelength is still 2000.
    parameters.ComputeDerivedValues();
    EXPECT_EQ(parameters.kexp, 1.0f);
    EXPECT_EQ(parameters.phaseSpeed, 0.0f);
    EXPECT_EQ(parameters.phaseConstant, 0.0f);
}
