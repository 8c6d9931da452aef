/*
 * Checks a calendar time with zone and daylight-saving flag: its configurable defaults, its
 * range-checked setters, its conversion to days and centuries from fixed epochs, and its stepping
 * by seconds. Most cases build a time with MakeTime, act on it and compare the wall clock through
 * Text; zone and flag are compared separately. Configuration is shared by the whole process, so
 * one fixture clears it around each test. The second fixture changes the TZ variable of the
 * process and restores it, to show that stepping gives the same result in whatever zone the host
 * runs.
 */
#include <Welkara/Extension/Configuration.h>
#include <Welkara/LocalTime.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

using Welkara::Configuration;
using Welkara::LocalTime;

namespace {

// Starts from a default-constructed time and overwrites the eight fields, so the configured
// defaults don't show through. The setters' results are ignored: a value out of range would
// silently leave the default in place. SetDay checks only 1 to 31, whatever the month, which lets
// the table below hold a February 31. That table is built during static initialisation, so this
// also runs before any fixture has cleared the configuration.
LocalTime MakeTime(int year, int month, int day, int hour, int minute, double seconds, double zone = 0.0,
                   bool dst = false)
{
    LocalTime t;
    t.SetYear(year);
    t.SetMonth(month);
    t.SetDay(day);
    t.SetHour(hour);
    t.SetMinute(minute);
    t.SetSeconds(seconds);
    t.SetTimeZone(zone);
    t.SetDaylightSavingsTime(dst);
    return t;
}

// Seconds are padded to six characters with three decimals, so 5 prints as 05.000 and the strings
// compare field by field. Zone and daylight saving are left out, and tests that care about them
// must check them as well.
std::string Text(const LocalTime& t)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%06.3f", t.GetYear(), t.GetMonth(), t.GetDay(),
                  t.GetHour(), t.GetMinute(), t.GetSeconds());
    return buffer;
}

// Clearing afterwards matters as much as before: the host-zone fixture doesn't clear the
// configuration itself and would otherwise run with the settings of an earlier test.
class LocalTimeTest : public ::testing::Test {
protected:
    LocalTimeTest() { Configuration::Clear(); }
    ~LocalTimeTest() override { Configuration::Clear(); }
};

TEST_F(LocalTimeTest, DefaultsArePacificDaylightNoonOfAugust22nd2011)
{
    const LocalTime t;
    EXPECT_EQ("2011-08-22 12:00:00.000", Text(t));
    EXPECT_EQ(-8.0, t.GetTimeZone());
    // Noon at zone -8 with daylight saving is 12 + 8 - 1 = 19:00 universal time, or 0.7917 of a
    // day past midnight. The flag takes an hour off when converting.
    EXPECT_TRUE(t.GetDaylightSavingsTime());
    // 19:00 universal time.
    EXPECT_DOUBLE_EQ(2455796.2916666665 - 2447891.5, t.GetEpoch1990Days(false));
    EXPECT_NEAR(7904.7916666665, t.GetEpoch1990Days(false), 1e-9);
}

TEST_F(LocalTimeTest, ConfigurationOverridesEachDefault)
{
    Configuration::Set("default-year", "1999");
    Configuration::Set("default-month", "12");
    Configuration::Set("default-day", "31");
    Configuration::Set("default-hour", "23");
    Configuration::Set("default-minute", "59");
    Configuration::Set("default-second", "58.5");
    Configuration::Set("default-timezone", "5.5");
    Configuration::Set("default-dst", "no");
    const LocalTime t;
    EXPECT_EQ("1999-12-31 23:59:58.500", Text(t));
    EXPECT_EQ(5.5, t.GetTimeZone());
    EXPECT_FALSE(t.GetDaylightSavingsTime());
}

TEST_F(LocalTimeTest, PartialConfigurationKeepsTheOtherDefaults)
{
    Configuration::Set("default-hour", "6");
    const LocalTime t;
    EXPECT_EQ("2011-08-22 06:00:00.000", Text(t));
    EXPECT_EQ(-8.0, t.GetTimeZone());
    EXPECT_TRUE(t.GetDaylightSavingsTime());
}

// The Julian date is the expected instant in universal time, after zone and daylight saving have
// been taken out of the local time.
struct EpochCase {
    const char* name;
    LocalTime time;
    double julianDate;
};

TEST_F(LocalTimeTest, JulianDatesAtKnownEpochs)
{
    // The first four rows name the same instant: 4:00 at zone -8, 13:00 with daylight saving and
    // 17:30 at zone +5.5 all come to 12:00 universal time. Sputnik's 19:26:24 is 0.81 of a day.
    // The year 1600 lies before both epochs, so its counts are negative.
    const EpochCase cases[] = {
        {"J2000", MakeTime(2000, 1, 1, 12, 0, 0.0), 2451545.0},
        {"J2000 from zone -8", MakeTime(2000, 1, 1, 4, 0, 0.0, -8.0), 2451545.0},
        {"J2000 with daylight saving", MakeTime(2000, 1, 1, 13, 0, 0.0, 0.0, true), 2451545.0},
        {"J2000 from zone +5.5 across the date line of the day", MakeTime(2000, 1, 1, 17, 30, 0.0, 5.5), 2451545.0},
        {"1990 January 0.0 + 1 day", MakeTime(1990, 1, 1, 0, 0, 0.0), 2447892.5},
        {"Sputnik, 1957 October 4.81", MakeTime(1957, 10, 4, 19, 26, 24.0), 2436116.31},
        {"1987 January 27.0 (January branch)", MakeTime(1987, 1, 27, 0, 0, 0.0), 2446822.5},
        {"1988 June 19.5", MakeTime(1988, 6, 19, 12, 0, 0.0), 2447332.0},
        {"2012 February 29.0 (leap day)", MakeTime(2012, 2, 29, 0, 0, 0.0), 2455986.5},
        {"1600 January 1.0", MakeTime(1600, 1, 1, 0, 0, 0.0), 2305447.5},
    };
    for (const EpochCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Day zero is Julian date 2447891.5, the midnight that starts 1989 December 31, so 1990
        // January 1 counts as 1. The tolerance of 1e-8 days is just under a millisecond.
        EXPECT_NEAR(c.julianDate - 2447891.5, c.time.GetEpoch1990Days(false), 1e-8);
        // A Julian century is 36525 days, so 1e-12 centuries is about 3 milliseconds.
        EXPECT_NEAR((c.julianDate - 2451545.0) / 36525.0, c.time.GetEpoch2000Centuries(false), 1e-12);
    }
}

TEST_F(LocalTimeTest, DynamicalTimeAddsSixtyFiveSeconds)
{
    const LocalTime j2000 = MakeTime(2000, 1, 1, 12, 0, 0.0);
    EXPECT_EQ(0.0, j2000.GetEpoch2000Centuries(false));
    // Passing true adds a fixed 65 seconds, converted here to days and then to centuries. The 1990
    // count gets the same offset, so the two epochs stay consistent.
    EXPECT_DOUBLE_EQ(65.0 / 86400.0 / 36525.0, j2000.GetEpoch2000Centuries(true));
    EXPECT_DOUBLE_EQ(3653.5, j2000.GetEpoch1990Days(false));
    EXPECT_DOUBLE_EQ(3653.5 + 65.0 / 86400.0, j2000.GetEpoch1990Days(true));
}

// The start's zone and flag must not influence the expected text: AddSeconds moves the wall clock
// by exactly this many seconds, with every day 86400 long.
struct AddCase {
    const char* name;
    LocalTime start;
    int seconds;
    const char* expected;
};

// Calendar steps that a correct implementation must take whatever the host's
// time zone is.
const AddCase kAddCases[] = {
    {"within the day", MakeTime(2011, 8, 22, 12, 0, 0.0), 3600, "2011-08-22 13:00:00.000"},
    {"into the next month", MakeTime(2011, 1, 31, 23, 59, 30.0), 45, "2011-02-01 00:00:15.000"},
    {"into the next year", MakeTime(2011, 12, 31, 23, 59, 59.0), 1, "2012-01-01 00:00:00.000"},
    {"onto a leap day", MakeTime(2012, 2, 28, 23, 0, 0.0), 3600, "2012-02-29 00:00:00.000"},
    {"over a leap day", MakeTime(2012, 2, 29, 12, 0, 0.0), 86400, "2012-03-01 12:00:00.000"},
    {"no leap day in 2011", MakeTime(2011, 2, 28, 12, 0, 0.0), 86400, "2011-03-01 12:00:00.000"},
    {"leap day of a 400th year", MakeTime(2000, 2, 28, 0, 0, 0.0), 86400, "2000-02-29 00:00:00.000"},
    {"no leap day in 1900", MakeTime(1900, 2, 28, 0, 0, 0.0), 86400, "1900-03-01 00:00:00.000"},
    {"backwards onto a leap day", MakeTime(2012, 3, 1, 0, 0, 0.0), -1, "2012-02-29 23:59:59.000"},
    {"a leap year backwards", MakeTime(2013, 1, 1, 0, 0, 0.0), -366 * 86400, "2012-01-01 00:00:00.000"},
    {"a whole leap year forwards", MakeTime(2012, 1, 1, 6, 0, 0.0), 366 * 86400, "2013-01-01 06:00:00.000"},
    {"fraction of a second dropped", MakeTime(2011, 8, 22, 12, 0, 30.75), 0, "2011-08-22 12:00:30.000"},
    {"a day past the month's end carried", MakeTime(2011, 2, 31, 0, 0, 0.0), 0, "2011-03-03 00:00:00.000"},
    // Hours that the host's daylight-saving rules skip or repeat.
    {"Los Angeles spring forward", MakeTime(2011, 3, 13, 1, 30, 0.0, -8.0), 3600, "2011-03-13 02:30:00.000"},
    {"Los Angeles day over spring forward", MakeTime(2011, 3, 12, 12, 0, 0.0, -8.0), 86400,
     "2011-03-13 12:00:00.000"},
    {"Los Angeles fall back", MakeTime(2011, 11, 6, 1, 30, 0.0, -8.0, true), 3600, "2011-11-06 02:30:00.000"},
    {"Berlin spring forward", MakeTime(2011, 3, 27, 1, 30, 0.0, 1.0), 3600, "2011-03-27 02:30:00.000"},
    {"Berlin fall back", MakeTime(2011, 10, 30, 2, 30, 0.0, 1.0, true), 1800, "2011-10-30 03:00:00.000"},
    {"Berlin week over fall back", MakeTime(2011, 10, 27, 0, 0, 0.0, 1.0, true), 7 * 86400,
     "2011-11-03 00:00:00.000"},
};

// Each case runs with the host in several time zones; the results agree.
class LocalTimeHostZoneTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The value is copied into a string before setenv, since setenv may invalidate the pointer
        // that getenv returned.
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (hadZone_) oldZone_ = old;
        setenv("TZ", GetParam(), 1);
        // Changing TZ alone isn't enough: tzset makes the C library read the variable again.
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ and an empty one mean different things to the C library, so a variable that
        // wasn't there is removed rather than set to an empty string.
        if (hadZone_) setenv("TZ", oldZone_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

    bool hadZone_ = false;
    std::string oldZone_;
};

TEST_P(LocalTimeHostZoneTest, AddSecondsFollowsTheCalendarNotTheHostZone)
{
    for (const AddCase& c : kAddCases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, because the table is shared by the runs for all host zones and must
        // keep its start times.
        LocalTime t = c.start;
        t.AddSeconds(c.seconds);
        // With the host in Los Angeles, 01:30 on 2011-03-13 plus an hour must give 02:30, an hour
        // that the host's own clock skips. Going through the host's local time would give 03:30.
        EXPECT_EQ(c.expected, Text(t));
        EXPECT_EQ(c.start.GetTimeZone(), t.GetTimeZone());
        EXPECT_EQ(c.start.GetDaylightSavingsTime(), t.GetDaylightSavingsTime());
    }
}

TEST_P(LocalTimeHostZoneTest, ADayOfSecondStepsEndsADayLater)
{
    // The 48 half-hour steps make 86400 seconds and pass 02:00 on March 13, when Los Angeles
    // clocks jump. An error in a single step would carry through to the end.
    LocalTime t = MakeTime(2011, 3, 12, 18, 0, 0.0, -8.0);
    for (int i = 0; i < 48; ++i) t.AddSeconds(1800);
    EXPECT_EQ("2011-03-13 18:00:00.000", Text(t));
}

// Lord Howe shifts its clocks by only half an hour and Kathmandu lies at +5:45, so corrections
// that assume whole hours fail there. Los Angeles and Berlin match the changeover dates in the
// table, and UTC has no changes.
INSTANTIATE_TEST_SUITE_P(HostZones, LocalTimeHostZoneTest,
                         ::testing::Values("UTC", "America/Los_Angeles", "Europe/Berlin", "Australia/Lord_Howe",
                                           "Asia/Kathmandu"));

TEST_F(LocalTimeTest, UnrepresentableResultsLeaveTheTimeUnchanged)
{
    // One more second would need the year INT_MAX + 1. AddSeconds must notice this before it
    // writes anything, since the hour and seconds have to survive along with the year.
    LocalTime last = MakeTime(INT_MAX, 12, 31, 23, 59, 59.0);
    last.AddSeconds(1);
    EXPECT_EQ(INT_MAX, last.GetYear());
    EXPECT_EQ(23, last.GetHour());
    EXPECT_EQ(59.0, last.GetSeconds());

    // The same limit at the other end: a second before January 1 of INT_MIN falls in a year that
    // an int can't hold.
    LocalTime first = MakeTime(INT_MIN, 1, 1, 0, 0, 0.0);
    first.AddSeconds(-1);
    EXPECT_EQ(INT_MIN, first.GetYear());
    EXPECT_EQ(1, first.GetMonth());
}

TEST_F(LocalTimeTest, SettersRefuseValuesOutsideTheirRangesAndKeepTheField)
{
    LocalTime t = MakeTime(2011, 8, 22, 12, 30, 15.0, -8.0);
    // The setters run while this table is initialised, in order and all on the same t. The text
    // compared after the loop therefore shows that no refused call changed a field. NaN needs its
    // own rows because every ordered comparison with it is false, so a test such as x < low || x >
    // high would let it through.
    const struct {
        const char* name;
        bool stored;
    } cases[] = {
        {"month 0", t.SetMonth(0)},           {"month 13", t.SetMonth(13)},
        {"day 0", t.SetDay(0)},               {"day 32", t.SetDay(32)},
        {"hour -1", t.SetHour(-1)},           {"hour 24", t.SetHour(24)},
        {"hour 25", t.SetHour(25)},           {"minute 60", t.SetMinute(60)},
        {"seconds -1", t.SetSeconds(-1.0)},   {"seconds 61", t.SetSeconds(61.0)},
        {"seconds NaN", t.SetSeconds(std::nan(""))},
        {"zone NaN", t.SetTimeZone(std::nan(""))},
        {"zone 25", t.SetTimeZone(25.0)},     {"zone -infinity", t.SetTimeZone(-HUGE_VAL)},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.stored) << c.name;
    EXPECT_EQ("2011-08-22 12:30:15.000", Text(t));
    EXPECT_EQ(-8.0, t.GetTimeZone());

    // The ends of each range are kept, a leap second included.
    EXPECT_TRUE(t.SetMonth(12) && t.SetDay(31) && t.SetHour(23) && t.SetMinute(59) && t.SetSeconds(60.5) &&
                t.SetTimeZone(14.0));
    EXPECT_EQ("2011-12-31 23:59:60.500", Text(t));
    EXPECT_TRUE(t.SetMonth(1) && t.SetDay(1) && t.SetHour(0) && t.SetMinute(0) && t.SetSeconds(0.0) &&
                t.SetTimeZone(-12.0));
    EXPECT_EQ("2011-01-01 00:00:00.000", Text(t));
}

TEST_F(LocalTimeTest, ConfiguredFieldsOutOfRangeKeepTheDefaults)
{
    Configuration::Set("default-month", "13");
    Configuration::Set("default-hour", "25");
    Configuration::Set("default-second", "-5");
    Configuration::Set("default-timezone", "-30");
    // The one valid setting among four bad ones must still be applied: each field is judged by
    // itself, and a bad one falls back to its own default. The result is August 9 at noon in zone
    // -8.
    Configuration::Set("default-day", "9");
    const LocalTime t;
    EXPECT_EQ("2011-08-09 12:00:00.000", Text(t));
    EXPECT_EQ(-8.0, t.GetTimeZone());
}

} // namespace
