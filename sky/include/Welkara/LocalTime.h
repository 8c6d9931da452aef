#pragma once
// A local date and time in the simulated place: its own time zone (hours
// added to universal time) and daylight-saving flag, independent of the
// host's. Month 1 to 12.
#include <Welkara/MemObject.h>

namespace Welkara {

class LocalTime : public MemObject {
public:
    // 2011-08-22 12:00:00 at zone -8 with daylight saving, each field
    // overridable by "default-year", "default-month", "default-day",
    // "default-hour", "default-minute", "default-second", "default-timezone"
    // and "default-dst".
    LocalTime();
    virtual ~LocalTime();

    void SetYear(int year) { year_ = year; }
    int GetYear() const { return year_; }
    void SetMonth(int month) { month_ = month; }
    int GetMonth() const { return month_; }
    void SetDay(int day) { day_ = day; }
    int GetDay() const { return day_; }
    void SetHour(int hour) { hour_ = hour; }
    int GetHour() const { return hour_; }
    void SetMinute(int minute) { minute_ = minute; }
    int GetMinute() const { return minute_; }
    void SetSeconds(double seconds) { seconds_ = seconds; }
    double GetSeconds() const { return seconds_; }
    void SetTimeZone(double hours) { timeZone_ = hours; }
    double GetTimeZone() const { return timeZone_; }
    void SetDaylightSavingsTime(bool on) { dst_ = on; }
    bool GetDaylightSavingsTime() const { return dst_; }

    // Moves the clock by whole seconds on the proleptic Gregorian calendar,
    // normalising out-of-range fields on the way. The seconds field is taken
    // as whole seconds. The zone and daylight-saving flag stay as they are:
    // the simulated place keeps its own rules, whatever the host's are. A
    // result whose year does not fit an int leaves the time unchanged.
    void AddSeconds(int seconds);

    // Days since 1990-01-00 (Julian date 2447891.5) of this instant in
    // universal time; dynamical adds 65 seconds for terrestrial time.
    double GetEpoch1990Days(bool dynamical) const;
    // Julian centuries since J2000.0 (Julian date 2451545.0).
    double GetEpoch2000Centuries(bool dynamical) const;

private:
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
