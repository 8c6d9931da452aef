/*
 * Copies heading and speed into the boxes and sliders on opening, and back from a slider once the
 * mouse lets go. While a thumb is dragged, the value and its box keep the old number.
 */
#include "WindDialog.h"

#include <imgui.h>

void WindDialog::OnInitDialog()
{
    // Both the box and the slider drop the fraction: 12.7 shows as 12, while heading itself stays
    // 12.7 until its slider is released.
    headingBox = FormatWhole(heading);
    speedBox = FormatWhole(speed);
    headingSlider.SetRange(0, 360);
    headingSlider.SetPageSize(30);
    headingSlider.SetPos(static_cast<int>(heading));
    speedSlider.SetRange(0, 100);
    speedSlider.SetPageSize(10);
    speedSlider.SetPos(static_cast<int>(speed));
}

void WindDialog::OnReleasedCapture(int sliderId)
{
    if (sliderId == kHeadingSlider) {
        heading = headingSlider.GetPos();
        headingBox = FormatWhole(heading);
    } else if (sliderId == kSpeedSlider) {
        speed = speedSlider.GetPos();
        speedBox = FormatWhole(speed);
    }
}

void WindDialog::DrawContents()
{
    DrawLabel("Wind Heading (degrees):");
    ImGui::SameLine(180.0f);
    DrawValueBox(kHeadingBox, headingBox, 60.0f);
    if (DrawSlider(kHeadingSlider, headingSlider, 300.0f))
        OnReleasedCapture(kHeadingSlider);
    ImGui::Spacing();
    DrawLabel("Wind Speed (m/s):");
    ImGui::SameLine(180.0f);
    DrawValueBox(kSpeedBox, speedBox, 60.0f);
    if (DrawSlider(kSpeedSlider, speedSlider, 300.0f))
        OnReleasedCapture(kSpeedSlider);
    DrawOkCancel();
}
