#pragma once
// "Edit Cumulus Deck": the deck's type (mediocris, congestus, cumulonimbus
// or stratocumulus), base, coverage, size, precipitation and whether it is
// shown. Each type keeps its sliders within its own ranges.
#include "CDialog.h"
#include "DialogControls.h"
#include "PrecipitationRadios.h"

class CCumulusDialog : public CDialog {
public:
    static constexpr const char* kCaption = "Edit Cumulus Deck";
    static constexpr const char* kDeckSizeLabel = "Cloud deck size:";
    static constexpr const char* kCloudSizeLabel = "Cloud size:";
    enum ControlId {
        kBaseSlider = 1000,
        kCoverageSlider = 1001,
        kCongestusRadio = 1006,
        kMediocrisRadio = 1007,
        kCumulonimbusRadio = 1008,
        kEnabledBox = 1009,
        kBaseBox = 1010,
        kCoverageBox = 1011,
        kSizeSlider = 1012,
        kSizeLabel = 1013,
        kSizeBox = 1014,
        kStratocumulusRadio = 1015,
        kRateSlider = 1022,
        kRateBox = 1050,
    };

    const char* Caption() const override { return kCaption; }
    void OnInitDialog() override;
    void DrawContents() override;
    void OnReleasedCapture(int sliderId);
    void OnTypeClicked(int radioId);
    void OnPrecipitationClicked(int radioId);
    void OnEnabledClicked();

    double baseAltitude = 0.0;
    double size = 0.0;
    double coverage = 0.0; // 0 to 1
    int type = 0;          // a Welkara::CloudType
    bool enabled = false;
    int precipitationType = 0;
    double precipitationRate = 0.0;

    SliderControl baseSlider;
    SliderControl coverageSlider;
    SliderControl sizeSlider;
    SliderControl rateSlider;
    std::string baseBox;
    std::string coverageBox;
    std::string sizeLabel;
    std::string sizeBox;
    std::string rateBox;
    ButtonControl congestusRadio, mediocrisRadio, cumulonimbusRadio, stratocumulusRadio;
    PrecipitationRadios precipitation;
    ButtonControl enabledBox;

private:
    // The sliders' ranges and the fields kept within them for the type, the
    // type radios, the value boxes and the rate slider.
    void UpdateControls();
    void CheckTypeRadio(int radioId);
};
