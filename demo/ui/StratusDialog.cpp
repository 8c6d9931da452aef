/*
 * Keeps the deck's settings as doubles, with whole-number sliders and text boxes that mirror them.
 * OnInitDialog copies the settings into the controls; releasing a slider or clicking a button
 * copies the change back through a handler. The boxes are written from the settings, not from the
 * sliders, so during a drag they stand still until the mouse lets go.
 */
#include "StratusDialog.h"

#include <imgui.h>

#include <algorithm>

void StratusDialog::OnInitDialog()
{
    altitudeSlider.SetRange(500, 5000);
    // The range comes before the position, because SetPos clamps to the range in force: 3000 would
    // stop at 100 under a new slider's 0 to 100.
    altitudeSlider.SetPos(static_cast<int>(altitude));
    altitudeSlider.SetPageSize(500);
    thicknessSlider.SetRange(100, 3000);
    thicknessSlider.SetPos(static_cast<int>(thickness));
    thicknessSlider.SetPageSize(500);
    coverageSlider.SetRange(10, 100);
    // Coverage and rate sliders count hundredths: coverage 0.5 sits at 50, and its box reads
    // 50.00%.
    coverageSlider.SetPos(Hundredths(coverage));
    coverageSlider.SetPageSize(10);
    rateSlider.SetRange(0, 3000);
    rateSlider.SetPos(Hundredths(precipitationRate));
    rateSlider.SetPageSize(100);
    enabledBox.checked = enabled;
    precipitation.CheckOnly(PrecipitationRadios::RadioOf(precipitationType));
    WriteValueBoxes();
}

void StratusDialog::WriteValueBoxes()
{
    altitudeBox = FormatWhole(altitude);
    thicknessBox = FormatWhole(thickness);
    coverageBox = FormatFixed("%5.2f%%", coverage * 100.0);
    rateBox = FormatFixed("%5.2f", precipitationRate);
}

void StratusDialog::OnReleasedCapture(int sliderId)
{
    switch (sliderId) {
    case kAltitudeSlider: altitude = altitudeSlider.GetPos(); break;
    case kThicknessSlider: thickness = thicknessSlider.GetPos(); break;
    case kCoverageSlider: coverage = coverageSlider.GetPos() * 0.01; break;
    case kRateSlider: precipitationRate = rateSlider.GetPos() * 0.01; break;
    default: return;
    }
    WriteValueBoxes();
}

void StratusDialog::OnPrecipitationClicked(int radioId)
{
    precipitation.Radio(radioId).checked = true;
    precipitationType = PrecipitationRadios::TypeOf(radioId);
    precipitation.CheckOnly(radioId);
    // None leaves the rate and its slider alone, so the rate is still there for the next type
    // chosen.
    if (radioId == PrecipitationRadios::kNone)
        return;
    rateSlider.SetRange(0, 3000);
    rateSlider.SetPageSize(100);
    // A rate of 45 drops to 30 for either snow, and going back to rain does not bring 45 back.
    if (radioId != PrecipitationRadios::kRain && precipitationRate > PrecipitationRadios::kSnowRateLimit) {
        precipitationRate = PrecipitationRadios::kSnowRateLimit;
        WriteValueBoxes();
    }
    // Set after the cap, so the thumb agrees with the box: 30 puts it at 3000.
    rateSlider.SetPos(Hundredths(precipitationRate));
}

void StratusDialog::OnEnabledClicked()
{
    // DrawCheckBox does not change the state, so the toggle happens here.
    enabledBox.checked = !enabledBox.checked;
    enabled = enabledBox.checked;
}

void StratusDialog::DrawContents()
{
    struct Row {
        const char* label;
        int boxId;
        // References, so drawing a row moves the dialog's own slider and shows the current text.
        const std::string& box;
        int sliderId;
        SliderControl& slider;
    };
    const Row rows[] = {
        {"Altitude:", kAltitudeBox, altitudeBox, kAltitudeSlider, altitudeSlider},
        {"Thickness:", kThicknessBox, thicknessBox, kThicknessSlider, thicknessSlider},
        {"Coverage:", kCoverageBox, coverageBox, kCoverageSlider, coverageSlider},
    };
    for (const Row& row : rows) {
        DrawLabel(row.label);
        ImGui::SameLine(150.0f);
        DrawValueBox(row.boxId, row.box, 70.0f);
        if (DrawSlider(row.sliderId, row.slider, 300.0f))
            OnReleasedCapture(row.sliderId);
    }
    ImGui::Spacing();
    DrawLabel("Precipitation Type");
    if (int clicked = precipitation.Draw())
        OnPrecipitationClicked(clicked);
    DrawLabel("Precipitation Rate:");
    ImGui::SameLine(150.0f);
    DrawValueBox(kRateBox, rateBox, 70.0f);
    if (DrawSlider(kRateSlider, rateSlider, 300.0f))
        OnReleasedCapture(kRateSlider);
    if (DrawCheckBox(kEnabledBox, "Enabled", enabledBox))
        OnEnabledClicked();
    DrawOkCancel();
}
