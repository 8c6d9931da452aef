/*
 * Draws the box as a single row of icon, version line and OK button, with the icon painted from
 * plain shapes scaled to its size.
 */
#include "CAboutDlg.h"

#include "DialogControls.h"

#include <imgui.h>

namespace {

// The program's icon: a low sun over a wave, drawn in place of a bitmap.
void DrawIcon(float size)
{
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    draw->AddRectFilled(at, ImVec2(at.x + size, at.y + size), IM_COL32(70, 130, 210, 255), 4.0f);
    draw->AddCircleFilled(ImVec2(at.x + size * 0.65f, at.y + size * 0.4f), size * 0.18f, IM_COL32(255, 220, 90, 255));
    draw->AddRectFilled(ImVec2(at.x, at.y + size * 0.62f), ImVec2(at.x + size, at.y + size), IM_COL32(20, 60, 110, 255),
        4.0f, ImDrawFlags_RoundCornersBottom);
    // Shapes on the draw list take no room in the layout, so this claims the square for the
    // SameLine that follows.
    ImGui::Dummy(ImVec2(size, size));
}

} // namespace

void CAboutDlg::DrawContents()
{
    DrawIcon(32.0f);
    ImGui::SameLine(0.0f, 16.0f);
    ImGui::BeginGroup();
    // An empty strip that lowers the text beside the taller icon.
    ImGui::Dummy(ImVec2(0.0f, 8.0f));
    ImGui::TextUnformatted(kVersionLine);
    ImGui::EndGroup();
    ImGui::SameLine(0.0f, 40.0f);
    if (DrawPushButton(kIdOk, "OK"))
        OnOK();
}
