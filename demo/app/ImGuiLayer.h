#pragma once
// Dear ImGui on the frame's window and OpenGL context. The frame's menu bar,
// status bar and modal boxes are drawn with it after the scene; the drawing
// leaves the scene's OpenGL state as it found it, so the next frame's motion
// step still reads the scene's modelview matrix.
#include "ImGuiPointer.h"

#include <SDL.h>

class ImGuiLayer {
public:
    ImGuiLayer() = default;
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;
    ~ImGuiLayer();

    // The context must be current.
    bool Start(SDL_Window* window, SDL_GLContext context);
    void Stop();
    bool Started() const { return m_started; }

    void ProcessEvent(const SDL_Event& event);
    void BeginFrame();
    // Draws the frame's windows into the current draw buffer.
    void EndFrame();

private:
    bool m_started = false;
    ImGuiPointer m_pointer;
};
