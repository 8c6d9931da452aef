#pragma once
// "Edit Stratus Deck": altitude, thickness, coverage, precipitation and
// whether the deck is shown.
#include "CDialog.h"
#include "DialogControls.h"
#include "PrecipitationRadios.h"

class StratusDialog : public CDialog {
public:
    static constexpr const char* kCaption = "Edit Stratus Deck";
    enum ControlId {
        kEnabledBox = 1015,
        kAltitudeSlider = 1016,
        kThicknessSlider = 1017,
        kAltitudeBox = 1019,
        kThicknessBox = 1020,
        kCoverageSlider = 1021,
        kRateSlider = 1022,
        kCoverageBox = 1023,
        kRateBox = 1050,
    };

    const char* Caption() const override { return kCaption; }
    void OnInitDialog() override;
    void DrawContents() override;
    void OnReleasedCapture(int sliderId);
    // The precipitation radios check themselves when clicked (automatic
    // radios), then tell the dialog.
    void OnPrecipitationClicked(int radioId);
    void OnEnabledClicked();

    double altitude = 0.0;
    double coverage = 0.0; // 0 to 1
    double thickness = 0.0;
    bool enabled = false;
    int precipitationType = 1;
    double precipitationRate = 10.0;

    SliderControl altitudeSlider;
    SliderControl thicknessSlider;
    SliderControl coverageSlider;
    SliderControl rateSlider;
    std::string altitudeBox;
    std::string thicknessBox;
    std::string coverageBox;
    std::string rateBox;
    PrecipitationRadios precipitation;
    ButtonControl enabledBox;

private:
    void WriteValueBoxes();
};
