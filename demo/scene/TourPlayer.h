#pragma once
// Runs the tour's steps (TourSteps) in order and loops. One tick a frame, on
// the scene's clock: the camera moves along a fly-through path, the fades go
// on, and the next step fires once the current one has lasted its time or
// flown its path, and once the decks it needs are grown. While a step waits
// for its decks the scene's clock stands still, so the step fires at the
// scene's time it was due, as on a machine that grew them in time.
#include "CameraPath.h"

#include <cstdint>
#include <memory>

class OverlayButtons;
class SceneClock;
class SceneDecks;
class WorldSettings;
struct CameraPose;
struct SceneParts;
struct TourStep;
struct ViewSettings;

class TourPlayer {
public:
    TourPlayer(const SceneParts& parts, WorldSettings& world, SceneDecks& decks, OverlayButtons& buttons,
        ViewSettings& view, CameraPose& camera, SceneClock& clock);
    TourPlayer(const TourPlayer&) = delete;
    TourPlayer& operator=(const TourPlayer&) = delete;

    // One tick; true when a step fired. A step due while a deck it shows,
    // hides or changes is still growing waits for it, holding the scene's
    // clock, and meanwhile the last step's picture stays.
    bool Advance();
    // The scene's clock runs on: the tour stops waiting (the interactive
    // mode or a pause takes over, or gives it back); a step that was due
    // stays due, and its next tick asks for the decks again.
    void StopWaiting();
    // The next step fires on the next tick; the path and the fades end at
    // once (the camera keeps to the path's last view until the step).
    void Skip();
    // The fades stop, clear: the interactive mode takes over the view.
    void EndFades();

    // The last step fired, 1 to kTourSteps; 0 before the first.
    int Step() const { return m_step; }
    bool HasCameraPath() const { return m_path != nullptr; }

private:
    void Run(const TourStep& step);
    void MoveCamera(const TourStep& step);
    void SetSkyTime(const TourStep& step);
    void SetWeather(const TourStep& step);
    void ChangeDecks(const TourStep& step);
    void SetSwitches(const TourStep& step);
    void SetSea(const TourStep& step);
    void UpdateFades(std::uint32_t now);

    const SceneParts& m_parts;
    WorldSettings& m_world;
    SceneDecks& m_decks;
    OverlayButtons& m_buttons;
    ViewSettings& m_view;
    CameraPose& m_camera;
    SceneClock& m_clock;

    int m_step = 0;
    double m_nextStepTime = 0.0; // seconds on the scene's clock
    bool m_waiting = false;      // the next step is due and waits for its decks
    bool m_windSign = false;     // the opening wind's sign, flipped on every loop

    std::unique_ptr<CameraPath> m_path;
    std::uint32_t m_pathStartTime = 0;

    int m_fadeInDuration = 0;  // fade from black, ms; 0: none
    int m_fadeOutDuration = 0; // fade to black, ms; 0: none
    std::uint32_t m_fadeStartTime = 0;
};
