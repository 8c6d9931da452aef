#pragma once
// The demo's scene controller (not Marova::Environment, which it holds): it
// starts both libraries on the view's OpenGL context with the scene's terrain
// and objects, and owns the pieces that run the scene: the world's settings
// (WorldSettings), the cloud decks (SceneDecks), the overlay buttons
// (OverlayButtons), the looping tour (TourPlayer) or the interactive mode,
// and the frame (FrameRenderer). It releases the libraries in a fixed order.
#include "FrameRenderer.h"
#include "OverlayButtons.h"
#include "Scene.h"
#include "SceneDecks.h"
#include "SceneClock.h"
#include "SceneParts.h"
#include "TourPlayer.h"
#include "ViewSettings.h"
#include "WorldSettings.h"
#include "base/SceneControls.h"

#include <HalvanePlatform/Clock.h>

#include <cstdint>
#include <string>

class Environment : public Scene, public SceneControls {
public:
    static constexpr const char* kNoCompressedTextures = "DDS texture compression not supported on this system!";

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
    // tour step fired. A drawn frame counts against the frame limit, which
    // may end the process there.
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
    void OnMouseMove(int x, int y) override { m_buttons.List().Hover(x, y); }
    SceneControls* Controls() override { return this; }

    // The overlay buttons' answers: whether a button took the press or the
    // release.
    bool OnMouseDownHit(int x, int y) { return m_buttons.List().Press(x, y); }
    bool OnMouseUpHit(int x, int y) { return m_buttons.List().Release(x, y); }

    // The tour: one tick, nothing in interactive mode or while paused; true
    // when a step fired.
    bool AdvanceTour();
    // The tour's decks, buttons and winds.
    void BuildTourScene();
    void EnterInteractiveMode();
    void BuildTourButtons() { m_buttons.BuildTourButtons(); }
    void BuildInteractiveButtons() { m_buttons.BuildInteractiveButtons(); }
    void RebuildCirrusLayer() { m_decks.RebuildCirrusLayer(); }
    void RebuildCumulusLayer() { m_decks.RebuildCumulusLayer(); }
    void RebuildStratusLayer() { m_decks.RebuildStratusLayer(); }
    int GetTourStep() const { return m_tour.Step(); }
    double GetFadeAlpha() const { return m_view.fadeAlpha; }
    const char* GetCaption() const { return m_view.caption; }
    bool IsFollowingPath() const { return m_view.followingPath; }
    bool HasCameraPath() const { return m_tour.HasCameraPath(); }
    double GetVisibility() const { return m_view.visibility; }
    double GetTerrainDrawDistance() const { return m_view.terrainDrawDistance; }
    bool GetShowFrameRate() const { return m_view.showFrameRate; }
    GLButtonList& Buttons() { return m_buttons.List(); }
    // The tour's decks (null when the sky cannot make that kind or it was
    // not chosen), made at once and grown later.
    Welkara::CloudLayer* GetTourCumulus() const { return m_decks.Tour(kCumulusDeck); }
    Welkara::CloudLayer* GetTourCumulonimbus() const { return m_decks.Tour(kCumulonimbusDeck); }
    Welkara::CloudLayer* GetTourOvercast() const { return m_decks.Tour(kOvercastDeck); }
    Welkara::CloudLayer* GetTourUpperOvercast() const { return m_decks.Tour(kUpperOvercastDeck); }
    Welkara::CloudLayer* GetTourStratus() const { return m_decks.Tour(kStratusDeck); }
    Welkara::CloudLayer* GetTourStratocumulus() const { return m_decks.Tour(kStratocumulusDeck); }
    // Handles of the interactive decks in the sky's conditions; 0 for none.
    int GetCumulusHandle() const { return m_decks.CumulusHandle(); }
    int GetStratusHandle() const { return m_decks.StratusHandle(); }
    int GetCirrusHandle() const { return m_decks.CirrusHandle(); }
    Welkara::Atmosphere* GetAtmosphere() const { return m_parts.atmosphere; }
    // The decks made and not yet grown.
    DeckGrowth& Growth() { return m_decks.Growth(); }
    // Whether a worker thread grows the decks not shown yet once the first
    // picture is drawn (the default); without it each is grown when a step
    // first needs it, on the drawing thread.
    void GrowDecksInBackground(bool on) { m_growDecksInBackground = on; }

    // SceneControls.
    void SetInteractiveMode(bool on) override;
    bool IsInteractiveMode() const override { return m_view.interactive; }
    void SetPaused(bool paused) override;
    void SetWind(double heading, double speed) override { m_world.SetWind(heading, speed); }
    void GetWind(double& heading, double& speed) const override { m_world.GetWind(heading, speed); }
    void SetTime(int year, int month, int day, int hour, int minute, int seconds, int timeZone,
        bool daylightSaving) override;
    void GetTime(int& year, int& month, int& day, int& hour, int& minute, int& seconds, int& timeZone,
        bool& daylightSaving) const override;
    void SetLocation(double latitude, double longitude) override { m_world.SetLocation(latitude, longitude); }
    void GetLocation(double& latitude, double& longitude) const override { m_world.GetLocation(latitude, longitude); }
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
    // Welkara::Atmosphere::Initialize's result (-1 without memory for it).
    int StartSky(const std::string& folder);
    // Names the sky's files it could not use that are not named yet.
    void ReportSkyFiles();
    void StartTerrain();
    void CreateSceneObjects();

    std::int64_t m_startTime = 0; // calendar seconds since 1970 at construction
    SceneClock m_clock{Platform::MillisecondTicks};
    bool m_growDecksInBackground = true;
    bool m_paused = false;
    double m_pausedWindSpeed = 0.0;

    SceneParts m_parts;
    ViewSettings m_view;
    WorldSettings m_world{m_parts, [this] { return m_clock.Now(); }};
    SceneDecks m_decks{m_parts};
    OverlayButtons m_buttons;
    TourPlayer m_tour{m_parts, m_world, m_decks, m_buttons, m_view, m_camera, m_clock};
    FrameRenderer m_frame{m_parts, m_view, m_camera, m_buttons, m_world, [this] { return m_clock.Now(); }};
};
