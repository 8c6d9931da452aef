// The scene's settings as the frame's commands, the dialogs and the keys
// change them: mode, pause, wind, time, location, the interactive decks'
// settings and the overlay buttons' mouse.
#include "Environment.h"

#include "base/SceneFlags.h"

namespace {

// The tour's pause keeps a light breeze.
constexpr double kPausedWindSpeed = 5.0;

} // namespace

// Asking for the mode already on does nothing, which spares a rebuild of the scene. The view and
// the button list each keep their own flag, so both are set before the new mode's scene is built.
void Environment::SetInteractiveMode(bool on)
{
    if (on == m_view.interactive)
        return;
    m_view.interactive = on;
    m_buttons.List().interactive = on;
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
    m_buttons.ShowPaused(paused);
    double heading = 0.0, speed = 0.0;
    // Read before either branch sets a new wind. Pausing at a speed of 12 saves 12 and sets 5;
    // resuming sets 12 again. The heading is read afresh both times, so a turn of the wind made
    // during the pause stays, while a speed set during it is replaced by the saved one.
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
    m_world.SetWind(heading, speed);
}

void Environment::GetWind(double& heading, double& speed) const
{
    m_world.GetWind(heading, speed);
}

void Environment::SetTime(int year, int month, int day, int hour, int minute, int seconds, int timeZone,
    bool daylightSaving)
{
    m_world.SetTime(year, month, day, hour, minute, seconds, timeZone, daylightSaving);
    // Only a request: the flag is left in the view for later, and no relighting is done in this
    // call.
    m_view.relightRequested = true;
}

void Environment::GetTime(int& year, int& month, int& day, int& hour, int& minute, int& seconds, int& timeZone,
    bool& daylightSaving) const
{
    m_world.GetTime(year, month, day, hour, minute, seconds, timeZone, daylightSaving);
}

void Environment::SetLocation(double latitude, double longitude)
{
    m_world.SetLocation(latitude, longitude);
}

void Environment::GetLocation(double& latitude, double& longitude) const
{
    m_world.GetLocation(latitude, longitude);
}

// The rebuild takes no arguments, so the members must hold the new values before it is called. It
// runs on every call, even when nothing changed or the deck is being switched off; the cumulus and
// stratus setters work the same way.
void Environment::SetCirrusSettings(double altitude, bool enabled)
{
    m_cirrusAltitude = altitude;
    m_cirrusEnabled = enabled;
    RebuildCirrusLayer();
}

// Gives back the settings last stored, not the state of a deck: enabled can be true although the
// sky has no cirrus.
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
    // Must stay last, after all eight members are stored; a rebuild placed earlier would run with
    // a mix of old and new settings.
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

// Windows gives letter keys the codes of their capitals, so 'F' matches with or without Shift.
// Acting on release makes a key held down toggle once and not at each repeat.
void Environment::OnKeyUp(int virtualKey)
{
    switch (virtualKey) {
    case 'F': m_view.showFrameRate = !m_view.showFrameRate; break;
    case 'A': SkipTourStep(); break;
    case 'T': g_drawTerrain = !g_drawTerrain; break;
    default: break;
    }
}

// The answer is the button list's own, passed on unchanged, for the press here and for the release
// below.
bool Environment::OnMouseDownHit(int x, int y)
{
    return m_buttons.List().Press(x, y);
}

bool Environment::OnMouseUpHit(int x, int y)
{
    return m_buttons.List().Release(x, y);
}

void Environment::OnMouseMove(int x, int y)
{
    m_buttons.List().Hover(x, y);
}
