/*
 * The caller fills altitude and enabled before opening the box and reads them afterwards. Edits
 * reach them at once and Cancel does not restore them, so the result decides whether they count.
 */
#pragma once
// "Edit Cirrus Deck": the deck's altitude and whether it is shown.
#include "CDialog.h"
#include "DialogControls.h"

class CirrusDialog : public CDialog {
public:
    static constexpr const char* kCaption = "Edit Cirrus Deck";
    enum ControlId { kEnabledBox = 1015, kAltitudeBox = 1026, kAltitudeSlider = 1027 };

    const char* Caption() const override { return kCaption; }
    void OnInitDialog() override;
    void DrawContents() override;
    void OnReleasedCapture(int sliderId);
    void OnEnabledClicked();

    double altitude = 0.0;
    bool enabled = false;

    SliderControl altitudeSlider;
    std::string altitudeBox;
    ButtonControl enabledBox;
};
