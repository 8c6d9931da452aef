/*
 * Tracks the mouse from events and writes it over ImGui's input once per frame. Take may run many
 * times between two calls of Apply; the latest position wins, but a press is remembered until a
 * frame has seen it.
 */
#include "ImGuiPointer.h"

#include <imgui.h>

namespace {

// ImGui's index of an SDL button; -1 for the others.
int ButtonIndex(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

} // namespace

void ImGuiPointer::Take(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        m_known = true;
        m_x = static_cast<float>(event.motion.x);
        m_y = static_cast<float>(event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        m_known = true;
        m_x = static_cast<float>(event.button.x);
        m_y = static_cast<float>(event.button.y);
        const int button = ButtonIndex(event.button.button);
        if (button >= 0) {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            m_down[button] = down;
            // With a press and release both taken before one Apply, m_down ends false but
            // m_pressed stays true, so ImGui sees the button down for one frame and up in the
            // next.
            m_pressed[button] = m_pressed[button] || down;
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE)
            m_known = false;
        break;
    default: break;
    }
}

void ImGuiPointer::Apply(ImGuiIO& io)
{
    // ImGui marks an absent pointer with an invalid position; that is left in place.
    if (m_known && ImGui::IsMousePosValid(&io.MousePos))
        io.MousePos = ImVec2(m_x, m_y);
    for (int button = 0; button < kButtons; ++button) {
        io.MouseDown[button] = m_down[button] || m_pressed[button];
        m_pressed[button] = false;
    }
}

bool ImGuiPointer::EndsBatch(const SDL_Event& event)
{
    return event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
}
