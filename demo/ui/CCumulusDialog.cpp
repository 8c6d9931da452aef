/*
 * Keeps three things in step while a cloud deck is edited: the public fields, the sliders and
 * radios, and the text boxes. The fields are the master copy. Opening the box copies them to the
 * controls, and a user's change goes through one of the On handlers into a field, after which
 * UpdateControls adjusts the fields to the type and refreshes the controls from them. Edits reach
 * the fields at once, even if Cancel follows, so the box's result is what tells whether they were
 * accepted.
 */
#include "CCumulusDialog.h"

#include "ControlMap.h"

#include <imgui.h>

#include <algorithm>

namespace {

// The deck types the dialog offers.
constexpr int kMediocris = 3;
constexpr int kCongestus = 4;
constexpr int kCumulonimbus = 6;
constexpr int kStratocumulus = 7;

// An id outside the three cases falls to congestus, which is also the radio checked for a type the
// dialog does not offer.
int TypeOfRadio(int radioId)
{
    switch (radioId) {
    case CCumulusDialog::kMediocrisRadio: return kMediocris;
    case CCumulusDialog::kCumulonimbusRadio: return kCumulonimbus;
    case CCumulusDialog::kStratocumulusRadio: return kStratocumulus;
    default: return kCongestus;
    }
}

} // namespace

void CCumulusDialog::OnInitDialog()
{
    // These starting ranges last only for a type UpdateControls does not know; for the four it
    // knows it sets its own.
    baseSlider.SetRange(1000, 5000);
    baseSlider.SetPageSize(500);
    coverageSlider.SetRange(1, 40);
    coverageSlider.SetPageSize(5);
    sizeSlider.SetRange(10000, 80000);
    sizeSlider.SetPageSize(5000);
    baseSlider.SetPos(static_cast<int>(baseAltitude));
    coverageSlider.SetPos(Hundredths(coverage));
    sizeSlider.SetPos(static_cast<int>(size));
    sizeLabel = kDeckSizeLabel;
    UpdateControls();
    // Repeats the radio choice of UpdateControls for the sake of the default case: with an unknown
    // type UpdateControls checks no radio, so congestus is checked here while the type field keeps
    // its value.
    switch (type) {
    case kMediocris: CheckTypeRadio(kMediocrisRadio); break;
    case kCumulonimbus: CheckTypeRadio(kCumulonimbusRadio); break;
    case kStratocumulus: CheckTypeRadio(kStratocumulusRadio); break;
    default: CheckTypeRadio(kCongestusRadio); break;
    }
    enabledBox.checked = enabled;
    precipitation.CheckOnly(PrecipitationRadios::RadioOf(precipitationType));
}

void CCumulusDialog::CheckTypeRadio(int radioId)
{
    congestusRadio.checked = radioId == kCongestusRadio;
    mediocrisRadio.checked = radioId == kMediocrisRadio;
    cumulonimbusRadio.checked = radioId == kCumulonimbusRadio;
    stratocumulusRadio.checked = radioId == kStratocumulusRadio;
}

// Works in a fixed order: adjust the fields for the type, set the slider ranges, then place the
// sliders from the adjusted fields and format the boxes. It runs again after each slider release
// and type click, so a field already within its limits must pass through unchanged.
void CCumulusDialog::UpdateControls()
{
    bool known = true;
    switch (type) {
    case kMediocris:
        coverageSlider.EnableWindow(true);
        // The coverage field is a fraction while the slider counts hundredths, so the cap of 0.25
        // matches the slider's top of 25.
        coverage = std::min(coverage, 0.25);
        coverageSlider.SetRange(10, 25);
        size = std::max(size, 10000.0);
        sizeSlider.SetRange(10000, 80000);
        sizeLabel = kDeckSizeLabel;
        baseAltitude = std::max(baseAltitude, 1000.0);
        baseSlider.SetRange(1000, 5000);
        CheckTypeRadio(kMediocrisRadio);
        break;
    case kCongestus:
        coverageSlider.EnableWindow(true);
        coverage = std::min(coverage, 1.0);
        coverageSlider.SetRange(1, 100);
        size = std::max(size, 10000.0);
        sizeSlider.SetRange(10000, 150000);
        sizeLabel = kDeckSizeLabel;
        baseAltitude = std::max(baseAltitude, 1000.0);
        baseSlider.SetRange(1000, 5000);
        CheckTypeRadio(kCongestusRadio);
        break;
    case kCumulonimbus:
        // One thunderhead: its coverage does not apply.
        coverageSlider.EnableWindow(false);
        // A size beyond the range is replaced by a typical one, not cut to the limit: a 40000 deck
        // becomes a 5000 cloud, while 8000 stays. The base below works alike, 4500 becoming 1000.
        // Going back to a deck type raises the size to at least 10000 again.
        if (size > 10000.0)
            size = 5000.0;
        sizeSlider.SetRange(1000, 10000);
        sizeLabel = kCloudSizeLabel;
        if (baseAltitude > 4000.0)
            baseAltitude = 1000.0;
        baseSlider.SetRange(0, 4000);
        CheckTypeRadio(kCumulonimbusRadio);
        break;
    case kStratocumulus:
        coverageSlider.EnableWindow(true);
        coverage = std::min(coverage, 1.0);
        coverageSlider.SetRange(1, 100);
        // Both ends are limited here, so an 80000 deck shrinks to 30000 and a 5000 cloud grows to
        // 10000.
        size = std::clamp(size, 10000.0, 30000.0);
        sizeSlider.SetRange(10000, 30000);
        sizeLabel = kDeckSizeLabel;
        baseAltitude = std::max(baseAltitude, 2000.0);
        baseSlider.SetRange(2000, 8000);
        CheckTypeRadio(kStratocumulusRadio);
        break;
    default: known = false; break;
    }
    // For an unknown type the three sliders stay where they are; the boxes below still show the
    // fields.
    if (known) {
        coverageSlider.SetPos(Hundredths(coverage));
        sizeSlider.SetPos(static_cast<int>(size));
        baseSlider.SetPos(static_cast<int>(baseAltitude));
    }
    baseBox = FormatWhole(baseAltitude);
    coverageBox = FormatFixed("%5.2f%%", coverage * 100.0);
    sizeBox = FormatWhole(size);
    rateBox = FormatFixed("%5.2f", precipitationRate);
    // The rate slider also counts hundredths and is the same for each type: 0 to 3000 stands for 0
    // to 30.00.
    rateSlider.SetRange(0, 3000);
    rateSlider.SetPageSize(100);
    rateSlider.SetPos(Hundredths(precipitationRate));
}

// Turns the slider's whole number back into the field's unit, so a rate slider at 250 stores 2.5.
// An unknown id changes nothing and skips the refresh.
void CCumulusDialog::OnReleasedCapture(int sliderId)
{
    switch (sliderId) {
    case kBaseSlider: baseAltitude = baseSlider.GetPos(); break;
    case kCoverageSlider: coverage = coverageSlider.GetPos() * 0.01; break;
    case kSizeSlider: size = sizeSlider.GetPos(); break;
    case kRateSlider: precipitationRate = rateSlider.GetPos() * 0.01; break;
    default: return;
    }
    UpdateControls();
}

void CCumulusDialog::OnTypeClicked(int radioId)
{
    type = TypeOfRadio(radioId);
    UpdateControls();
}

void CCumulusDialog::OnPrecipitationClicked(int radioId)
{
    precipitationType = PrecipitationRadios::TypeOf(radioId);
    precipitation.CheckOnly(radioId);
    // With no precipitation the rate is left as it was, so it is still there when another kind is
    // picked.
    if (radioId == PrecipitationRadios::kNone)
        return;
    // Kinds other than rain have a lower top rate; the refresh below then moves the slider and box
    // to the lowered value.
    if (radioId != PrecipitationRadios::kRain)
        precipitationRate = std::min(precipitationRate, PrecipitationRadios::kSnowRateLimit);
    UpdateControls();
}

void CCumulusDialog::OnEnabledClicked()
{
    enabledBox.checked = !enabledBox.checked;
    enabled = enabledBox.checked;
}

void CCumulusDialog::DrawContents()
{
    DrawLabel("Cloud Type");
    const struct {
        int id;
        const char* label;
        // A reference, so radios drawn later in the loop already see the state a click has just
        // set.
        const ButtonControl& radio;
    } types[] = {{kMediocrisRadio, "Cumulus Mediocris", mediocrisRadio},
        {kCongestusRadio, "Cumulus Congestus", congestusRadio},
        {kCumulonimbusRadio, "Cumulonimbus", cumulonimbusRadio},
        {kStratocumulusRadio, "Stratocumulus", stratocumulusRadio}};
    for (int i = 0; i < 4; ++i) {
        // Odd entries join the line of the one before, giving two rows of two.
        if (i % 2)
            ImGui::SameLine(200.0f);
        if (DrawRadioButton(types[i].id, types[i].label, types[i].radio))
            OnTypeClicked(types[i].id);
    }
    ImGui::Spacing();

    DrawLabel("Cloud base height:");
    ImGui::SameLine(150.0f);
    DrawValueBox(kBaseBox, baseBox, 80.0f);
    if (DrawSlider(kBaseSlider, baseSlider, 380.0f))
        OnReleasedCapture(kBaseSlider);
    DrawLabel("Cloud coverage:");
    ImGui::SameLine(150.0f);
    DrawValueBox(kCoverageBox, coverageBox, 80.0f);
    if (DrawSlider(kCoverageSlider, coverageSlider, 380.0f))
        OnReleasedCapture(kCoverageSlider);
    ImGui::TextUnformatted(sizeLabel.c_str());
    // Must directly follow the text, because it records whichever item was drawn last.
    ControlMap::RecordLastItem(kSizeLabel);
    ImGui::SameLine(150.0f);
    DrawValueBox(kSizeBox, sizeBox, 80.0f);
    if (DrawSlider(kSizeSlider, sizeSlider, 380.0f))
        OnReleasedCapture(kSizeSlider);
    ImGui::Spacing();

    DrawLabel("Precipitation Type");
    // Draw gives the id of the clicked radio, or zero when there was no click.
    if (int clicked = precipitation.Draw())
        OnPrecipitationClicked(clicked);
    DrawLabel("Precipitation Rate:");
    ImGui::SameLine(150.0f);
    DrawValueBox(kRateBox, rateBox, 80.0f);
    if (DrawSlider(kRateSlider, rateSlider, 380.0f))
        OnReleasedCapture(kRateSlider);
    if (DrawCheckBox(kEnabledBox, "Enabled", enabledBox))
        OnEnabledClicked();
    DrawOkCancel();
}
