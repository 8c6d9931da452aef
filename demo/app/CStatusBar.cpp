/*
 * Keeps one text and one lit flag per pane and paints them as a single ImGui window along the
 * bottom edge. The indicators' captions are loaded once, in the constructor; after that only the
 * message text and the flags change. Draw reads both without altering them, so whatever was set
 * last is what the next picture shows.
 */
#include "CStatusBar.h"

#include "base/CommandIds.h"
#include "view/FrameLayout.h"
#include "StringTable.h"

#include <imgui.h>

namespace {

// This table and the next are indexed by pane, so their orders must agree. Entry 0 stands for the
// message pane, which the loops skip by starting at 1.
const int kIndicatorIds[CStatusBar::kPaneCount] = {0, kIdIndicatorCaps, kIdIndicatorNum, kIdIndicatorScroll};
const SDL_Keymod kIndicatorLocks[CStatusBar::kPaneCount] = {KMOD_NONE, KMOD_CAPS, KMOD_NUM, KMOD_SCROLL};

bool ValidPane(int pane)
{
    return pane >= 0 && pane < CStatusBar::kPaneCount;
}

} // namespace

CStatusBar::CStatusBar()
{
    for (int pane = 1; pane < kPaneCount; ++pane) {
        const char* text = LoadResourceString(kIndicatorIds[pane]);
        m_texts[pane] = text ? text : "";
    }
    ShowIdleMessage();
}

void CStatusBar::SetPaneText(int pane, const std::string& text)
{
    if (pane == kMessagePane)
        m_texts[pane] = text;
}

const std::string& CStatusBar::GetPaneText(int pane) const
{
    // An index outside 0 to 3 falls back to the message pane, so the returned reference always
    // names an existing string.
    return m_texts[ValidPane(pane) ? pane : kMessagePane];
}

void CStatusBar::ShowIdleMessage()
{
    const char* text = LoadResourceString(kIdsIdleMessage);
    m_texts[kMessagePane] = text ? text : "";
}

void CStatusBar::UpdateIndicators(SDL_Keymod modifiers)
{
    for (int pane = 1; pane < kPaneCount; ++pane)
        m_lit[pane] = (modifiers & kIndicatorLocks[pane]) != 0;
}

bool CStatusBar::IsIndicatorLit(int pane) const
{
    return ValidPane(pane) && m_lit[pane];
}

void CStatusBar::Draw(float windowWidth, float windowHeight) const
{
    const float height = FrameLayout::kStatusBarHeight;
    ImGui::SetNextWindowPos(ImVec2(0.0f, windowHeight - height));
    ImGui::SetNextWindowSize(ImVec2(windowWidth, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4.0f, 4.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("##StatusBar", nullptr, flags)) {
        ImGui::TextUnformatted(m_texts[kMessagePane].c_str());
        // The indicators sit in fixed boxes at the right end, CAP first.
        const float paneWidth = 40.0f;
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImVec2 origin = ImGui::GetWindowPos();
        const ImU32 frame = ImGui::GetColorU32(ImGuiCol_Border);
        const ImU32 lit = ImGui::GetColorU32(ImGuiCol_Text);
        for (int pane = 1; pane < kPaneCount; ++pane) {
            // Counts back from the right edge in steps of 42. In a window 800 wide, pane 1 starts
            // at 800 - 3 * 42 - 2 = 672 and pane 3 at 756, ending at 796.
            const float left = windowWidth - (kPaneCount - pane) * (paneWidth + 2.0f) - 2.0f;
            const ImVec2 min(origin.x + left, origin.y + 2.0f);
            const ImVec2 max(min.x + paneWidth, origin.y + height - 2.0f);
            draw->AddRect(min, max, frame);
            if (m_lit[pane]) {
                const ImVec2 size = ImGui::CalcTextSize(m_texts[pane].c_str());
                draw->AddText(ImVec2(min.x + (paneWidth - size.x) * 0.5f, min.y + (max.y - min.y - size.y) * 0.5f),
                    lit, m_texts[pane].c_str());
            }
        }
    }
    // ImGui wants End even when Begin returned false; the pop count must match the three pushes
    // above.
    ImGui::End();
    ImGui::PopStyleVar(3);
}
