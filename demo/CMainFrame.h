#pragma once
// The top-level window. Its client area is the OpenGL view; it turns the
// window system's events into the view's handlers and runs the loop that
// paints whenever the view asks for it and the event queue is empty.
#include "CChildView.h"

#include <SDL.h>

#include <string>

class CMainFrame {
public:
    static constexpr const char* kTitle = "Vornis Halvane";

    CMainFrame() = default;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;
    ~CMainFrame();

    // Creates the window (hidden) with a client area of the given size, or
    // maximised, and in it the view with its context and scene. False on
    // failure, with the reason already reported.
    bool LoadFrame(int clientWidth, int clientHeight, bool maximised, const SceneSetup& setup,
        const DiagnosticHooks& hooks);
    void Show();

    // Handles events and paints until the window is closed.
    void Run();

    CChildView& View() { return m_view; }

private:
    // False once the window has been closed.
    bool Dispatch(const SDL_Event& event);
    void Destroy();

    SDL_Window* m_window = nullptr;
    CChildView m_view;
};
