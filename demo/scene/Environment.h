#pragma once
// The demo's scene controller (not Marova::Environment, which it holds): it
// starts both libraries on the view's OpenGL context, draws every frame of
// sky, water and overlay, runs the looping tour or the interactive scene with
// their cloud decks and overlay buttons, and releases the libraries in a
// fixed order.
#include "CameraPath.h"
#include "DeckGrowth.h"
#include "FrameRenderer.h"
#include "OverlayButtons.h"
#include "Scene.h"
#include "SceneParts.h"
#include "base/SceneControls.h"
#include "MyMillisecondTimer.h"
#include "ViewSettings.h"
#include "WorldSettings.h"

#include <HalvanePlatform/Clock.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Welkara {
class CloudLayer;
} // namespace Welkara

class FramePassTimes;

class Environment : public Scene, public SceneControls {
public:
    static constexpr const char* kSkyStartFailure =
        "Couldn't initialize Welkara; please make sure you have the latest drivers installed from your 3D graphics "
        "card's manufacturer.";
    static constexpr const char* kNoCompressedTextures = "DDS texture compression not supported on this system!";
    // Steps of the tour, which then starts again.
    static constexpr int kTourSteps = 45;
    // The millisecond tick counter the tour, its fades and captions and the
    // sky's fast clock run on.
    using MillisecondClock = std::function<std::uint32_t()>;

    Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() override;

    // Starts the ocean (optional: without it the scene has no water) and the
    // sky (required: false after the message when it cannot start), then
    // builds the tour, whose cloud decks grow afterwards (on a worker thread
    // or when a step first needs them: GrowDecksInBackground). Tells
    // setup.progress how far it has come.
    bool SetUp(const SceneSetup& setup) override;
    // Advances the tour first; false, drawing nothing, in a frame in which a
    // tour step fired.
    bool Render() override;
    // F: frame-rate read-out; A: skip to the next tour step; T: terrain.
    void OnKeyUp(int virtualKey) override;
    void AdjustGamma(double delta) override;
    void AdjustTurbidity(double delta) override;
    void ForceRelight() override;
    void ClampCamera(double& x, double& y, double& z) const override;
    bool IsInteractive() const override { return m_view.interactive; }
    void OnMouseDown(int x, int y) override { OnMouseDownHit(x, y); }
    void OnMouseUp(int x, int y) override { OnMouseUpHit(x, y); }
    void OnMouseMove(int x, int y) override;
    SceneControls* Controls() override { return this; }

    // The overlay buttons' answers: whether a button took the press or the
    // release.
    bool OnMouseDownHit(int x, int y);
    bool OnMouseUpHit(int x, int y);

    // The tour: one tick; true when a step fired. A step due while a deck it
    // shows, hides or changes is still growing waits for the deck.
    bool AdvanceTour();
    // Decks, tour buttons and winds of the tour.
    void BuildTourScene();
    void EnterInteractiveMode();
    void BuildTourButtons() { m_buttons.BuildTourButtons(); }
    void BuildInteractiveButtons() { m_buttons.BuildInteractiveButtons(); }
    void RebuildCirrusLayer();
    void RebuildCumulusLayer();
    void RebuildStratusLayer();
    int GetTourStep() const { return m_tourStep; }
    double GetFadeAlpha() const { return m_view.fadeAlpha; }
    const char* GetCaption() const { return m_view.caption; }
    bool IsFollowingPath() const { return m_view.followingPath; }
    bool HasCameraPath() const { return m_cameraPath != nullptr; }
    double GetVisibility() const { return m_view.visibility; }
    double GetTerrainDrawDistance() const { return m_view.terrainDrawDistance; }
    bool GetShowFrameRate() const { return m_view.showFrameRate; }
    GLButtonList& Buttons() { return m_buttons.List(); }
    // The tour's decks (null when the sky cannot make that kind or it was
    // not chosen), made at once and grown later.
    Welkara::CloudLayer* GetTourCumulus() const { return m_tourCumulus; }
    Welkara::CloudLayer* GetTourCumulonimbus() const { return m_tourCumulonimbus; }
    Welkara::CloudLayer* GetTourOvercast() const { return m_tourOvercast; }
    Welkara::CloudLayer* GetTourUpperOvercast() const { return m_tourUpperOvercast; }
    Welkara::CloudLayer* GetTourStratus() const { return m_tourStratus; }
    Welkara::CloudLayer* GetTourStratocumulus() const { return m_tourStratocumulus; }
    // Handles of the interactive decks in the sky's conditions; 0 for none.
    int GetCumulusHandle() const { return m_cumulusHandle; }
    int GetStratusHandle() const { return m_stratusHandle; }
    int GetCirrusHandle() const { return m_cirrusHandle; }
    Welkara::Atmosphere* GetAtmosphere() const { return m_parts.atmosphere; }
    // The decks made and not yet grown.
    DeckGrowth& Growth() { return *m_deckGrowth; }
    // Set before SetUp; the default is the system's tick counter.
    void SetClock(MillisecondClock clock) { m_clock = std::move(clock); }
    // Whether a worker thread grows the decks not shown yet once the first
    // picture is drawn (the default); without it each is grown when a step
    // first needs it, on the drawing thread.
    void GrowDecksInBackground(bool on) { m_growDecksInBackground = on; }

    // SceneControls.
    void SetInteractiveMode(bool on) override;
    bool IsInteractiveMode() const override { return m_view.interactive; }
    void SetPaused(bool paused) override;
    void SetWind(double heading, double speed) override;
    void GetWind(double& heading, double& speed) const override;
    void SetTime(int year, int month, int day, int hour, int minute, int seconds, int timeZone,
        bool daylightSaving) override;
    void GetTime(int& year, int& month, int& day, int& hour, int& minute, int& seconds, int& timeZone,
        bool& daylightSaving) const override;
    void SetLocation(double latitude, double longitude) override;
    void GetLocation(double& latitude, double& longitude) const override;
    void SetCirrusSettings(double altitude, bool enabled) override;
    void GetCirrusSettings(double& altitude, bool& enabled) const override;
    void SetCumulusSettings(int type, double baseAltitude, double size, double coverage, bool optionFlag,
        bool enabled, int precipitationType, double precipitationRate) override;
    void GetCumulusSettings(int& type, double& baseAltitude, double& size, double& coverage, bool& optionFlag,
        bool& enabled, int& precipitationType, double& precipitationRate) const override;
    void SetStratusSettings(double altitude, double thickness, double coverage, bool enabled, int precipitationType,
        double precipitationRate) override;
    void GetStratusSettings(double& altitude, double& thickness, double& coverage, bool& enabled,
        int& precipitationType, double& precipitationRate) const override;

    // The frame's parts (FrameRenderer).
    void SetupCamera() { m_frame.SetupCamera(); }
    void RenderReflections() { m_frame.RenderReflections(); }
    void UpdateLighting() { m_frame.UpdateLighting(); }
    void UpdateFog() { m_frame.UpdateFog(); }
    void DrawModels(bool mirrored) { m_frame.DrawModels(mirrored); }
    void UpdateShadowsAndHeightMap() { m_frame.UpdateShadowsAndHeightMap(); }
    void LayoutButtons() { m_buttons.LayoutButtons(); }
    void DrawInfoBar() { m_frame.DrawInfoBar(); }
    void DrawTitle() { m_frame.DrawTitle(); }
    void DrawFade() { m_frame.DrawFade(); }

    Marova::Ocean* GetOcean() const { return m_parts.ocean; }
    Marova::Environment* GetOceanEnvironment() const { return m_parts.oceanEnvironment; }
    ReflectionManager* GetReflectionTarget() const { return m_parts.reflection.get(); }
    // The scene objects (null without the ocean).
    CruiseShip* GetCruiseShip() const { return m_parts.cruiseShip.get(); }
    ContainerShip* GetContainerShip() const { return m_parts.containerShip.get(); }
    Buoy* GetBuoy() const { return m_parts.buoy.get(); }

    // Times the frame's sky, ocean and object passes into times from the next
    // frame on (null stops it). Meant for benchmarks: it waits for the OpenGL
    // work around each pass.
    void SetPassTimes(FramePassTimes* times) { m_frame.SetPassTimes(times); }

private:
    bool StartOcean(const SceneSetup& setup);
    bool StartSky(const std::string& folder);
    void StartTerrain();
    void CreateSceneObjects();

    // The tour's parts.
    bool TourDecksReady(int step);
    void RunTourStep(int step);
    double TourStepDuration(int step) const;
    void UpdateFades(std::uint32_t nowMs);
    void SkipTourStep();
    void SetCaption(const char* text);
    void FadeIn(int ms);
    void FadeOut(int ms);
    void ShowDeck(Welkara::CloudLayer* deck, bool shown);
    void SetDeckBase(Welkara::CloudLayer* deck, double altitude);
    void StartCameraPath(const double (*points)[3], int count, double speed);
    void PlaceCamera(double x, double y, double z, double yaw, double pitch);
    void SetSkyTimer(bool fast);
    void DetachSceneCameras();
    std::uint32_t Now() const { return m_clock(); }
    // A new deck of the kind for the sky's default stream, null when it was
    // not chosen or the sky cannot make it.
    Welkara::CloudLayer* CreateDeck(int type, bool chosen);
    // Hands the deck to the sky's conditions; its handle.
    int AddDeck(Welkara::CloudLayer* deck);
    void RemoveDeck(int& handle);
    // The grown decks and those still growing.
    void RemoveAllDecks();

    double m_nextStepTime = 0.0; // seconds on the scene clock
    int m_cumulusHandle = 0;
    int m_stratusHandle = 0;
    int m_cirrusHandle = 0;
    std::int64_t m_startTime = 0; // calendar seconds since 1970 at construction

    SceneParts m_parts;
    WorldSettings m_world{m_parts};
    DeckChoice m_deckChoice;
    // The tour's decks, owned by the growth until grown, then by the sky's
    // conditions.
    Welkara::CloudLayer* m_tourCumulus = nullptr;
    Welkara::CloudLayer* m_tourCumulonimbus = nullptr;
    Welkara::CloudLayer* m_tourOvercast = nullptr;
    Welkara::CloudLayer* m_tourUpperOvercast = nullptr;
    Welkara::CloudLayer* m_tourStratus = nullptr;
    Welkara::CloudLayer* m_tourStratocumulus = nullptr;

    int m_tourStep = 0;
    bool m_stepWaiting = false; // the next step is due and waits for its decks
    // The interactive decks' settings.
    bool m_cumulusOptionFlag = false;
    bool m_cumulusEnabled = true;
    bool m_cirrusEnabled = true;
    bool m_stratusEnabled = false;
    int m_cumulusType = 4; // congestus
    double m_cumulusBaseAltitude = 1500.0;
    double m_cumulusSize = 80000.0;
    double m_cirrusAltitude = 8000.0;
    double m_cumulusCoverage = 0.2;
    double m_stratusAltitude = 1800.0; // also the base of the tour's overcast decks
    double m_stratusThickness = 200.0;
    double m_stratusCoverage = 1.0;
    int m_stratusPrecipitationType = 1; // rain
    int m_cumulusPrecipitationType = 0;
    double m_stratusPrecipitationRate = 10.0;
    double m_cumulusPrecipitationRate = 0.0;

    std::uint32_t m_pathStartTime = 0;
    int m_fadeInDuration = 0;  // fade from black, ms; 0: none
    int m_fadeOutDuration = 0; // fade to black, ms; 0: none
    std::uint32_t m_fadeStartTime = 0;
    bool m_paused = false;
    double m_pausedWindSpeed = 0.0;
    bool m_tourWindSign = false; // alternates the sign of the tour's opening wind

    std::unique_ptr<CameraPath> m_cameraPath;

    bool m_growDecksInBackground = true;
    MillisecondClock m_clock = Platform::MillisecondTicks;
    ViewSettings m_view;
    OverlayButtons m_buttons;
    FrameRenderer m_frame{m_parts, m_view, m_camera, m_buttons, [this] { return m_clock(); }};
    // The sky's fast clock of the tour's opening, installed and removed by
    // the tour.
    MyMillisecondTimer m_tourTimer{[this] { return m_clock(); }};
    // Ended first: its worker may be growing a deck of the sky.
    std::unique_ptr<DeckGrowth> m_deckGrowth;
};

// The scene once it is built; read by the lightning listener.
extern Environment* g_scene;
// The fixed centre of the scene's cloud decks (x, z).
extern const double g_layerCenter[2];
