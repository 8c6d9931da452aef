// The scene's modes and settings as the frame's commands, the dialogs and
// the keys change them: the tour or the interactive scene, the pause, and
// the world's and the interactive decks' settings.
#include "Environment.h"

#include "base/SceneFlags.h"
#include "models/Model3D.h"

#include <HalvanePlatform/Heap.h>

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/LocalTime.h>

namespace {

// The tour's pause keeps a light breeze.
constexpr double kPausedWindSpeed = 5.0;

} // namespace

bool Environment::AdvanceTour()
{
    if (m_view.interactive || m_paused)
        return false;
    if (!m_tour.Advance())
        return false;
    // What the last step drew with (llvmpipe's batches of its clouds, a
    // deck's growth) lies freed in the heap: give its pages back, so that
    // the tour's memory stays at what the steps hold.
    Platform::HeapGiveBack();
    return true;
}

void Environment::SetInteractiveMode(bool on)
{
    if (on == m_view.interactive)
        return;
    m_view.interactive = on;
    m_buttons.List().interactive = on;
    // A step that waited for its decks held the scene's clock; the scene
    // goes on without the tour.
    m_tour.StopWaiting();
    if (on)
        EnterInteractiveMode();
    else
        BuildTourScene();
}

void Environment::BuildTourScene()
{
    m_world.SetWind(180, 10);
    m_decks.BuildTourDecks();
    m_buttons.BuildTourButtons();
    m_world.SetWind(180, 20);
    m_view.terrainDrawDistance = 40000;
    m_view.relightRequested = true;
}

void Environment::EnterInteractiveMode()
{
    m_world.SetWind(180, 5);
    m_view.caption[0] = '\0';
    // A splash or a fade the tour had running would otherwise stay over the
    // view for good: the tour that ends them no longer runs.
    g_splashMode = false;
    m_tour.EndFades();

    m_decks.BuildInteractiveDecks();

    // The clock's pace first: a time set while the tour's opening runs it
    // fast would race on.
    m_world.SetSkyClockFast(false);
    m_world.EditTime([](Welkara::LocalTime& time) {
        time.SetHour(14);
        time.SetMinute(0);
    });
    m_camera = {68091, 1304, -36952, -233, 1};
    m_view.terrainDrawDistance = 100000;
    m_view.visibility = 100000;

    m_buttons.BuildInteractiveButtons();
    if (m_parts.atmosphere)
        m_parts.atmosphere->GetConditions()->SetTurbidity(3.0);

    g_cloudShadowsOn = true;
    m_view.relightRequested = true;
    g_oceanHeightMapOn = true;
    g_reflectionsOn = true;
    g_drawOcean = true;
    g_crepuscularRaysOn = false;
    for (Model3D* model : m_parts.Models())
        if (model)
            model->DetachCamera();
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
    m_tour.StopWaiting();
    double heading = 0.0, speed = 0.0;
    m_world.GetWind(heading, speed);
    if (paused) {
        m_pausedWindSpeed = speed;
        m_world.SetWind(heading, kPausedWindSpeed);
    } else {
        m_world.SetWind(heading, m_pausedWindSpeed);
    }
}

void Environment::SetTime(int year, int month, int day, int hour, int minute, int seconds, int timeZone,
    bool daylightSaving)
{
    m_world.SetTime(year, month, day, hour, minute, seconds, timeZone, daylightSaving);
    m_view.relightRequested = true;
}

void Environment::GetTime(int& year, int& month, int& day, int& hour, int& minute, int& seconds, int& timeZone,
    bool& daylightSaving) const
{
    m_world.GetTime(year, month, day, hour, minute, seconds, timeZone, daylightSaving);
}

void Environment::SetCirrusSettings(double altitude, bool enabled)
{
    m_decks.SetCirrus({altitude, enabled});
}

void Environment::GetCirrusSettings(double& altitude, bool& enabled) const
{
    const CirrusSettings& cirrus = m_decks.Cirrus();
    altitude = cirrus.altitude;
    enabled = cirrus.enabled;
}

void Environment::SetCumulusSettings(int type, double baseAltitude, double size, double coverage, bool optionFlag,
    bool enabled, int precipitationType, double precipitationRate)
{
    m_decks.SetCumulus(
        {type, baseAltitude, size, coverage, optionFlag, enabled, precipitationType, precipitationRate});
}

void Environment::GetCumulusSettings(int& type, double& baseAltitude, double& size, double& coverage,
    bool& optionFlag, bool& enabled, int& precipitationType, double& precipitationRate) const
{
    const CumulusSettings& cumulus = m_decks.Cumulus();
    type = cumulus.type;
    baseAltitude = cumulus.baseAltitude;
    size = cumulus.size;
    coverage = cumulus.coverage;
    optionFlag = cumulus.optionFlag;
    enabled = cumulus.enabled;
    precipitationType = cumulus.precipitationType;
    precipitationRate = cumulus.precipitationRate;
}

void Environment::SetStratusSettings(double altitude, double thickness, double coverage, bool enabled,
    int precipitationType, double precipitationRate)
{
    m_decks.SetStratus({altitude, thickness, coverage, enabled, precipitationType, precipitationRate});
}

void Environment::GetStratusSettings(double& altitude, double& thickness, double& coverage, bool& enabled,
    int& precipitationType, double& precipitationRate) const
{
    const StratusSettings& stratus = m_decks.Stratus();
    altitude = stratus.altitude;
    thickness = stratus.thickness;
    coverage = stratus.coverage;
    enabled = stratus.enabled;
    precipitationType = stratus.precipitationType;
    precipitationRate = stratus.precipitationRate;
}

void Environment::OnKeyUp(int virtualKey)
{
    switch (virtualKey) {
    case 'F': m_view.showFrameRate = !m_view.showFrameRate; break;
    case 'A': m_tour.Skip(); break;
    case 'T': g_drawTerrain = !g_drawTerrain; break;
    default: break;
    }
}
