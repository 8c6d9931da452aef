/*
 * Splits each signed coordinate into a magnitude box and a pair of radio buttons when the dialog
 * opens, and joins them again on OK. In between only the boxes and buttons change; latitude and
 * longitude keep their old values.
 */
#include "LocationDialog.h"

#include <HalvanePlatform/NumberParse.h>

#include <imgui.h>

#include <cmath>

void LocationDialog::OnInitDialog()
{
    latitudeBox = FormatFixed("%5.2f", std::fabs(latitude));
    longitudeBox = FormatFixed("%5.2f", std::fabs(longitude));
    // -33.87 shows as 33.87 with South checked. Zero is not above 0, so it checks South and West.
    north.checked = latitude > 0.0;
    south.checked = !north.checked;
    east.checked = longitude > 0.0;
    west.checked = !east.checked;
}

void LocationDialog::OnRadioClicked(int radioId)
{
    switch (radioId) {
    case kNorthRadio:
    case kSouthRadio:
        north.checked = radioId == kNorthRadio;
        south.checked = !north.checked;
        break;
    case kEastRadio:
    case kWestRadio:
        east.checked = radioId == kEastRadio;
        west.checked = !east.checked;
        break;
    default: break;
    }
}

void LocationDialog::OnOK()
{
    // A typed negative number keeps its sign whichever button is checked.
    latitude = Platform::ParseDouble(latitudeBox.c_str());
    longitude = Platform::ParseDouble(longitudeBox.c_str());
    // Only a positive number is negated: 33.87 with South gives -33.87, and a typed -33.87 is not
    // flipped back.
    if (south.checked && latitude > 0.0)
        latitude = -latitude;
    if (west.checked && longitude > 0.0)
        longitude = -longitude;
    // The values are already stored; the base class's OnOK waits in the callback given to the
    // message box.
    MessageBox(kReminder, [this] { CDialog::OnOK(); });
}

void LocationDialog::DrawContents()
{
    DrawLabel("Degrees Latitude");
    DrawEditBox(kLatitudeBox, latitudeBox, 80.0f);
    ImGui::SameLine();
    if (DrawRadioButton(kNorthRadio, "North", north))
        OnRadioClicked(kNorthRadio);
    ImGui::SameLine();
    if (DrawRadioButton(kSouthRadio, "South", south))
        OnRadioClicked(kSouthRadio);
    ImGui::Spacing();
    DrawLabel("Degrees Longitude");
    DrawEditBox(kLongitudeBox, longitudeBox, 80.0f);
    ImGui::SameLine();
    if (DrawRadioButton(kEastRadio, "East", east))
        OnRadioClicked(kEastRadio);
    ImGui::SameLine();
    if (DrawRadioButton(kWestRadio, "West", west))
        OnRadioClicked(kWestRadio);
    DrawOkCancel();
}
