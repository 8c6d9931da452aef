// The scene's settings as the frame's commands, the dialogs and the keys
// change them: mode, pause, wind, time, location, the interactive decks'
// settings and the overlay buttons' mouse.
#include "Environment.h"

#include "base/SceneFlags.h"

#include <Marova/Environment.h>
#include <Marova/WindFetch.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Location.h>
#include <Welkara/WindVolume.h>

#include <cmath>

namespace {

constexpr double kDegreesToRadians = 0.0174532925;
constexpr double kQuarterTurn = 1.570796325;
// The band every wind of the scene fills.
constexpr double kWindBandTop = 100000.0;
constexpr double kFetchLength = 100000.0;
// The tour's pause keeps a light breeze.
constexpr double kPausedWindSpeed = 5.0;

} // namespace

void Environment::SetInteractiveMode(bool on)
{
    if (on == m_interactive)
        return;
    m_interactive = on;
    m_buttons.interactive = on;
    if (on)
        EnterInteractiveMode();
    else
        BuildTourScene();
}

void Environment::SetPaused(bool paused)
{
    // Pausing twice would save the pause's own breeze as the wind to return
    // to; a second click can come before the first one's command has hidden
    // the button.
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (m_pauseButton)
        m_pauseButton->visible = !paused;
    if (m_resumeButton)
        m_resumeButton->visible = paused;
    double heading = 0.0, speed = 0.0;
    GetWind(heading, speed);
    if (paused) {
        m_pausedWindSpeed = speed;
        SetWind(heading, kPausedWindSpeed);
    } else {
        SetWind(heading, m_pausedWindSpeed);
    }
}

void Environment::SetWind(double heading, double speed)
{
    if (m_atmosphere) {
        Welkara::AtmosphericConditions* conditions = m_atmosphere->GetConditions();
        conditions->RemoveAllWindVolumes();
        Welkara::WindVolume volume;
        volume.SetMinAltitude(0.0);
        volume.SetMaxAltitude(kWindBandTop);
        volume.SetWindSpeed(speed);
        volume.SetDirection(heading);
        conditions->AddWindVolume(volume);
    }
    if (m_oceanEnvironment) {
        m_oceanEnvironment->ClearWindFetches();
        m_oceanEnvironment->ClearSwells();
        // The tour blows a negative speed now and then, which the ocean
        // refuses: it is the same wind from the opposite heading.
        double oceanHeading = heading;
        if (speed < 0.0) {
            speed = -speed;
            oceanHeading = std::fmod(heading + 180.0, 360.0);
        }
        Marova::WindFetch fetch;
        fetch.SetWind(speed, oceanHeading * kDegreesToRadians - kQuarterTurn);
        fetch.SetFetchLength(kFetchLength);
        m_oceanEnvironment->AddWindFetch(fetch, false);
    }
}

void Environment::GetWind(double& heading, double& speed) const
{
    if (m_atmosphere)
        m_atmosphere->GetConditions()->GetWindAtAltitude(speed, heading, 100.0);
}

void Environment::SetTime(int year, int month, int day, int hour, int minute, int seconds, int timeZone,
    bool daylightSaving)
{
    // Each value out of its range keeps the sky's default for it.
    Welkara::LocalTime time;
    if (year >= 1582)
        time.SetYear(year);
    if (month >= 1 && month <= 12)
        time.SetMonth(month);
    if (day >= 1 && day <= 31)
        time.SetDay(day);
    if (hour >= 0 && hour <= 23)
        time.SetHour(hour);
    if (minute >= 0 && minute <= 59)
        time.SetMinute(minute);
    if (seconds >= 0 && seconds < 60)
        time.SetSeconds(seconds);
    if (timeZone >= -12 && timeZone <= 12)
        time.SetTimeZone(timeZone);
    time.SetDaylightSavingsTime(daylightSaving);
    if (m_atmosphere)
        m_atmosphere->GetConditions()->SetTime(time);
    m_relightRequested = true;
}

void Environment::GetTime(int& year, int& month, int& day, int& hour, int& minute, int& seconds, int& timeZone,
    bool& daylightSaving) const
{
    if (!m_atmosphere)
        return;
    const Welkara::LocalTime& time = m_atmosphere->GetConditions()->GetTime();
    year = time.GetYear();
    month = time.GetMonth();
    day = time.GetDay();
    hour = time.GetHour();
    minute = time.GetMinute();
    seconds = static_cast<int>(time.GetSeconds());
    timeZone = static_cast<int>(time.GetTimeZone());
    daylightSaving = time.GetDaylightSavingsTime();
}

void Environment::SetLocation(double latitude, double longitude)
{
    Welkara::Location location;
    if (latitude >= -90.0 && latitude <= 90.0)
        location.latitude = latitude;
    if (longitude >= -180.0 && longitude <= 180.0)
        location.longitude = longitude;
    location.altitude = 0.0;
    if (m_atmosphere)
        m_atmosphere->GetConditions()->SetLocation(location);
}

void Environment::GetLocation(double& latitude, double& longitude) const
{
    if (!m_atmosphere)
        return;
    const Welkara::Location& location = m_atmosphere->GetConditions()->GetLocation();
    latitude = location.latitude;
    longitude = location.longitude;
}

void Environment::SetCirrusSettings(double altitude, bool enabled)
{
    m_cirrusAltitude = altitude;
    m_cirrusEnabled = enabled;
    RebuildCirrusLayer();
}

void Environment::GetCirrusSettings(double& altitude, bool& enabled) const
{
    altitude = m_cirrusAltitude;
    enabled = m_cirrusEnabled;
}

void Environment::SetCumulusSettings(int type, double baseAltitude, double size, double coverage, bool optionFlag,
    bool enabled, int precipitationType, double precipitationRate)
{
    m_cumulusType = type;
    m_cumulusBaseAltitude = baseAltitude;
    m_cumulusSize = size;
    m_cumulusCoverage = coverage;
    m_cumulusOptionFlag = optionFlag;
    m_cumulusEnabled = enabled;
    m_cumulusPrecipitationType = precipitationType;
    m_cumulusPrecipitationRate = precipitationRate;
    RebuildCumulusLayer();
}

void Environment::GetCumulusSettings(int& type, double& baseAltitude, double& size, double& coverage,
    bool& optionFlag, bool& enabled, int& precipitationType, double& precipitationRate) const
{
    type = m_cumulusType;
    baseAltitude = m_cumulusBaseAltitude;
    size = m_cumulusSize;
    coverage = m_cumulusCoverage;
    optionFlag = m_cumulusOptionFlag;
    enabled = m_cumulusEnabled;
    precipitationType = m_cumulusPrecipitationType;
    precipitationRate = m_cumulusPrecipitationRate;
}

void Environment::SetStratusSettings(double altitude, double thickness, double coverage, bool enabled,
    int precipitationType, double precipitationRate)
{
    m_stratusAltitude = altitude;
    m_stratusThickness = thickness;
    m_stratusCoverage = coverage;
    m_stratusEnabled = enabled;
    m_stratusPrecipitationType = precipitationType;
    m_stratusPrecipitationRate = precipitationRate;
    RebuildStratusLayer();
}

void Environment::GetStratusSettings(double& altitude, double& thickness, double& coverage, bool& enabled,
    int& precipitationType, double& precipitationRate) const
{
    altitude = m_stratusAltitude;
    thickness = m_stratusThickness;
    coverage = m_stratusCoverage;
    enabled = m_stratusEnabled;
    precipitationType = m_stratusPrecipitationType;
    precipitationRate = m_stratusPrecipitationRate;
}

void Environment::OnKeyUp(int virtualKey)
{
    switch (virtualKey) {
    case 'F': m_showFrameRate = !m_showFrameRate; break;
    case 'A': SkipTourStep(); break;
    case 'T': g_drawTerrain = !g_drawTerrain; break;
    default: break;
    }
}

bool Environment::OnMouseDownHit(int x, int y)
{
    return m_buttons.Press(x, y);
}

bool Environment::OnMouseUpHit(int x, int y)
{
    return m_buttons.Release(x, y);
}

void Environment::OnMouseMove(int x, int y)
{
    m_buttons.Hover(x, y);
}
