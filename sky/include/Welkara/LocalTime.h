#pragma once
// A local date and time in the simulated place: its own time zone (hours
// added to universal time) and daylight-saving flag, independent of the
// host's. Every field stays within its range: month 1 to 12, day 1 to 31,
// hour 0 to 23, minute 0 to 59, seconds from 0 to below 61 (a leap second),
// time zone within a day either way. A setter given a value outside its
// range (or NaN) returns false and keeps the field; days past the end of a
// shorter month are taken as days of the next.
#include <Welkara/MemObject.h>

namespace Welkara {

class LocalTime : public MemObject {
public:
    // 2011-08-22 12:00:00 at zone -8 with daylight saving, each field
    // overridable by "default-year", "default-month", "default-day",
    // "default-hour", "default-minute", "default-second", "default-timezone"
    // and "default-dst" (a value out of range keeps the built-in one).
    LocalTime();
    virtual ~LocalTime();

    void SetYear(int year) { year_ = year; }
    int GetYear() const { return year_; }
    bool SetMonth(int month) { return Store(month_, month, month >= 1 && month <= 12); }
    int GetMonth() const { return month_; }
    bool SetDay(int day) { return Store(day_, day, day >= 1 && day <= 31); }
    int GetDay() const { return day_; }
    bool SetHour(int hour) { return Store(hour_, hour, hour >= 0 && hour <= 23); }
    int GetHour() const { return hour_; }
    bool SetMinute(int minute) { return Store(minute_, minute, minute >= 0 && minute <= 59); }
    int GetMinute() const { return minute_; }
    bool SetSeconds(double seconds) { return Store(seconds_, seconds, seconds >= 0.0 && seconds < 61.0); }
    double GetSeconds() const { return seconds_; }
    bool SetTimeZone(double hours) { return Store(timeZone_, hours, hours >= -24.0 && hours <= 24.0); }
    double GetTimeZone() const { return timeZone_; }
    void SetDaylightSavingsTime(bool on) { dst_ = on; }
    bool GetDaylightSavingsTime() const { return dst_; }

    // Moves the clock by whole seconds on the proleptic Gregorian calendar,
    // carrying a day past the end of its month into the next on the way.
    // The seconds field is taken as whole seconds. The zone and
    // daylight-saving flag stay as they are: the simulated place keeps its
    // own rules, whatever the host's are. A result whose year does not fit
    // an int leaves the time unchanged.
    void AddSeconds(int seconds);

    // Days since 1990-01-00 (Julian date 2447891.5) of this instant in
    // universal time; dynamical adds 65 seconds for terrestrial time.
    double GetEpoch1990Days(bool dynamical) const;
    // Julian centuries since J2000.0 (Julian date 2451545.0).
    double GetEpoch2000Centuries(bool dynamical) const;

private:
    template <typename T>
    static bool Store(T& field, T value, bool inRange)
    {
        if (inRange) field = value;
        return inRange;
    }
    double GetJulianDate() const;

    int year_ = 2011;
    int month_ = 8;
    int day_ = 22;
    int hour_ = 12;
    int minute_ = 0;
    double timeZone_ = -8.0;
    double seconds_ = 0.0;
    bool dst_ = true;
};

} // namespace Welkara
