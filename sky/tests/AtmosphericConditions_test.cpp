/*
 * Checks what the atmospheric conditions hold by default, which values their setters limit, refuse
 * or keep, and how simulated time, relighting and wind are worked out from them. Location defaults
 * come from the global configuration, so the fixtures clear it around each test. Time is driven by
 * a hand-set millisecond clock handed to the conditions, which turn its progress into a local time
 * and a relight answer. With passage on, asking whether to relight changes state: a true answer
 * uses up a pending request and restarts the period, so the order of those calls matters. Wind is
 * looked up by altitude in the order the volumes were added.
 */
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/MillisecondTimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

using Welkara::AtmosphericConditions;
using Welkara::Configuration;
using Welkara::LocalTime;
using Welkara::Location;
using Welkara::WindVolume;

namespace {

// A clock that stands still until a test writes to now, so exact milliseconds, and even the
// counter's wrap, can be reached without waiting.
class FakeTimer : public Welkara::MillisecondTimer {
public:
    unsigned GetMilliseconds() override { return now; }
    unsigned now = 0;
};

std::string Clock(const LocalTime& t)
{
    char buffer[64];
    // Seconds are rounded to a whole number, so 59.6 would print as 60. The times compared here
    // fall on whole seconds, which keeps the text exact.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02.0f", t.GetYear(), t.GetMonth(), t.GetDay(),
                  t.GetHour(), t.GetMinute(), t.GetSeconds());
    return buffer;
}

class ConditionsTest : public ::testing::Test {
protected:
    // The configuration is shared by the whole process. A key left behind by one test would change
    // the default Location of the next, so it is cleared before and after.
    ConditionsTest() { Configuration::Clear(); }
    ~ConditionsTest() override { Configuration::Clear(); }
};

TEST_F(ConditionsTest, LocationDefaultsAndOverrides)
{
    const Location defaults;
    EXPECT_EQ(30.0, defaults.latitude);
    EXPECT_EQ(-122.0, defaults.longitude);
    EXPECT_EQ(100.0, defaults.altitude);

    Configuration::Set("default-latitude", "47.6");
    Configuration::Set("default-altitude", "2500.5");
    const Location configured;
    EXPECT_EQ(47.6, configured.latitude);
    EXPECT_EQ(-122.0, configured.longitude);
    EXPECT_EQ(2500.5, configured.altitude);

    // A configured place off the globe keeps the built-in one whole.
    Configuration::Set("default-latitude", "95");
    // The altitude of 2500.5 is still configured and valid by itself, yet 100 comes back: one bad
    // coordinate discards the configured values together, not just the latitude.
    const Location offTheGlobe;
    EXPECT_EQ(30.0, offTheGlobe.latitude);
    EXPECT_EQ(100.0, offTheGlobe.altitude);
}

TEST_F(ConditionsTest, NewConditionsHoldTheDefaults)
{
    AtmosphericConditions conditions;
    EXPECT_EQ(30.0, conditions.GetLocation().latitude);
    EXPECT_EQ("2011-08-22 12:00:00", Clock(conditions.GetTime()));
    EXPECT_EQ(2.0, conditions.GetTurbidity());
    EXPECT_EQ(30000.0, conditions.GetVisibility());
    EXPECT_EQ(0.0, conditions.GetLightPollution());
    EXPECT_FALSE(conditions.GetTimePassage());
    EXPECT_NE(nullptr, conditions.GetMillisecondTimer());

    Location place;
    place.latitude = -33.9;
    place.longitude = 18.4;
    place.altitude = 0.0;
    conditions.SetLocation(place);
    conditions.SetVisibility(12000.0);
    EXPECT_EQ(18.4, conditions.GetLocation().longitude);
    EXPECT_EQ(12000.0, conditions.GetVisibility());
}

TEST_F(ConditionsTest, TurbidityIsLimitedToItsRange)
{
    AtmosphericConditions conditions;
    const struct {
        double given, stored;
    } cases[] = {{10.0, 8.0}, {1.0, 1.8}, {1.8, 1.8}, {8.0, 8.0}, {3.0, 3.0}, {-5.0, 1.8}};
    for (const auto& c : cases) {
        // A true result does not mean that the given value was stored: 10 is accepted and becomes
        // 8, -5 is accepted and becomes 1.8.
        EXPECT_TRUE(conditions.SetTurbidity(c.given));
        EXPECT_EQ(c.stored, conditions.GetTurbidity()) << "given " << c.given;
    }
    EXPECT_FALSE(conditions.SetTurbidity(std::nan(""))) << "NaN has no place to be limited to";
    // The 1.8 is what the last case, -5, left behind; the refused NaN did not touch it.
    EXPECT_EQ(1.8, conditions.GetTurbidity());
}

TEST_F(ConditionsTest, ValuesThatCanNeverBeMeantAreRefusedAndTheOldOnesKept)
{
    AtmosphericConditions conditions;
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    for (const double metres : {0.0, -500.0, nan, -inf}) EXPECT_FALSE(conditions.SetVisibility(metres)) << metres;
    EXPECT_EQ(30000.0, conditions.GetVisibility());
    EXPECT_TRUE(conditions.SetVisibility(inf)) << "no fog at all";
    EXPECT_TRUE(conditions.SetVisibility(50.0));
    EXPECT_EQ(50.0, conditions.GetVisibility());

    for (const double amount : {-1e-3, nan, inf}) EXPECT_FALSE(conditions.SetLightPollution(amount)) << amount;
    EXPECT_EQ(0.0, conditions.GetLightPollution());
    EXPECT_TRUE(conditions.SetLightPollution(0.005));
    EXPECT_EQ(0.005, conditions.GetLightPollution());

    const struct {
        double latitude, longitude, altitude;
    } offTheGlobe[] = {{nan, 0, 0}, {90.5, 0, 0}, {-91, 0, 0}, {45, nan, 0}, {45, inf, 0}, {45, 0, nan}, {45, 0, -inf},
                       // Deeper than any sea: 6,000 km down every light was NaN.
                       {45, 0, -6e6}, {45, 0, Location::kLowestAltitude - 1.0}};
    // Each row has a single field out of range, so every refusal can be traced to that field.
    for (const auto& p : offTheGlobe) {
        Location place;
        place.latitude = p.latitude;
        place.longitude = p.longitude;
        place.altitude = p.altitude;
        EXPECT_FALSE(conditions.SetLocation(place)) << p.latitude << " " << p.longitude << " " << p.altitude;
    }
    // Several rows had a valid latitude of 45. Finding 30 here shows that a refused place is not
    // stored in part.
    EXPECT_EQ(30.0, conditions.GetLocation().latitude);
    EXPECT_EQ(-122.0, conditions.GetLocation().longitude);
    EXPECT_EQ(100.0, conditions.GetLocation().altitude);
    Location pole;
    pole.latitude = -90.0;
    pole.longitude = 540.0;
    pole.altitude = -400.0;
    EXPECT_TRUE(conditions.SetLocation(pole)) << "a pole, a longitude past a turn, below sea level";
    EXPECT_EQ(-90.0, conditions.GetLocation().latitude);
}

// A fake clock drives time and relighting through one simulated day.
class TimePassageTest : public ConditionsTest {
protected:
    TimePassageTest()
    {
        conditions_.SetMillisecondTimer(&timer_);
        // Setting the time leaves a relight request pending, which is why the first question after
        // passage is turned on is answered with true in the tests below.
        conditions_.SetTime(LocalTime());
    }

    // The conditions keep a pointer to this timer. Declared first, it is destroyed last and
    // outlives them.
    FakeTimer timer_;
    AtmosphericConditions conditions_;
};

TEST_F(TimePassageTest, TimeStandsStillUntilPassageIsOn)
{
    timer_.now = 3600000;
    EXPECT_EQ("2011-08-22 12:00:00", Clock(conditions_.GetTime()));
    // With passage off, repeated questions keep getting true, whereas with passage on the first
    // true uses up the request.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(conditions_.IsTimeToRelight());
}

TEST_F(TimePassageTest, ASimulatedDayRelightsOncePerPeriod)
{
    // Starting away from zero shows that the period counts from the moment of the last relight.
    // Counted from zero, frame 4 at 60500 ms would already be past 60000; counted from 500 it is
    // exactly on the period and not yet due.
    timer_.now = 500;
    conditions_.EnableTimePassage(true, 60000);
    EXPECT_TRUE(conditions_.IsTimeToRelight()); // requested by SetTime
    EXPECT_EQ("2011-08-22 12:00:00", Clock(conditions_.GetTime()));

    // 15-second frames: a relight is due once more than a period has passed,
    // so on every fifth frame.
    int relights = 0;
    unsigned lastRelight = 500;
    for (int frame = 1; frame <= 86400 / 15; ++frame) {
        timer_.now = 500 + frame * 15000u;
        if (conditions_.IsTimeToRelight()) {
            ++relights;
            EXPECT_EQ(75000u, timer_.now - lastRelight) << "frame " << frame;
            lastRelight = timer_.now;
        }
        if (frame == 240) {
            EXPECT_EQ("2011-08-22 13:00:00", Clock(conditions_.GetTime()));
        }
    }
    // A day of 86400 s with a relight each 75 s gives 1152, over 5760 frames.
    EXPECT_EQ(86400 / 75, relights);
    EXPECT_EQ("2011-08-23 12:00:00", Clock(conditions_.GetTime()));
    // The set time itself is kept.
    conditions_.EnableTimePassage(false, -1);
    EXPECT_EQ("2011-08-22 12:00:00", Clock(conditions_.GetTime()));
}

TEST_F(TimePassageTest, ElapsedTimeIsCountedInWholeSeconds)
{
    conditions_.EnableTimePassage(true, -1);
    // 3600999 ms counts as 3600 s, the fraction being dropped and not rounded; one millisecond
    // more makes it 3601 s.
    timer_.now = 3600999;
    EXPECT_EQ("2011-08-22 13:00:00", Clock(conditions_.GetTime()));
    timer_.now = 3601000;
    EXPECT_EQ("2011-08-22 13:00:01", Clock(conditions_.GetTime()));
}

TEST_F(TimePassageTest, RelightPeriodEdges)
{
    conditions_.EnableTimePassage(true, 1000);
    EXPECT_TRUE(conditions_.IsTimeToRelight()); // the request
    timer_.now = 500;
    EXPECT_FALSE(conditions_.IsTimeToRelight());
    timer_.now = 1000;
    EXPECT_FALSE(conditions_.IsTimeToRelight()); // not more than the period yet
    timer_.now = 1001;
    EXPECT_TRUE(conditions_.IsTimeToRelight());
    // The relight at 1001 restarted the period, so only 500 ms have passed by now.
    timer_.now = 1501;
    EXPECT_FALSE(conditions_.IsTimeToRelight());

    // SetTime forces exactly one relight.
    conditions_.SetTime(LocalTime());
    // Still 500 ms after the last relight, so this true comes from the request alone, and the
    // second call finds it used up.
    EXPECT_TRUE(conditions_.IsTimeToRelight());
    EXPECT_FALSE(conditions_.IsTimeToRelight());
}

TEST_F(TimePassageTest, PeriodMinusOneNeverRelightsAfterTheRequest)
{
    conditions_.EnableTimePassage(true, -1);
    EXPECT_TRUE(conditions_.IsTimeToRelight());
    for (unsigned ms : {1000u, 100000u, 86400000u}) {
        timer_.now = ms;
        EXPECT_FALSE(conditions_.IsTimeToRelight()) << ms;
    }
}

TEST_F(TimePassageTest, ATimerThatWrapsKeepsCounting)
{
    timer_.now = 0xFFFFFFFFu - 29999u; // 30 s before the wrap
    conditions_.SetTime(LocalTime());
    conditions_.EnableTimePassage(true, 60000);
    EXPECT_TRUE(conditions_.IsTimeToRelight());
    // Elapsed time has to be taken in unsigned 32-bit arithmetic: 30000 - (2^32 - 30000) wraps to
    // 60000. That equals the period, so no relight is due until the next millisecond.
    timer_.now = 30000; // 60 s later, across the wrap
    EXPECT_FALSE(conditions_.IsTimeToRelight());
    EXPECT_EQ("2011-08-22 12:01:00", Clock(conditions_.GetTime()));
    timer_.now = 30001;
    EXPECT_TRUE(conditions_.IsTimeToRelight());
}

TEST_F(TimePassageTest, ANewTimerRestartsThePassageOfTime)
{
    conditions_.EnableTimePassage(true, -1);
    timer_.now = 10000;
    EXPECT_EQ("2011-08-22 12:00:10", Clock(conditions_.GetTime()));

    FakeTimer other;
    other.now = 777000;
    // The 10 s gathered on the old timer are dropped and counting starts at the new timer's own
    // reading. If the old starting point were kept, 777000 ms would show as 12:12:57.
    conditions_.SetMillisecondTimer(&other);
    EXPECT_EQ(&other, conditions_.GetMillisecondTimer());
    EXPECT_EQ("2011-08-22 12:00:00", Clock(conditions_.GetTime()));
    other.now += 2000;
    EXPECT_EQ("2011-08-22 12:00:02", Clock(conditions_.GetTime()));

    // Null brings back a timer that is neither of the two fakes. It also takes away the pointer to
    // the local timer, which is destroyed before the fixture's conditions are.
    conditions_.SetMillisecondTimer(nullptr);
    EXPECT_NE(&other, conditions_.GetMillisecondTimer());
    EXPECT_NE(&timer_, conditions_.GetMillisecondTimer());
}

TEST_F(ConditionsTest, TheLibraryTimerRunsInRealTime)
{
    AtmosphericConditions conditions;
    Welkara::MillisecondTimer* timer = conditions.GetMillisecondTimer();
    const unsigned before = timer->GetMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const unsigned after = timer->GetMilliseconds();
    // The sleep lasts at least 30 ms but may last much longer on a busy machine, so the upper
    // bound is loose. The unsigned difference holds even if the counter wraps in between.
    EXPECT_GE(after - before, 30u);
    EXPECT_LT(after - before, 60000u);
}

WindVolume Band(double low, double high, double speed, double direction)
{
    WindVolume v;
    v.SetMinAltitude(low);
    v.SetMaxAltitude(high);
    v.SetWindSpeed(speed);
    v.SetDirection(direction);
    return v;
}

TEST_F(ConditionsTest, WindVolumeDefaults)
{
    const WindVolume v;
    EXPECT_EQ(0.0, v.GetMinAltitude());
    EXPECT_EQ(100000.0, v.GetMaxAltitude());
    EXPECT_EQ(0.0, v.GetWindSpeed());
    EXPECT_EQ(0.0, v.GetDirection());
}

TEST_F(ConditionsTest, WindVolumeSettersRefuseWhatWouldCarryCloudsToNaN)
{
    // A NaN wind made every cloud position NaN.
    const double nan = std::nan(""), inf = HUGE_VAL;
    WindVolume v = Band(0.0, 1000.0, 5.0, 10.0);
    for (double speed : {nan, inf, -inf, WindVolume::kMaxWindSpeed * 2.0, -WindVolume::kMaxWindSpeed * 2.0})
        EXPECT_FALSE(v.SetWindSpeed(speed)) << speed;
    for (double direction : {nan, inf, -inf}) EXPECT_FALSE(v.SetDirection(direction)) << direction;
    EXPECT_FALSE(v.SetMinAltitude(nan));
    EXPECT_FALSE(v.SetMaxAltitude(nan));
    EXPECT_EQ(v.GetWindSpeed(), 5.0);
    EXPECT_EQ(v.GetDirection(), 10.0);
    EXPECT_EQ(v.GetMinAltitude(), 0.0);
    EXPECT_EQ(v.GetMaxAltitude(), 1000.0);

    // Calm, the fastest wind either way, any turn and open band ends are taken.
    EXPECT_TRUE(v.SetWindSpeed(-60.0));
    EXPECT_TRUE(v.SetWindSpeed(0.0));
    EXPECT_TRUE(v.SetWindSpeed(WindVolume::kMaxWindSpeed));
    EXPECT_TRUE(v.SetDirection(-450.0));
    // An infinite end still compares properly with any altitude, so it leaves the band open. A NaN
    // end would make every comparison false, which is why it was refused above.
    EXPECT_TRUE(v.SetMinAltitude(-inf));
    EXPECT_TRUE(v.SetMaxAltitude(inf));
    EXPECT_TRUE(v.Contains(1e7));
}

TEST_F(ConditionsTest, WindByAltitudeBand)
{
    AtmosphericConditions conditions;
    conditions.AddWindVolume(Band(0.0, 1000.0, 5.0, 10.0));
    conditions.AddWindVolume(Band(1000.0, 5000.0, 20.0, 270.0));
    // Overlaps both; the earlier volumes are found first.
    conditions.AddWindVolume(Band(-100000.0, 100000.0, 1.0, 45.0));

    // A band includes its lower end but not its upper one: 1000 belongs to the second band, 5000
    // falls through to the third, and 100000 is in none and reports calm. At 0 both the first and
    // the third band match, and the first added wins with 5.
    const struct {
        double altitude, speed, direction;
    } cases[] = {{0.0, 5.0, 10.0},   {999.9, 5.0, 10.0},   {1000.0, 20.0, 270.0}, {4999.0, 20.0, 270.0},
                 {5000.0, 1.0, 45.0}, {-50.0, 1.0, 45.0}, {100000.0, 0.0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.altitude);
        // Starting from -1 shows that both outputs are written even when no volume is found.
        double speed = -1.0, direction = -1.0;
        const WindVolume* found = conditions.GetWindAtAltitude(speed, direction, c.altitude);
        EXPECT_EQ(c.speed, speed);
        EXPECT_EQ(c.direction, direction);
        // No band here is calm, so a speed of 0 can only mean that nothing was found.
        EXPECT_EQ(c.speed == 0.0, found == nullptr);
        if (found) {
            EXPECT_EQ(c.speed, found->GetWindSpeed());
        }

        double speedOut = -1.0, directionOut = -1.0;
        // The pointer form must find the same volume and write the same values as the reference
        // form.
        EXPECT_EQ(found, conditions.GetWindAtAltitude(&speedOut, &directionOut, c.altitude));
        EXPECT_EQ(speed, speedOut);
        EXPECT_EQ(direction, directionOut);
    }

    conditions.RemoveAllWindVolumes();
    double speed = -1.0, direction = -1.0;
    EXPECT_EQ(nullptr, conditions.GetWindAtAltitude(speed, direction, 500.0));
    EXPECT_EQ(0.0, speed);
    EXPECT_EQ(0.0, direction);
}

TEST_F(ConditionsTest, WindVolumesAreCopies)
{
    AtmosphericConditions conditions;
    WindVolume v = Band(0.0, 1000.0, 5.0, 10.0);
    conditions.AddWindVolume(v);
    // Changed after the volume was added, so the 5 found below comes from the conditions' own
    // copy.
    v.SetWindSpeed(99.0);
    double speed = 0.0, direction = 0.0;
    conditions.GetWindAtAltitude(speed, direction, 10.0);
    EXPECT_EQ(5.0, speed);
}

} // namespace
