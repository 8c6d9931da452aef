#pragma once
// The mouse as Dear ImGui is to see it when a frame begins: where the events
// taken so far left it. ImGui's SDL back-end asks the window system for the
// pointer's place and buttons as a frame begins, so clicks that queued up
// while a frame was slow all acted where the pointer had gone since: a click
// on a slider and one on OK became one click on OK.
#include <SDL_events.h>

struct ImGuiIO;

class ImGuiPointer {
public:
    // Motion and button events place it; leaving the window forgets where.
    void Take(const SDL_Event& event);
    // After the back-end's new frame: the place the events left, unless the
    // back-end finds the pointer away from the window, and each button held
    // while down or once pressed since the last frame, however soon let go.
    void Apply(ImGuiIO& io);
    // A button's press or release: ImGui is to draw a frame with it before it
    // takes a later event, so that each acts where it was made.
    static bool EndsBatch(const SDL_Event& event);

private:
    static constexpr int kButtons = 3; // left, right, middle, as ImGui counts them

    bool m_known = false;
    float m_x = 0.0f;
    float m_y = 0.0f;
    bool m_down[kButtons] = {};
    bool m_pressed[kButtons] = {};
};
