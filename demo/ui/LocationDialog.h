#pragma once
// "Set Simulated Location": latitude and longitude as typed magnitudes with
// North/South and East/West buttons for their signs.
#include "CDialog.h"
#include "DialogControls.h"

class LocationDialog : public CDialog {
public:
    static constexpr const char* kCaption = "Set Simulated Location";
    static constexpr const char* kReminder = "Be sure your time zone is set to match this location!";
    enum ControlId {
        kNorthRadio = 1038,
        kSouthRadio = 1039,
        kLatitudeBox = 1040,
        kLongitudeBox = 1041,
        kEastRadio = 1043,
        kWestRadio = 1044,
    };

    const char* Caption() const override { return kCaption; }
    void OnInitDialog() override;
    void DrawContents() override;
    // Each button of a pair checks itself and unchecks the other.
    void OnRadioClicked(int radioId);
    // Takes both boxes with their signs, reminds of the time zone, then ends.
    void OnOK() override;

    double latitude = 0.0;  // degrees, north positive
    double longitude = 0.0; // degrees, east positive

    std::string latitudeBox;
    std::string longitudeBox;
    ButtonControl north, south, east, west;
};
