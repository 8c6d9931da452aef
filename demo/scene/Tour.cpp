// The looping tour: 45 steps of captions, fades, cameras, fly-through paths,
// times of day, winds, sea states, cloud decks and scene objects, advanced
// once per frame on the scene's clock.
#include "Environment.h"

#include "base/SceneFlags.h"
#include "models/Buoy.h"
#include "models/ContainerShip.h"
#include "models/CruiseShip.h"
#include "models/Helicopter.h"

#include <Marova/BreakingWavesParameters.h>
#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/Vector3.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/LocalTime.h>

#include <cstdio>
#include <utility>

namespace {

// A step that lasts until its camera path ends.
constexpr double kPathStep = 5000.0;

// Seconds each step lasts, step 1 first.
constexpr double kStepDurations[Environment::kTourSteps] = {
    2, 0.6, 4, 0.5, 17, 1, 5, 3, 0.5, 6,                      // 1-10
    0.5, 5, 0.5, 5, 0.5, 15, 1, kPathStep, 2, 7,              // 11-20
    1, 5, kPathStep, kPathStep, 2, 18, 13, 2, 5, kPathStep,   // 21-30
    2, 10, 2, 5, 5, 5, 10, 17, 15, 10,                        // 31-40
    5, 10, 2, 4, 2};                                          // 41-45

// The decks each step shows, hides or changes (cumulus, cumulonimbus,
// stratus, volumetric stratocumulus, overcast, upper overcast): the step
// waits until they are grown, so that no step shows a deck without its
// clouds and no deck is changed while it grows.
enum : unsigned { kC = 1, kB = 2, kS = 4, kV = 8, kO = 16, kU = 32 };
// The mask also lists decks a step hides or moves: step 29 shows the overcast but hides the two
// cumulus kinds, so it waits for kC | kV | kO = 1 + 8 + 16 = 25. A step that begins to touch
// another deck in RunTourStep needs its bit added here; 0 means no wait.
constexpr unsigned kStepDecks[Environment::kTourSteps] = {
    0, 0, 0, 0, kC | kB, 0, 0, 0, 0, kC,                                      // 1-10
    0, kC, 0, 0, 0, kC | kS | kB, 0, kC | kS | kB, 0, 0,                      // 11-20
    0, kC | kV, 0, kC | kV, 0, 0, 0, 0, kC | kV | kO, kO | kU,                // 21-30
    0, kC | kO | kU, 0, kC | kO, 0, 0, kC, 0, kC | kB, 0,                     // 31-40
    0, 0, 0, 0, 0};                                                           // 41-45

// Steps whose water the scene cannot show without the ocean: they pass at
// once.
bool NeedsOcean(int step)
{
    // The fades between the water shots are listed too, so a whole stretch passes and not just its
    // pictures. Step 29 turns the ocean on but is not listed, since its overcast deck can be seen
    // without water.
    return (step >= 6 && step <= 21) || step == 26 || step == 27 || step == 28 || step == 32 || step == 33 ||
           step == 38;
}

// The fly-through paths.
constexpr double kPathA[][3] = {{52518.26, 3520.22, -75135.65}, {55163.81, 1822.72, -74857.59},
    {57827.33, 850.42, -74594.42}, {60201.43, 295.63, -74654.92}, {62482.68, 66.37, -74692.08}};
// The first point is the place where step 22 puts the camera, so step 23 sets off without a jump.
// Step 24 flies the same path again with the other clouds.
constexpr double kPathB[][3] = {{60134, 818, -17222}, {61393.59, 1162.51, -18242}, {62481.2, 1334.35, -19122.72},
    {64204.25, 1580.68, -20077.82}, {67010.22, 1603.96, -20964.87}, {69698.84, 1398.14, -21872.78},
    {73189.95, 1177.52, -22524.46}, {73710.65, 1342.27, -22931.27}};
// Level at 6500 for the first two points, then down to 1198.31, where the last two lie level
// again.
constexpr double kPathC[][3] = {{53190.27, 6500, -74330.21}, {56013.39, 6500, -73626.33},
    {58674.59, 5398.68, -72962.82}, {61513.2, 3298.68, -72513.22}, {65637.4, 1198.31, -71933.61},
    {68472.04, 1198.31, -71535.22}};

// Takes the array by reference, so the count comes from its type: 5 for kPathA. A bare pointer
// does not compile here, which keeps a wrong count out of StartCameraPath.
template <std::size_t N>
constexpr int Count(const double (&)[N][3])
{
    return static_cast<int>(N);
}

// The time fields a step names; the others keep their values.
std::function<void(Welkara::LocalTime&)> At(int hour, int minute, int second = -1)
{
    return [=](Welkara::LocalTime& time) {
        time.SetHour(hour);
        time.SetMinute(minute);
        if (second >= 0)
            time.SetSeconds(second);
    };
}

} // namespace

// Steps count from 1, the table from 0. A step with an empty mask is ready at once; for the others
// AdvanceTour asks again each frame until the answer is true.
bool Environment::TourDecksReady(int step)
{
    const unsigned decks = kStepDecks[step - 1];
    bool ready = true;
    // The first entry spells out std::pair to fix the element type for the plain braces after it.
    for (const auto& [bit, deck] : {std::pair{kC, m_tourCumulus}, {kB, m_tourCumulonimbus}, {kS, m_tourStratus},
             {kV, m_tourStratocumulus}, {kO, m_tourOvercast}, {kU, m_tourUpperOvercast}})
        // Each is asked: without a worker, asking grows it.
        if (decks & bit)
            ready = m_deckGrowth->Ready(deck) && ready;
    return ready;
}

// The step must lie in 1 to kTourSteps, as nothing checks the index. Path steps return 5000
// seconds, which serves as a far limit while the end of the flight moves the tour on.
double Environment::TourStepDuration(int step) const
{
    return kStepDurations[step - 1];
}

// Called once per frame; true only in the frame in which a new step has run. Camera path and fades
// move first, then the tour decides whether the next step is due and whether its decks are grown.
bool Environment::AdvanceTour()
{
    // Returns before the path and the fades, so they too stand still while the user has control or
    // the tour is paused.
    if (m_view.interactive || m_paused)
        return false;
    // One reading serves the whole frame: milliseconds for path and fades, seconds for the step
    // times.
    const std::uint32_t nowMs = Now();
    const double now = nowMs / 1000.0;

    bool pathFinished = false;
    if (m_cameraPath) {
        Welkara::Vector3 eye;
        // Evaluate fills both the view matrix and the eye point. Only the position goes into the
        // camera; its yaw and pitch keep the values of the last placing.
        pathFinished = m_cameraPath->Evaluate(static_cast<double>(nowMs - m_pathStartTime), m_view.pathMatrix, eye);
        m_camera.x = eye.x;
        m_camera.y = eye.y;
        m_camera.z = eye.z;
        // With the path gone, pathFinished is true in this one frame only. If the decks are not
        // ready then, m_stepWaiting carries the wish to move on into the next frames.
        if (pathFinished)
            m_cameraPath.reset();
    }
    // Runs before a new step starts, so a fade begun by RunTourStep shows from the following frame
    // on.
    UpdateFades(nowMs);

    // Three things make the next step due: it is already waiting for decks, a followed path ended
    // in this frame, or the time is up. Step 23 shows the second: its time is 5000 seconds, but
    // step 24 becomes due as soon as the flight ends.
    if (!(m_stepWaiting || (m_view.followingPath && pathFinished) || now > m_nextStepTime))
        return false;
    // From step 45 the sum 46 exceeds kTourSteps, so the loop starts over at 1.
    const int step = m_tourStep + 1 > kTourSteps ? 1 : m_tourStep + 1;
    // Meanwhile the last step's picture stays.
    m_stepWaiting = !TourDecksReady(step);
    // m_tourStep has not changed yet, so the next frame works out the same step and asks for the
    // same decks.
    if (m_stepWaiting)
        return false;
    m_tourStep = step;
    RunTourStep(m_tourStep);
    // Counted from the reading at the top of the frame, so the time RunTourStep itself takes is
    // part of the step.
    m_nextStepTime = now + TourStepDuration(m_tourStep);
    // The step has still run, so its wind, switches and decks carry over to the steps after it.
    // Only its stay is cut: the next frame with a later clock reading moves on.
    if ((!m_parts.ocean || !m_parts.oceanEnvironment) && NeedsOcean(m_tourStep))
        m_nextStepTime = now;
    return true;
}

// Drives m_view.fadeAlpha, where 0 is the clear picture and 1 the fully faded one. 250 ms into a
// 500 ms fade gives 0.5 in either direction. Both fades measure from the one m_fadeStartTime, so
// starting either restarts the other if it is still running.
void Environment::UpdateFades(std::uint32_t nowMs)
{
    // Elapsed time as an unsigned difference: right across the counter's wrap.
    const std::uint32_t elapsed = nowMs - m_fadeStartTime;
    // When the time is over only the duration is cleared; the alpha stays at its last value, so
    // the picture remains faded until a fade-in or a skip changes it.
    if (m_fadeOutDuration > 0) {
        if (elapsed < static_cast<std::uint32_t>(m_fadeOutDuration))
            m_view.fadeAlpha = static_cast<double>(elapsed) / m_fadeOutDuration;
        else
            m_fadeOutDuration = 0;
    }
    // Comes after the fade-out, so while both run the fade-in's value is the one that stands.
    if (m_fadeInDuration > 0) {
        if (elapsed < static_cast<std::uint32_t>(m_fadeInDuration)) {
            m_view.fadeAlpha = 1.0 - static_cast<double>(elapsed) / m_fadeInDuration;
        } else {
            m_fadeInDuration = 0;
            // Set outright, since the last frame inside the fade may have left a small remainder.
            m_view.fadeAlpha = 0.0;
        }
    }
}

// Makes the next step due without running it: AdvanceTour does that in a later frame and still
// waits for the step's decks.
void Environment::SkipTourStep()
{
    // In seconds, and more than the longest step's 5000, so the time test passes even right after
    // a path step began.
    m_nextStepTime -= 10000.0;
    m_cameraPath.reset();
    // In milliseconds, and more than the longest fade here (3000 in step 39), so the next
    // UpdateFades finds both fades over.
    m_fadeStartTime -= 10000;
    m_view.fadeAlpha = 0.0;
}

void Environment::SetCaption(const char* text)
{
    // Text too long for the buffer is cut and still ends in a null. The "%s" keeps a percent sign
    // in a caption from being read as a format. The sizeof holds only while caption is an array
    // and not a pointer.
    std::snprintf(m_view.caption, sizeof m_view.caption, "%s", text);
    m_view.captionStartTime = Now();
}

// Only notes length and start; UpdateFades does the work frame by frame. The alpha is not touched
// here, so it keeps its old value until the next frame.
void Environment::FadeIn(int ms)
{
    m_fadeInDuration = ms;
    m_fadeStartTime = Now();
}

// Leaves a running fade-in in place, and that one wins in UpdateFades until its own time is over.
// The steps avoid this by keeping the two fades in separate steps.
void Environment::FadeOut(int ms)
{
    m_fadeOutDuration = ms;
    m_fadeStartTime = Now();
}

// A deck that does not exist is skipped, so the steps can name decks without testing for them.
void Environment::ShowDeck(Welkara::CloudLayer* deck, bool shown)
{
    if (deck)
        deck->SetEnabled(shown, 0, nullptr, true);
}

void Environment::SetDeckBase(Welkara::CloudLayer* deck, double altitude)
{
    if (deck)
        deck->SetBaseAltitude(altitude, true, nullptr);
}

// Replaces a path still in flight and starts the new one at time zero. The followingPath flag
// outlives the flight and stays set until a step clears it; AdvanceTour is not misled, as it also
// asks for a path that ended in the same frame.
void Environment::StartCameraPath(const double (*points)[3], int count, double speed)
{
    m_cameraPath = std::make_unique<CameraPath>();
    for (int i = 0; i < count; ++i)
        m_cameraPath->AddPoint(Welkara::Vector3(points[i][0], points[i][1], points[i][2]));
    m_cameraPath->SetSpeed(speed);
    m_pathStartTime = Now();
    m_view.followingPath = true;
}

// Does not end a flight: a path still running would overwrite the position in the next frame.
// Angles are stored as given, with no range applied; step 7 passes a yaw of -468.
void Environment::PlaceCamera(double x, double y, double z, double yaw, double pitch)
{
    m_camera.x = x;
    m_camera.y = y;
    m_camera.z = z;
    m_camera.yaw = yaw;
    m_camera.pitch = pitch;
}

// Goes with EnableTimePassage: step 5 passes true to both, and steps 7, 18 and 22 pass false to
// both.
void Environment::SetSkyTimer(bool fast)
{
    m_world.SetClock(fast ? &m_tourTimer : nullptr);
}

// Each case states only what changes, and the rest carries over from the steps before: step 8 sets
// a caption and keeps step 7's camera, wind and time. Moving, dropping or reordering a step
// therefore also changes the pictures after it. Cases do their work once, on entry; the motion in
// between comes from AdvanceTour.
void Environment::RunTourStep(int step)
{
    Welkara::AtmosphericConditions* conditions = m_parts.atmosphere ? m_parts.atmosphere->GetConditions() : nullptr;
    // Step 16 starts the precipitation with it and step 18 ends it by passing 0 for type and rate.
    auto precipitation = [&](int type, double rate) {
        if (conditions)
            conditions->SetPrecipitation(type, rate, -1, -1, false, nullptr);
    };
    // Detaches the camera as well, so that the view is not left bound to a model no longer shown.
    // A plain SetVisible(false) is enough where the camera was released earlier, as for the cruise
    // ship after step 27.
    auto hide = [](Model3D* model) {
        if (model) {
            model->SetVisible(false);
            model->DetachCamera();
        }
    };
    auto dampingDistance = [&](double distance) {
        if (m_parts.ocean)
            m_parts.ocean->SetDisplacementDampingDistance(distance);
    };
    auto overcastDry = [&] {
        if (m_tourOvercast)
            m_tourOvercast->SetPrecipitation(0, 0, -1, -1, false);
    };
    // Guards the flight of step 18. Without water that step passes at once, and a path started
    // there would go on moving the camera through the steps that follow.
    const bool withOcean = m_parts.ocean && m_parts.oceanEnvironment;

    switch (step) {
    case 1:
        // The outro picture was put up by step 44 of the loop before.
        m_buttons.Hide(OverlayButtons::kOutro);
        m_buttons.Centre(OverlayButtons::kLogoSplash);
        g_splashMode = true;
        FadeIn(500);
        break;
    case 2: FadeOut(500); break;
    case 3:
        // The pictures are exchanged while step 2's fade still covers the scene.
        m_buttons.Hide(OverlayButtons::kLogoSplash);
        m_buttons.Centre(OverlayButtons::kSplash);
        g_splashMode = true;
        FadeIn(500);
        break;
    case 4: FadeOut(500); break;
    case 5:
        g_splashMode = false;
        m_buttons.Hide(OverlayButtons::kSplash | OverlayButtons::kLogoSplash);
        // Steps 18 and 22 lower this base to 1500 and 1800; step 34 brings it back to the same
        // 2500.
        SetDeckBase(m_tourCumulus, 2500);
        SetSkyTimer(true);
        m_world.EnableTimePassage(true);
        g_crepuscularRaysOn = true;
        if (conditions)
            conditions->SetTurbidity(3.0);
        // Flipped once per loop, so the wind speed is 1 in one loop and -1 in the next. Step 22
        // reads the same flag for its 60 or -60.
        m_tourWindSign = !m_tourWindSign;
        SetWind(180, m_tourWindSign ? 1 : -1);
        m_view.visibility = 40000;
        // Step 39 of the loop before left the thunderhead showing.
        ShowDeck(m_tourCumulonimbus, false);
        ShowDeck(m_tourCumulus, true);
        SetCaption("Welkara: real-time skies and 3D clouds.");
        // Month, day and seconds are not named and so keep their values.
        m_world.EditTime([](Welkara::LocalTime& time) {
            time.SetYear(2006);
            time.SetHour(6);
            time.SetMinute(0);
        });
        PlaceCamera(60134, 818, -17222, 103, -6);
        g_cloudShadowsOn = false;
        m_view.terrainDrawDistance = 40000;
        m_view.showFrameRate = false;
        g_drawOcean = false;
        FadeIn(500);
        if (m_parts.cruiseShip)
            m_parts.cruiseShip->SetVisible(true);
        break;
    case 6: FadeOut(1000); break;
    case 7:
        g_splashMode = false;
        if (m_parts.ocean) {
            m_parts.ocean->SetDisplacementDampingDistance(4000);
            m_parts.ocean->SetPlanarReflectionBlend(0.3f);
        }
        // Step 38 stores the settings in g_breakingWaves before it flattens the waves, and here
        // they return. In the first loop step 38 has not run yet, so what the holder had from
        // elsewhere is used.
        if (m_parts.oceanEnvironment)
            m_parts.oceanEnvironment->SetBreakingWavesParameters(g_breakingWaves.Get());
        FadeIn(1000);
        g_crepuscularRaysOn = false;
        PlaceCamera(55503, 15, -81671, -468, 8);
        SetWind(180, 15);
        g_cloudShadowsOn = true;
        // The clock is switched before the time is set, as in steps 5, 18 and 22: a time set on
        // one clock would shift when read on the other.
        SetSkyTimer(false);
        m_world.EnableTimePassage(false);
        m_world.EditTime(At(7, 0, 0));
        m_view.relightRequested = true;
        SetCaption("Marova: GPGPU-accelerated 3D water waves.");
        g_drawOcean = true;
        m_view.showFrameRate = true;
        break;
    case 8: SetCaption("FFT-powered JONSWAP and Pierson-Moskowitz waves."); break;
    case 9: FadeOut(500); break;
    case 10:
        FadeIn(2000);
        SetCaption("Sea state 2, low swells");
        // The cumulus goes only together with the sea state; without the ocean environment it
        // stays in the sky.
        if (m_parts.oceanEnvironment) {
            m_world.SetSeaState(2);
            ShowDeck(m_tourCumulus, false);
        }
        m_world.EditTime(At(12, 0, 0));
        m_view.relightRequested = true;
        break;
    case 11: FadeOut(500); break;
    case 12:
        FadeIn(500);
        SetCaption("Sea state 4, moderate swell");
        if (m_parts.oceanEnvironment)
            m_world.SetSeaState(4);
        m_world.EditTime(At(7, 0, 0));
        m_view.relightRequested = true;
        ShowDeck(m_tourCumulus, true);
        break;
    case 13: FadeOut(500); break;
    case 14:
        FadeIn(500);
        SetCaption("Sea state 6, rough swell");
        if (m_parts.oceanEnvironment) {
            m_world.SetSeaState(6);
            m_view.relightRequested = true;
        }
        dampingDistance(4000);
        break;
    case 15: FadeOut(500); break;
    case 16:
        FadeIn(500);
        SetCaption("Sea state 9, confused seas");
        if (m_parts.oceanEnvironment)
            m_world.SetSeaState(9);
        dampingDistance(6000);
        g_lightningFlashesAllowed = true;
        m_world.EditTime(At(12, 0, 0));
        // Only the height changes, from step 7's 15 to 20; place and direction stay, so the
        // sea-state steps share one view.
        m_camera.y = 20;
        m_view.relightRequested = true;
        m_view.visibility = 10000;
        ShowDeck(m_tourCumulus, true);
        ShowDeck(m_tourStratus, true);
        ShowDeck(m_tourCumulonimbus, true);
        // Brings the cloud near this shot's camera at (55503, -81671). Step 39 moves it again for
        // its own view.
        if (m_tourCumulonimbus)
            m_tourCumulonimbus->SetLayerPosition(50000, -80000, nullptr);
        precipitation(1, 20);
        break;
    case 17: FadeOut(1000); break;
    case 18:
        FadeIn(1000);
        // From here on the step takes back the storm of step 16: lightning, precipitation, the
        // short visibility and the two extra decks.
        g_lightningFlashesAllowed = false;
        SetCaption("Marova and Welkara work together.");
        PlaceCamera(58793, 1057, -73766, -281, 9);
        SetWind(90, 5);
        g_cloudShadowsOn = true;
        m_view.relightRequested = true;
        SetSkyTimer(false);
        m_world.EnableTimePassage(false);
        precipitation(0, 0);
        m_view.visibility = 40000;
        if (m_parts.ocean) {
            m_parts.ocean->SetDisplacementDampingDistance(350);
            m_parts.ocean->SetChoppiness(1.6f);
        }
        ShowDeck(m_tourCumulonimbus, false);
        ShowDeck(m_tourStratus, false);
        SetDeckBase(m_tourCumulus, 1500);
        m_world.EditTime(At(17, 0, 0));
        m_view.showFrameRate = true;
        if (withOcean)
            StartCameraPath(kPathA, Count(kPathA), 600);
        g_drawOcean = true;
        g_reflectionsOn = false;
        g_oceanHeightMapOn = true;
        break;
    case 19: FadeOut(2000); break;
    case 20:
        FadeIn(1000);
        m_world.EditTime(At(7, 5, 0));
        m_view.relightRequested = true;
        SetCaption("Specular highlights from the sun");
        break;
    case 21: FadeOut(1000); break;
    case 22:
        // Still set from step 18's flight, whose path ended long before.
        m_view.followingPath = false;
        g_drawOcean = false;
        FadeIn(1000);
        SetCaption("Procedural 3D cumulus clouds with shadows.");
        PlaceCamera(60134, 818, -17222, 52, -4);
        SetWind(180, m_tourWindSign ? 60 : -60);
        g_cloudShadowsOn = true;
        m_view.relightRequested = true;
        SetSkyTimer(false);
        m_world.EnableTimePassage(false);
        // Both decks get the same base, so that step 24 can exchange one for the other at equal
        // height.
        SetDeckBase(m_tourCumulus, 1800);
        SetDeckBase(m_tourStratocumulus, 1800);
        m_world.EditTime(At(14, 0, 0));
        m_view.showFrameRate = true;
        g_reflectionsOn = false;
        break;
    case 23:
        SetCaption("Clouds are truly 3D.");
        StartCameraPath(kPathB, Count(kPathB), 800);
        m_view.relightRequested = true;
        break;
    case 24:
        SetCaption("Volumetric ray-casted clouds also available!");
        // Starts the flight over from the first point, so the ray-cast clouds are seen from the
        // same places as the cumulus in step 23.
        StartCameraPath(kPathB, Count(kPathB), 800);
        m_view.relightRequested = true;
        ShowDeck(m_tourStratocumulus, true);
        ShowDeck(m_tourCumulus, false);
        break;
    case 25: FadeOut(2000); break;
    case 26:
        SetWind(180, 3);
        FadeIn(2000);
        m_view.followingPath = false;
        g_drawOcean = true;
        g_reflectionsOn = true;
        dampingDistance(2000);
        if (m_parts.cruiseShip) {
            const double* at = m_parts.cruiseShip->GetPosition();
            // World points built from the ship's position: the camera starts 300 to the side and
            // 200 up, then glides to 150 up with no side offset, staying 400 away along z.
            const double from[3] = {at[0] - 300, at[1] + 200, at[2] + 400};
            const double to[3] = {at[0], at[1] + 150, at[2] + 400};
            m_parts.cruiseShip->SetVisible(true);
            m_parts.cruiseShip->AttachCamera(from, true);
            m_parts.cruiseShip->AnimateCamera(to, 5.0);
            m_parts.cruiseShip->SetLookOffset(0, 0, 100);
        }
        SetCaption("Ship wakes with 3D waves and prop wash");
        m_view.relightRequested = true;
        // On for the ship steps 26 and 32, off again for the helicopter in step 27.
        g_modelsBeforeOcean = true;
        g_oceanHeightMapOn = false;
        break;
    case 27:
        dampingDistance(1000);
        // Releases the camera from the ship before the helicopter takes it.
        hide(m_parts.cruiseShip.get());
        if (m_parts.helicopter) {
            m_parts.helicopter->SetVisible(true);
            // Placed before the camera points are worked out, as those build on GetPosition. From
            // (54000, 70, -80000) they come to (54000, 30, -79930) and (54000, 30, -79950), a slow
            // approach of 20 along z.
            m_parts.helicopter->SetPosition(54000, 70, -80000);
            m_parts.helicopter->ResetAnimation();
            const double* at = m_parts.helicopter->GetPosition();
            const double from[3] = {at[0], at[1] - 40, at[2] + 70};
            const double to[3] = {at[0], at[1] - 40, at[2] + 50};
            m_parts.helicopter->AttachCamera(from, true);
            m_parts.helicopter->AnimateCamera(to, 10.0);
            m_parts.helicopter->SetLookOffset(0, -10, 0);
            m_parts.helicopter->StartDescent();
            m_parts.helicopter->SetRotorWashActive(true);
        }
        SetCaption("Rotor wash effects");
        g_modelsBeforeOcean = false;
        break;
    case 28: FadeOut(2000); break;
    case 29:
        g_reflectionsOn = false;
        g_drawOcean = false;
        if (m_parts.helicopter) {
            m_parts.helicopter->ResetAnimation();
            hide(m_parts.helicopter.get());
        }
        m_view.followingPath = false;
        // Clears both cumulus kinds, whichever of them step 24 left showing, before the overcast
        // appears.
        ShowDeck(m_tourCumulus, false);
        ShowDeck(m_tourStratocumulus, false);
        g_cloudShadowsOn = false;
        m_view.relightRequested = true;
        PlaceCamera(50655.98, 5700, -75202.84, 109, 3);
        ShowDeck(m_tourOvercast, true);
        overcastDry();
        SetCaption("Overcast cloud deck");
        FadeIn(2000);
        m_view.visibility = 40000;
        g_oceanHeightMapOn = true;
        g_drawOcean = true;
        break;
    case 30:
        ShowDeck(m_tourUpperOvercast, false);
        ShowDeck(m_tourOvercast, true);
        SetWind(0, 0);
        SetCaption("Overcast decks also have thickness, scud, and in-cloud effects.");
        m_view.visibility = 40000;
        overcastDry();
        m_world.EditTime(At(8, 30, 0));
        // The step lasts until this descent ends, since its own time is the 5000 seconds of a path
        // step.
        StartCameraPath(kPathC, Count(kPathC), 600);
        break;
    case 31:
        m_view.terrainDrawDistance = 40000;
        FadeOut(2000);
        break;
    case 32:
        m_view.terrainDrawDistance = 40000;
        ShowDeck(m_tourUpperOvercast, false);
        ShowDeck(m_tourOvercast, false);
        overcastDry();
        FadeIn(2000);
        m_world.EditTime(At(14, 0, 0));
        m_view.relightRequested = true;
        m_view.followingPath = false;
        g_drawOcean = true;
        g_reflectionsOn = true;
        g_oceanHeightMapOn = false;
        if (m_parts.containerShip) {
            // An offset from the ship, not a world point as AttachCamera gets in steps 26, 27 and
            // 38.
            const double offset[3] = {0, 20, 400};
            m_parts.containerShip->SetVisible(true);
            m_parts.containerShip->AttachCameraRelative(offset);
        }
        if (m_parts.cruiseShip)
            m_parts.cruiseShip->SetVisible(false);
        // Step 7 sets 0.3 again in the next loop.
        if (m_parts.ocean)
            m_parts.ocean->SetPlanarReflectionBlend(0.2f);
        SetCaption("Planar and cube map reflections.");
        SetWind(0, 1);
        ShowDeck(m_tourOvercast, false);
        ShowDeck(m_tourCumulus, true);
        g_modelsBeforeOcean = true;
        m_view.visibility = 40000;
        break;
    case 33:
        m_view.followingPath = false;
        FadeOut(2000);
        break;
    case 34:
        SetDeckBase(m_tourCumulus, 2500);
        g_drawOcean = false;
        g_reflectionsOn = false;
        // Frees the camera from the ship before PlaceCamera below sets the new view.
        hide(m_parts.containerShip.get());
        if (m_parts.cruiseShip)
            m_parts.cruiseShip->SetVisible(false);
        SetWind(0, 0);
        ShowDeck(m_tourOvercast, false);
        ShowDeck(m_tourCumulus, true);
        m_view.relightRequested = true;
        m_view.visibility = 40000;
        PlaceCamera(56354, 1200, -18992, -268, -10);
        FadeIn(2000);
        SetCaption("Welkara simulates any time and place. 7:00 AM.");
        // No seconds are given, so those already set stay, here and in the next two steps.
        m_world.EditTime(At(7, 5));
        break;
    case 35:
        SetCaption("Noon.");
        m_world.EditTime(At(12, 0));
        m_view.relightRequested = true;
        break;
    case 36:
        SetCaption("7:30 PM.");
        m_world.EditTime(At(19, 30));
        m_view.relightRequested = true;
        break;
    case 37:
        SetCaption("12:30 AM. Accurate star and moon positions.");
        // Changes the day as well as the time; steps 38 and 39 then move on to day 22.
        m_world.EditTime([](Welkara::LocalTime& time) {
            time.SetDay(15);
            time.SetHour(0);
            time.SetMinute(30);
        });
        ShowDeck(m_tourCumulus, false);
        PlaceCamera(53473, 1000, -18970, -264, -7);
        m_view.relightRequested = true;
        break;
    case 38:
        g_drawOcean = true;
        g_reflectionsOn = true;
        if (m_parts.buoy) {
            const double* at = m_parts.buoy->GetPosition();
            const double from[3] = {at[0] + 200, at[1] + 20, at[2]};
            m_parts.buoy->SetVisible(true);
            m_parts.buoy->AttachCamera(from, false);
        }
        if (m_parts.cruiseShip)
            m_parts.cruiseShip->SetVisible(false);
        if (m_parts.oceanEnvironment) {
            // Breaking waves stay off until step 7 puts the held settings back.
            Marova::BreakingWavesParameters& held = g_breakingWaves.Get();
            // Saved before the calm settings go in; read afterwards, it would store the flat waves
            // and step 7 could not bring the real ones back. The reference makes this write to the
            // shared holder itself.
            held = m_parts.oceanEnvironment->GetBreakingWavesParameters();
            // A copy, so that setting the amplitude to 0 leaves the saved settings alone. The
            // derived values follow from the fields and have to be worked out again before the sea
            // gets them.
            Marova::BreakingWavesParameters calm = held;
            calm.amplitude = 0.0f;
            calm.ComputeDerivedValues();
            m_parts.oceanEnvironment->SetBreakingWavesParameters(calm);
        }
        m_view.relightRequested = true;
        SetCaption("Fast, accurate ocean height queries.");
        SetWind(90, 3);
        FadeIn(1000);
        // The minute is not named, so step 37's 30 stays and the scene stands at 10:30.
        m_world.EditTime([](Welkara::LocalTime& time) {
            time.SetDay(22);
            time.SetHour(10);
        });
        break;
    case 39:
        hide(m_parts.buoy.get());
        if (m_parts.cruiseShip)
            m_parts.cruiseShip->SetVisible(false);
        m_view.relightRequested = true;
        g_reflectionsOn = false;
        g_drawOcean = false;
        SetWind(0, 0);
        m_view.followingPath = false;
        PlaceCamera(60514, 907, -18076, 221, -2);
        FadeIn(3000);
        m_world.EditTime([](Welkara::LocalTime& time) {
            time.SetDay(22);
            time.SetHour(10);
        });
        ShowDeck(m_tourCumulus, true);
        ShowDeck(m_tourCumulonimbus, true);
        // Moves the cloud away from step 16's sea shot and into the view of the camera placed
        // above.
        if (m_tourCumulonimbus)
            m_tourCumulonimbus->SetLayerPosition(53000, -1000, nullptr);
        SetCaption("A cumulonimbus thunderhead at day.");
        break;
    case 40:
        // Day and minute stay as step 39 left them, so only the hour of the same scene changes.
        m_world.EditTime([](Welkara::LocalTime& time) { time.SetHour(4); });
        SetCaption("Lightning illuminates the cloud at night.");
        break;
    case 41: SetCaption("Click on our logo to visit our website..."); break;
    case 42: SetCaption("Or click the eye icon to interact with Welkara and Marova!"); break;
    case 43: FadeOut(2000); break;
    case 44:
        // An empty text blanks the last caption before the closing picture comes up.
        SetCaption("");
        m_buttons.Centre(OverlayButtons::kOutro);
        g_splashMode = true;
        FadeIn(2000);
        break;
    case 45: FadeOut(2000); break;
    // A number outside 1 to 45 changes nothing.
    default: break;
    }
}
