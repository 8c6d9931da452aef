#pragma once
// The OpenGL view: owns the program's one OpenGL context and the scene, draws
// a frame on every paint and asks for the next one at once unless paused,
// moves the camera with the arrow keys (1000 units per second of wall-clock
// time), turns it with a left-button drag, and pauses while the window has
// no focus.
#include "base/CommandMap.h"
#include "base/DiagnosticHooks.h"
#include "FrameLayout.h"
#include "scene/Scene.h"

#include <HalvanePlatform/Clock.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CChildView {
public:
    CChildView() = default;
    CChildView(const CChildView&) = delete;
    CChildView& operator=(const CChildView&) = delete;
    ~CChildView();

    // The pixel format the window must be made with (double-buffered RGBA,
    // 32 colour bits with 8 of alpha, 24 depth bits, no stencil): set before
    // the window is created.
    static void RequestPixelFormat();

    // Makes the context current on this thread for the program's life, then
    // creates the scene and sets it up for the view's rectangle. False on
    // failure, with the reason already reported.
    bool OnCreate(SDL_Window* window, const ViewRect& rect, SceneSetup setup, const DiagnosticHooks& hooks);
    // Sets the scene up and keeps it, failed or not, so that it is deleted
    // while the context is current. Needs the context current and the view
    // sized. False when the scene's start-up failed.
    bool StartScene(std::unique_ptr<Scene> scene, const SceneSetup& setup);
    // The millisecond tick counter the arrow-key motion is timed by.
    using MillisecondClock = std::function<std::uint32_t()>;
    void SetMotionClock(MillisecondClock clock) { m_motionClock = std::move(clock); }
    SDL_GLContext Context() const { return m_context; }
    // The context stays current on this thread; this restores it after other
    // windows have come and gone.
    void MakeCurrent();
    // Deletes the scene, then the context.
    void OnDestroy();

    // The view's place in the window; a rectangle without height changes
    // nothing.
    void OnSize(const ViewRect& rect);
    // Draws the scene, then whatever the frame draws over the window
    // (SetAfterRender), then shows it; nothing is shown when the scene drew
    // nothing.
    void OnPaint();
    void SetAfterRender(std::function<void()> draw) { m_afterRender = std::move(draw); }
    // Called once each picture is shown.
    void SetAfterShow(std::function<void()> shown) { m_afterShow = std::move(shown); }
    // Draws the scene alone into the back buffer, nothing shown (for the
    // picture behind a modal box).
    void DrawScene();
    void OnKeyDown(SDL_Keycode key);
    void OnKeyUp(SDL_Keycode key);
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnMouseMove(int x, int y);
    void OnSetFocus();
    void OnKillFocus();
    // The frame became active (or inactive, also while a modal box is open).
    void OnActivate(bool active);

    // Mouse coordinates are the view's own, y downwards from its top.
    bool IsDragging() const { return m_yawDrag || m_pitchDrag; }
    const ViewRect& Rectangle() const { return m_rect; }
    // The view is offered every command first; it handles none of its own yet.
    const CommandMap& Commands() const { return m_commands; }
    // The scene's settings; null without a scene or when it has none.
    SceneControls* Controls() { return m_scene ? m_scene->Controls() : nullptr; }

    // A paint is due: the loop draws when the event queue is empty.
    bool NeedsPaint() const { return m_invalid; }
    void Invalidate() { m_invalid = true; }

private:
    // One Render of the scene, its clock moved on first under HALVANE_FRAME_CLOCK.
    bool RenderScene();
    void MoveCamera();
    void ClearMotion();

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::unique_ptr<Scene> m_scene;
    DiagnosticHooks m_hooks;
    int m_drawnFrames = 0;
    std::uint32_t m_frameClock = 0; // the scene's clock under HALVANE_FRAME_CLOCK
    std::function<void()> m_afterRender;
    std::function<void()> m_afterShow;
    CommandMap m_commands;

    ViewRect m_rect;
    int m_dragStartX = 0;
    int m_dragStartY = 0;
    double m_dragStartYaw = 0.0;
    double m_dragStartPitch = 0.0;
    bool m_yawDrag = false;
    bool m_pitchDrag = false;
    bool m_left = false;
    bool m_right = false;
    bool m_forward = false;
    bool m_back = false;
    bool m_paused = false;
    bool m_terrainClamp = true;
    bool m_invalid = true;

    bool m_painting = false; // a paint while a frame is drawn draws nothing
    MillisecondClock m_motionClock = Platform::MillisecondTicks;
    // None until the first motion step and again after a pause, so the time
    // spent paused never turns into motion.
    std::optional<std::uint32_t> m_lastMotionTime;
};
