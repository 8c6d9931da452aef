/*
 * Holds a box's open state and result, and the one message it can show over itself with the action
 * to run after it.
 */
#include "CDialog.h"

#include "DialogControls.h"

#include <imgui.h>

void CDialog::Open()
{
    m_open = true;
    m_result = 0;
    // Clearing comes before OnInitDialog, so nothing from an earlier opening survives.
    m_message.clear();
    m_afterMessage = nullptr;
    OnInitDialog();
}

void CDialog::EndDialog(int result)
{
    m_open = false;
    m_result = result;
}

// The text must not be empty, or DismissMessage sees no message and never runs the action.
void CDialog::MessageBox(const std::string& text, std::function<void()> then)
{
    m_message = text;
    m_afterMessage = std::move(then);
}

void CDialog::DismissMessage()
{
    if (!HasMessage())
        return;
    m_message.clear();
    // Taken out and cleared before the call, so the action may show another message without losing
    // it.
    std::function<void()> then = std::move(m_afterMessage);
    m_afterMessage = nullptr;
    if (then)
        then();
}

void CDialog::DrawMessage()
{
    ImGui::TextUnformatted(m_message.c_str());
    ImGui::Spacing();
    const float width = 72.0f;
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - width) * 0.5f);
    if (DrawPushButton(kIdOk, "OK", width))
        DismissMessage();
}

void CDialog::DrawOkCancel()
{
    ImGui::Spacing();
    ImGui::Separator();
    if (DrawPushButton(kIdOk, "OK"))
        OnOK();
    ImGui::SameLine();
    if (DrawPushButton(kIdCancel, "Cancel"))
        OnCancel();
}
