/*
 * Holds a calendar date and clock time with a time zone and a daylight-saving flag, preset from
 * the configuration. AddSeconds turns them into a count of seconds and back, which carries across
 * days, months and leap years in either direction. GetJulianDate takes out the zone and daylight
 * saving, and the two epoch methods measure from a fixed day on its result.
 */
#include <Welkara/LocalTime.h>

#include <Welkara/Extension/Configuration.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace Welkara {

namespace {

constexpr double DeltaTDays = 0.0007523148148148147; // 65 seconds
constexpr std::int64_t SecondsPerDay = 86400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    // Division in C++ truncates toward zero; this rounds down, so one second before 1970 falls on
    // day -1, not day 0.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar
// (month 1..12, any day: the excess carries into later months).
std::int64_t DaysFromCivil(std::int64_t year, int month, std::int64_t day)
{
    // The year is taken to begin in March, which puts the leap day at its end; January and
    // February belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    // Days before the month, counted from March: April gives (153 * 1 + 2) / 5 = 31.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day)
{
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // Leap days are taken out before dividing by 365. The last day of an era, 146096, gives
    // (146096 - 100 + 4 - 1) / 365 = 399 and so stays in the era's last year.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

LocalTime::LocalTime()
{
    Configuration::GetInt("default-year", year_);
    int field = 0;
    double value = 0.0;
    if (Configuration::GetInt("default-month", field)) SetMonth(field);
    if (Configuration::GetInt("default-day", field)) SetDay(field);
    if (Configuration::GetInt("default-hour", field)) SetHour(field);
    if (Configuration::GetInt("default-minute", field)) SetMinute(field);
    if (Configuration::GetDouble("default-second", value)) SetSeconds(value);
    if (Configuration::GetDouble("default-timezone", value)) SetTimeZone(value);
    Configuration::GetBool("default-dst", dst_);
}

LocalTime::~LocalTime() = default;

void LocalTime::AddSeconds(int seconds)
{
    // Calendar arithmetic on a plain day count: no time zone of the host and
    // none of its daylight-saving rules can shift the simulated clock.
    const std::int64_t total = DaysFromCivil(year_, month_, day_) * SecondsPerDay +
                               static_cast<std::int64_t>(hour_) * 3600 + static_cast<std::int64_t>(minute_) * 60 +
                               static_cast<std::int64_t>(static_cast<int>(seconds_)) + seconds;

    // Rounding down keeps secondOfDay within 0..86399 even for a negative total. 23:59:50 plus 15
    // seconds becomes second 5 of the next day.
    const std::int64_t days = FloorDiv(total, SecondsPerDay);
    const std::int64_t secondOfDay = total - days * SecondsPerDay;
    std::int64_t newYear = 0;
    int newMonth = 0;
    int newDay = 0;
    CivilFromDays(days, newYear, newMonth, newDay);
    // A year that does not fit an int leaves the time unchanged, as no member has been written
    // yet.
    if (newYear < std::numeric_limits<int>::min() || newYear > std::numeric_limits<int>::max()) return;

    year_ = static_cast<int>(newYear);
    month_ = newMonth;
    day_ = newDay;
    hour_ = static_cast<int>(secondOfDay / 3600);
    minute_ = static_cast<int>(secondOfDay % 3600 / 60);
    seconds_ = static_cast<double>(secondOfDay % 60);
}

double LocalTime::GetJulianDate() const
{
    double y = year_;
    double m = month_;
    if (month_ <= 2) {
        // January and February count as months 13 and 14 of the year before.
        y -= 1.0;
        m += 12.0;
    }
    double universalHour = (seconds_ / 60.0 + minute_) / 60.0 + hour_;
    if (dst_) universalHour -= 1.0;
    universalHour -= timeZone_;
    // 2000-01-01 12:00 at zone 0 has y = 1999 and m = 13: 730134 + 428 - 19 + 4 + 1720996.5 + 1 +
    // 0.5 = 2451545.0.
    return std::floor(365.25 * y) + std::floor(30.6001 * (m + 1.0)) - std::floor(y / 100.0) +
           std::floor(y / 400.0) + 1720996.5 + day_ + universalHour / 24.0;
}

double LocalTime::GetEpoch1990Days(bool dynamical) const
{
    // Day 0 is 1989-12-31 at 0h, so 1990-01-01 at 0h gives 1.
    double days = GetJulianDate() - 2447891.5;
    if (dynamical) days += DeltaTDays;
    return days;
}

double LocalTime::GetEpoch2000Centuries(bool dynamical) const
{
    double days = GetJulianDate() - 2451545.0;
    if (dynamical) days += DeltaTDays;
    // A Julian century has 36525 days; the count starts at 2000-01-01 12h.
    return days / 36525.0;
}

} // namespace Welkara
