/*
 * Copies altitude and the shown flag into the controls on opening, and writes each change straight
 * back to the fields.
 */
#include "CirrusDialog.h"

#include <imgui.h>

void CirrusDialog::OnInitDialog()
{
    altitudeSlider.SetRange(5000, 10000);
    altitudeSlider.SetPageSize(500);
    altitudeSlider.SetPos(static_cast<int>(altitude));
    altitudeBox = FormatWhole(altitude);
    enabledBox.checked = enabled;
}

void CirrusDialog::OnReleasedCapture(int sliderId)
{
    // Other ids are ignored, leaving field and box alone.
    if (sliderId != kAltitudeSlider)
        return;
    // The slider holds whole numbers, so a fractional altitude loses its fraction only once the
    // slider is released.
    altitude = altitudeSlider.GetPos();
    altitudeBox = FormatWhole(altitude);
}

void CirrusDialog::OnEnabledClicked()
{
    enabledBox.checked = !enabledBox.checked;
    enabled = enabledBox.checked;
}

void CirrusDialog::DrawContents()
{
    DrawLabel("Altitude:");
    ImGui::SameLine(100.0f);
    DrawValueBox(kAltitudeBox, altitudeBox, 70.0f);
    if (DrawSlider(kAltitudeSlider, altitudeSlider, 300.0f))
        OnReleasedCapture(kAltitudeSlider);
    if (DrawCheckBox(kEnabledBox, "Enabled", enabledBox))
        OnEnabledClicked();
    DrawOkCancel();
}
