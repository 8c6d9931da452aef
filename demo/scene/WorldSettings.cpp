/*
 * Passes the scene's wind, time and place on to the sky's conditions and the sea's environment.
 * The wind lives in two fields here: SetWind fills them from its arguments, SetSeaState from what
 * the sea reports, and both then hand it on through GiveSkyTheWind. Time and location are not kept
 * here, so their getters ask the sky's conditions on each call. The sky's timer is a member too,
 * handed over by StartSkyClock and paced by SetSkyClockFast.
 */
#include "WorldSettings.h"

#include "SceneParts.h"
#include "WindConversion.h"

#include <Marova/Environment.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Location.h>

void WorldSettings::SetWind(double heading, double speed)
{
    m_windHeading = heading;
    m_windSpeed = speed;
    GiveSkyTheWind();
    if (Marova::Environment* sea = m_parts.oceanEnvironment) {
        // Emptied first, so that the new fetch replaces the earlier winds instead of adding to
        // them.
        sea->ClearWindFetches();
        sea->ClearSwells();
        sea->AddWindFetch(SeaWind(heading, speed), false);
    }
}

void WorldSettings::GetWind(double& heading, double& speed) const
{
    heading = m_windHeading;
    speed = m_windSpeed;
}

bool WorldSettings::SetSeaState(int state)
{
    Marova::Environment* sea = m_parts.oceanEnvironment;
    if (!sea)
        return false;
    sea->SetDouglasSeaScale(state, 0.0f, static_cast<unsigned>(state), 0.0f, false);
    // The scale decides the wind; the sea has it already, with its swells.
    double direction = 0.0, fetch = 0.0;
    sea->GetWind(Marova::Vector3(0.0, 0.0, 0.0), m_windSpeed, direction, fetch);
    m_windHeading = HeadingFromSea(direction);
    // Only the sky is told: going through SetWind would clear the swells the scale has just
    // raised.
    GiveSkyTheWind();
    return true;
}

void WorldSettings::GiveSkyTheWind()
{
    if (!m_parts.atmosphere)
        return;
    Welkara::AtmosphericConditions* conditions = m_parts.atmosphere->GetConditions();
    conditions->RemoveAllWindVolumes();
    conditions->AddWindVolume(SkyWind(m_windHeading, m_windSpeed));
}

void WorldSettings::SetTime(int year, int month, int day, int hour, int minute, int seconds, int timeZone,
    bool daylightSaving)
{
    // Built afresh, not from the sky's current time: an hour of 24 fails its test and leaves the
    // hour of a new LocalTime, not the one the sky is at.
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
    if (m_parts.atmosphere)
        m_parts.atmosphere->GetConditions()->SetTime(time);
}

void WorldSettings::GetTime(int& year, int& month, int& day, int& hour, int& minute, int& seconds, int& timeZone,
    bool& daylightSaving) const
{
    if (!m_parts.atmosphere)
        return;
    const Welkara::LocalTime& time = m_parts.atmosphere->GetConditions()->GetTime();
    year = time.GetYear();
    month = time.GetMonth();
    day = time.GetDay();
    hour = time.GetHour();
    minute = time.GetMinute();
    // The casts cut a fraction toward zero: 59.9 seconds would read as 59.
    seconds = static_cast<int>(time.GetSeconds());
    timeZone = static_cast<int>(time.GetTimeZone());
    daylightSaving = time.GetDaylightSavingsTime();
}

void WorldSettings::EditTime(const std::function<void(Welkara::LocalTime&)>& edit)
{
    if (!m_parts.atmosphere)
        return;
    Welkara::AtmosphericConditions* conditions = m_parts.atmosphere->GetConditions();
    // The edit works on a copy that is set back whole, so fields it leaves alone keep the sky's
    // current values.
    Welkara::LocalTime time = conditions->GetTime();
    edit(time);
    conditions->SetTime(time);
}

void WorldSettings::StartSkyClock()
{
    m_skyClock.Restart();
    // The sky gets the address of a member, so this object must stay alive and in place while the
    // sky uses the timer.
    if (m_parts.atmosphere)
        m_parts.atmosphere->GetConditions()->SetMillisecondTimer(&m_skyClock);
}

void WorldSettings::SetSkyClockFast(bool fast)
{
    m_skyClock.SetFast(fast);
}

void WorldSettings::EnableTimePassage(bool on)
{
    if (m_parts.atmosphere)
        m_parts.atmosphere->GetConditions()->EnableTimePassage(on, 60000);
}

void WorldSettings::CatchUpCloudDrift()
{
    if (m_parts.atmosphere)
        m_parts.atmosphere->CatchUpWindDrift();
}

void WorldSettings::SetLocation(double latitude, double longitude)
{
    // Each value is tested alone: a latitude of 91 with a longitude of 10 keeps the default
    // latitude but still sets the longitude.
    Welkara::Location location;
    if (latitude >= -90.0 && latitude <= 90.0)
        location.latitude = latitude;
    if (longitude >= -180.0 && longitude <= 180.0)
        location.longitude = longitude;
    location.altitude = 0.0;
    if (m_parts.atmosphere)
        m_parts.atmosphere->GetConditions()->SetLocation(location);
}

void WorldSettings::GetLocation(double& latitude, double& longitude) const
{
    if (!m_parts.atmosphere)
        return;
    const Welkara::Location& location = m_parts.atmosphere->GetConditions()->GetLocation();
    latitude = location.latitude;
    longitude = location.longitude;
}
