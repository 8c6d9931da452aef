/*
 * Draws each control from state the caller keeps and hands the outcome back: a slider writes its
 * position into the SliderControl, an edit box writes into the caller's string, and the buttons
 * only return the click. The functions that take input push the control id first, so that a shared
 * label such as "##slider" still names a separate widget. Each control is recorded straight after
 * it is submitted, because the record is of the last item.
 */
#include "DialogControls.h"

#include "ControlMap.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

void SliderControl::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // std::clamp in SetPos needs ordered bounds, so a maximum below the minimum is raised to it:
    // (10, 5) becomes 10 to 10.
    m_maximum = std::max(minimum, maximum);
    // Clamps the held position again: 80 becomes 50 when the range shrinks to 0 to 50.
    SetPos(m_position);
}

void SliderControl::SetPos(int position)
{
    m_position = std::clamp(position, m_minimum, m_maximum);
}

bool DrawSlider(int id, SliderControl& slider, float width)
{
    ImGui::PushID(id);
    ImGui::BeginDisabled(!slider.IsWindowEnabled());
    int value = slider.GetPos();
    ImGui::SetNextItemWidth(width);
    // No value text and no typed input: a trackbar only has its thumb.
    if (ImGui::SliderInt("##slider", &value, slider.GetRangeMin(), slider.GetRangeMax(), "",
            ImGuiSliderFlags_NoInput | ImGuiSliderFlags_AlwaysClamp))
        slider.SetPos(value);
    // Asked while the slider is still the last item.
    const bool released = ImGui::IsItemDeactivated();
    ImGui::EndDisabled();
    ControlMap::RecordLastItem(id);
    ImGui::PopID();
    return released;
}

void DrawValueBox(int id, const std::string& text, float width)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    const ImVec2 size(width, ImGui::GetFrameHeight());
    ImGui::Dummy(size);
    ControlMap::RecordLastItem(id);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 end(corner.x + size.x, corner.y + size.y);
    // Outlined on the dialog's own ground: the boxes one types into are filled.
    draw->AddRect(corner, end, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding);
    // Keeps text wider than the box from running over its neighbours.
    draw->PushClipRect(corner, end, true);
    draw->AddText(ImVec2(corner.x + style.FramePadding.x, corner.y + style.FramePadding.y),
        ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
    draw->PopClipRect();
}

bool DrawEditBox(int id, std::string& text, float width)
{
    // Holds 63 characters and the terminator; longer text is cut here, and the caller's string
    // changes only after an edit.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    ImGui::PushID(id);
    ImGui::SetNextItemWidth(width);
    const bool changed = ImGui::InputText("##edit", buffer, sizeof buffer);
    if (changed)
        text = buffer;
    ControlMap::RecordLastItem(id);
    ImGui::PopID();
    return changed;
}

bool DrawCheckBox(int id, const char* label, const ButtonControl& box)
{
    // The widget toggles this copy, so the caller's state waits for its handler.
    bool checked = box.checked;
    ImGui::PushID(id);
    const bool clicked = ImGui::Checkbox(label, &checked);
    ControlMap::RecordLastItem(id);
    ImGui::PopID();
    return clicked;
}

bool DrawRadioButton(int id, const char* label, const ButtonControl& button)
{
    ImGui::PushID(id);
    const bool clicked = ImGui::RadioButton(label, button.checked);
    ControlMap::RecordLastItem(id);
    ImGui::PopID();
    return clicked;
}

bool DrawPushButton(int id, const char* label, float width)
{
    ImGui::PushID(id);
    const bool clicked = ImGui::Button(label, ImVec2(width, 0.0f));
    ControlMap::RecordLastItem(id);
    ImGui::PopID();
    return clicked;
}

void DrawLabel(const char* text)
{
    ImGui::TextUnformatted(text);
}

std::string FormatWhole(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return text;
}

std::string FormatFixed(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
