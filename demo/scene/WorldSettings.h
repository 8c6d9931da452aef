#pragma once
// The simulated world's wind, time, location and sea state: the one place
// the scene hands them to the sky and the sea, each in its own terms
// (WindConversion), and reads them back. The wind is held here, once; the
// time and the location are the sky's. Either library may be missing: the
// setters then reach the other alone, and without the sky the time and
// location getters leave their arguments as they are.
#include "MyMillisecondTimer.h"
#include "base/DemoClock.h"

#include <functional>

namespace Welkara {
class LocalTime;
} // namespace Welkara

struct SceneParts;

class WorldSettings {
public:
    // The sky's time runs on the scene's clock, now.
    WorldSettings(const SceneParts& parts, MillisecondClock now) : m_parts(parts), m_skyClock(std::move(now)) {}

    // Heading in degrees (where the wind comes from), speed in metres per
    // second: one wind over the whole sky and one over the whole sea, whose
    // swells go.
    void SetWind(double heading, double speed);
    // The world's wind: the last one set, or the one the last sea state
    // raised; calm before either.
    void GetWind(double& heading, double& speed) const;
    // The sea of the Douglas scale's state (its wind and swells); the wind it
    // raised becomes the world's, and the sky's clouds follow it. False,
    // changing nothing, without the ocean environment.
    bool SetSeaState(int state);

    // Time zone in whole hours east of universal time; each value out of its
    // range keeps the sky's default for it.
    void SetTime(int year, int month, int day, int hour, int minute, int seconds, int timeZone,
        bool daylightSaving);
    void GetTime(int& year, int& month, int& day, int& hour, int& minute, int& seconds, int& timeZone,
        bool& daylightSaving) const;
    // The sky's time as it is now, with what the edit changes.
    void EditTime(const std::function<void(Welkara::LocalTime&)>& edit);
    // Hands the sky its clock, which follows the scene's from now on: the
    // sky's clouds, fades, growth and time read nothing else.
    void StartSkyClock();
    // The sky's clock 500 times faster than the scene's, or at its pace. Set
    // it before a time meant for it: the time runs on at the clock's pace
    // from the moment it is set.
    void SetSkyClockFast(bool fast);
    // Whether the sky's time runs on with its clock.
    void EnableTimePassage(bool on);
    // The sky's decks drift with the wind up to now, as the next frame would
    // move them. Called before the wind changes or a deck shows or hides
    // between frames, the drift up to then goes with what was there.
    void CatchUpCloudDrift();

    // Degrees, north and east positive; out of range keeps the sky's default.
    void SetLocation(double latitude, double longitude);
    void GetLocation(double& latitude, double& longitude) const;

private:
    // The world's wind to the sky, as its one band of wind.
    void GiveSkyTheWind();

    const SceneParts& m_parts;
    MyMillisecondTimer m_skyClock;
    double m_windHeading = 0.0;
    double m_windSpeed = 0.0;
};
