#pragma once
// "Set Wind": the wind's heading (degrees) and speed (metres per second),
// each on a slider whose value is taken when the mouse lets go of it and
// shown in the box beside it.
#include "CDialog.h"
#include "DialogControls.h"

class WindDialog : public CDialog {
public:
    static constexpr const char* kCaption = "Set Wind";
    enum ControlId { kHeadingSlider = 1045, kHeadingBox = 1046, kSpeedSlider = 1048, kSpeedBox = 1049 };

    const char* Caption() const override { return kCaption; }
    void OnInitDialog() override;
    void DrawContents() override;
    // The mouse let go of a slider.
    void OnReleasedCapture(int sliderId);

    double heading = 0.0;
    double speed = 0.0;

    SliderControl headingSlider;
    SliderControl speedSlider;
    std::string headingBox;
    std::string speedBox;
};
