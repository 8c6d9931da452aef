/*
 * Plays the looping tour from a table of step records, one call to Advance per frame. Advance
 * moves the camera along its path, updates the fades and, once a step is due and its decks are
 * grown, hands the record to Run, which passes it through a fixed chain of helpers. A field left
 * at its neutral value changes nothing, so each picture also rests on the steps before it. Skip,
 * EndFades and StopWaiting act on the same timing fields from outside the frame call.
 */
#include "TourPlayer.h"

#include "OverlayButtons.h"
#include "Scene.h"
#include "SceneClock.h"
#include "SceneDecks.h"
#include "SceneParts.h"
#include "TourSteps.h"
#include "ViewSettings.h"
#include "WorldSettings.h"
#include "base/SceneFlags.h"

#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/LocalTime.h>

TourPlayer::TourPlayer(const SceneParts& parts, WorldSettings& world, SceneDecks& decks, OverlayButtons& buttons,
    ViewSettings& view, CameraPose& camera, SceneClock& clock)
    : m_parts(parts), m_world(world), m_decks(decks), m_buttons(buttons), m_view(view), m_camera(camera),
      m_clock(clock)
{
}

// True only in the frame in which a step has run. The fades are updated before that, so a fade the
// new step starts shows from the next frame on.
bool TourPlayer::Advance()
{
    const std::uint32_t nowMs = m_clock.Now();
    const double now = nowMs / 1000.0;

    bool pathFinished = false;
    if (m_path) {
        Welkara::Vector3 eye;
        pathFinished = m_path->Evaluate(static_cast<double>(nowMs - m_pathStartTime), m_view.pathMatrix, eye);
        m_camera.x = eye.x;
        m_camera.y = eye.y;
        m_camera.z = eye.z;
        if (pathFinished)
            m_path.reset();
    }
    UpdateFades(nowMs);

    if (!(m_waiting || (m_view.followingPath && pathFinished) || now > m_nextStepTime))
        return false;
    // Wraps without a branch: the last step gives 0 + 1 = 1, and so does a starting value of 0.
    const int next = m_step % kTourSteps + 1;
    const TourStep& step = TourStepAt(next);
    m_waiting = !m_decks.TourDecksReady(step.Decks());
    if (m_waiting) {
        // Done in every waiting frame with that frame's own reading. The matching Release comes
        // before Run, because Run stamps captions, fades and paths with Now.
        m_clock.Hold(nowMs);
        return false;
    }
    m_clock.Release();
    m_step = next;
    Run(step);
    // Without water the step still runs and its changes carry over, but the next frame with a
    // later reading moves on.
    m_nextStepTime = step.showsWater && !m_parts.HasWater() ? now : now + step.seconds;
    return true;
}

void TourPlayer::StopWaiting()
{
    // m_waiting stays: after a flight the step's own time lies far ahead
    // and the path that ended it is gone, so nothing else says it is due.
    m_clock.Release();
}

void TourPlayer::Run(const TourStep& step)
{
    // The clouds' drift up to the step goes with the wind and the decks the
    // steps before left, however long ago the last frame was drawn; a step
    // that fades in starts a shot, whose decks lie as they were grown.
    m_world.CatchUpCloudDrift();
    if (step.fadeIn > 0)
        m_decks.ReturnDecksFromDrift();
    // Hiding comes before centring, so a picture named in both ends up shown.
    m_buttons.Hide(step.hidePictures);
    if (step.centrePicture)
        m_buttons.Centre(static_cast<OverlayButtons::Picture>(step.centrePicture));
    if (step.caption)
        m_view.SetCaption(step.caption, m_clock.Now());
    if (step.fadeIn > 0) {
        m_fadeInDuration = step.fadeIn;
        m_fadeStartTime = m_clock.Now();
    }
    // Both fades share one start time, and UpdateFades lets the fade-in win while both run.
    if (step.fadeOut > 0) {
        m_fadeOutDuration = step.fadeOut;
        m_fadeStartTime = m_clock.Now();
    }
    MoveCamera(step);
    SetSkyTime(step);
    SetWeather(step);
    ChangeDecks(step);
    SetSwitches(step);
    SetSea(step);
    // Last, so an action finds camera, time, decks and sea already set and can override them.
    if (step.action)
        step.action(m_parts);
}

void TourPlayer::MoveCamera(const TourStep& step)
{
    // Cleared before a path may start below, so a step that leaves one path and begins another
    // ends up following the new one.
    if (step.leavesPath)
        m_view.followingPath = false;
    if (step.placesCamera)
        m_camera = {step.camera[0], step.camera[1], step.camera[2], step.camera[3], step.camera[4]};
    // After the full pose, so it replaces the height alone; 0 means no change.
    if (step.cameraHeight > 0.0)
        m_camera.y = step.cameraHeight;
    // Over the water only where there is water: without it the step passes
    // at once, and its flight would outlast it.
    if (step.path && (!step.showsWater || m_parts.HasWater())) {
        m_path = std::make_unique<CameraPath>();
        for (int i = 0; i < step.path->count; ++i) {
            const double* point = step.path->points[i];
            m_path->AddPoint(Welkara::Vector3(point[0], point[1], point[2]));
        }
        m_path->SetSpeed(step.path->speed);
        m_pathStartTime = m_clock.Now();
        m_view.followingPath = true;
    }
}

void TourPlayer::SetSkyTime(const TourStep& step)
{
    // The clock before the time: a time set on one clock would jump on the
    // other by whatever lies between their readings.
    if (step.clock != TourStep::SkyClock::kUnchanged) {
        const bool fast = step.clock == TourStep::SkyClock::kFast;
        m_world.SetSkyClockFast(fast);
        m_world.EnableTimePassage(fast);
    }
    // Negative means not named. With no field named, EditTime is not called at all.
    if (step.year < 0 && step.day < 0 && step.hour < 0 && step.minute < 0 && step.second < 0)
        return;
    // Holds the step by reference, so the record has to live until EditTime has run this.
    m_world.EditTime([&step](Welkara::LocalTime& time) {
        if (step.year >= 0)
            time.SetYear(step.year);
        if (step.day >= 0)
            time.SetDay(step.day);
        if (step.hour >= 0)
            time.SetHour(step.hour);
        if (step.minute >= 0)
            time.SetMinute(step.minute);
        if (step.second >= 0)
            time.SetSeconds(step.second);
    });
}

void TourPlayer::SetWeather(const TourStep& step)
{
    if (step.setsWind) {
        // Flips before the sign is read: a false m_windSign turns true and the speed stays
        // positive, and in the next loop it comes out negative. Other signed steps use the flag as
        // it stands.
        if (step.windSign == TourStep::WindSign::kFlipped)
            m_windSign = !m_windSign;
        const bool negative = step.windSign != TourStep::WindSign::kAsGiven && !m_windSign;
        m_world.SetWind(step.windHeading, negative ? -step.windSpeed : step.windSpeed);
    }
    // The decks are hidden and the relight asked for only if SetSeaState reports success, so
    // without it the sky stays as it was.
    if (step.seaState > 0 && m_world.SetSeaState(step.seaState)) {
        m_decks.ShowTourDecks(step.seaHides, false);
        if (step.seaRelights)
            m_view.relightRequested = true;
    }
    Welkara::AtmosphericConditions* conditions = m_parts.atmosphere ? m_parts.atmosphere->GetConditions() : nullptr;
    if (conditions && step.turbidity > 0.0)
        conditions->SetTurbidity(step.turbidity);
    if (conditions && step.setsPrecipitation)
        conditions->SetPrecipitation(step.precipitationType, step.precipitationRate, -1, -1, false, nullptr);
}

void TourPlayer::ChangeDecks(const TourStep& step)
{
    m_decks.SetTourDeckBase(step.baseDecks, step.baseAltitude);
    // Hide comes before show, so a deck in both masks ends up shown.
    m_decks.ShowTourDecks(step.hide, false);
    m_decks.ShowTourDecks(step.show, true);
    Welkara::CloudLayer* thunderhead = m_decks.Tour(kCumulonimbusDeck);
    if (step.movesThunderhead && thunderhead)
        thunderhead->SetLayerPosition(step.thunderhead[0], step.thunderhead[1], nullptr);
    Welkara::CloudLayer* overcast = m_decks.Tour(kOvercastDeck);
    if (step.driesOvercast && overcast)
        overcast->SetPrecipitation(0, 0, -1, -1, false);
}

void TourPlayer::SetSwitches(const TourStep& step)
{
    // Pairs each bit with a reference to its flag, so the loop below writes the real globals and
    // view field. A new switch needs a row here to have an effect.
    const struct {
        TourSwitch bit;
        bool& flag;
    } switches[] = {
        {kSplashMode, g_splashMode},
        {kCrepuscularRays, g_crepuscularRaysOn},
        {kCloudShadows, g_cloudShadowsOn},
        {kDrawOcean, g_drawOcean},
        {kReflections, g_reflectionsOn},
        {kOceanHeightMap, g_oceanHeightMapOn},
        {kModelsBeforeOcean, g_modelsBeforeOcean},
        {kLightningFlashes, g_lightningFlashesAllowed},
        {kFrameRate, m_view.showFrameRate},
    };
    for (const auto& entry : switches) {
        if (step.on & entry.bit)
            entry.flag = true;
        // Tested after the on mask, so a bit set in both ends up off.
        if (step.off & entry.bit)
            entry.flag = false;
    }
    if (step.visibility > 0.0)
        m_view.visibility = step.visibility;
    if (step.terrainDrawDistance > 0.0)
        m_view.terrainDrawDistance = step.terrainDrawDistance;
    if (step.relight)
        m_view.relightRequested = true;
}

void TourPlayer::SetSea(const TourStep& step)
{
    if (Marova::Ocean* ocean = m_parts.ocean) {
        if (step.dampingDistance > 0.0)
            ocean->SetDisplacementDampingDistance(step.dampingDistance);
        if (step.reflectionBlend > 0.0f)
            ocean->SetPlanarReflectionBlend(step.reflectionBlend);
        if (step.choppiness > 0.0f)
            ocean->SetChoppiness(step.choppiness);
    }
    Marova::Environment* sea = m_parts.oceanEnvironment;
    if (!sea || step.breakingWaves == TourStep::BreakingWaves::kUnchanged)
        return;
    // A reference to the shared holder: kOn gives its settings back to the sea, the remaining case
    // fills it first and then sends a copy with amplitude 0. Two calm steps in a row would store
    // the flat waves over the real ones.
    Marova::BreakingWavesParameters& held = g_breakingWaves.Get();
    if (step.breakingWaves == TourStep::BreakingWaves::kOn) {
        sea->SetBreakingWavesParameters(held);
        return;
    }
    held = sea->GetBreakingWavesParameters();
    Marova::BreakingWavesParameters calm = held;
    calm.amplitude = 0.0f;
    calm.ComputeDerivedValues();
    sea->SetBreakingWavesParameters(calm);
}

void TourPlayer::UpdateFades(std::uint32_t now)
{
    // Elapsed time as an unsigned difference: right across the counter's wrap.
    const std::uint32_t elapsed = now - m_fadeStartTime;
    // At the end only the duration is cleared and the alpha keeps its last value, so the picture
    // stays faded until something else sets it.
    if (m_fadeOutDuration > 0) {
        if (elapsed < static_cast<std::uint32_t>(m_fadeOutDuration))
            m_view.fadeAlpha = static_cast<double>(elapsed) / m_fadeOutDuration;
        else
            m_fadeOutDuration = 0;
    }
    // Runs second and so overrides a fade-out still in progress; 250 ms into 1000 ms gives 0.75.
    if (m_fadeInDuration > 0) {
        if (elapsed < static_cast<std::uint32_t>(m_fadeInDuration)) {
            m_view.fadeAlpha = 1.0 - static_cast<double>(elapsed) / m_fadeInDuration;
        } else {
            m_fadeInDuration = 0;
            m_view.fadeAlpha = 0.0;
        }
    }
}

// Makes the next step due by moving the times back, by 10000 seconds for the step and 10000 ms for
// the fades. Advance still waits for the decks before it runs that step.
void TourPlayer::Skip()
{
    m_nextStepTime -= 10000.0;
    m_path.reset();
    m_fadeStartTime -= 10000;
    m_view.fadeAlpha = 0.0;
}

// Clears the durations too, as UpdateFades would otherwise set the alpha again in the next frame.
// Unlike Skip, it leaves the step's time and path alone.
void TourPlayer::EndFades()
{
    m_view.fadeAlpha = 0.0;
    m_fadeInDuration = 0;
    m_fadeOutDuration = 0;
}
