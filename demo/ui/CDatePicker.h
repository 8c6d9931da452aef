#pragma once
// "Set Simulated Time": the simulated date, time of day, time zone and
// daylight-saving flag.
#include "CDialog.h"
#include "DateTimeControl.h"
#include "DialogControls.h"

#include <vector>

class CDatePicker : public CDialog {
public:
    static constexpr const char* kCaption = "Set Simulated Time";
    static constexpr const char* kReminder = "Be sure your location is set to match this time zone!";
    enum ControlId { kDatePicker = 1028, kTimePicker = 1029, kTimeZoneBox = 1032, kDaylightSavingBox = 1033 };

    struct TimeZone {
        const char* abbreviation;
        int offset; // whole hours east of universal time
    };
    // The zones the list offers, in the list's (alphabetical) order.
    static const std::vector<TimeZone>& TimeZones();

    const char* Caption() const override { return kCaption; }
    void OnInitDialog() override;
    void DrawContents() override;
    // Takes the pickers, the zone and the flag; a changed zone is reminded of
    // first. With no zone chosen the zone stays as it was.
    void OnOK() override;

    int timeZone = 0;
    int hour = 0, minute = 0, second = 0;
    int year = 0, month = 0, day = 0;
    bool daylightSaving = false;

    DateTimeControl datePicker;
    DateTimeControl timePicker;
    int zoneSelection = -1; // index into TimeZones(), -1 for none
    ButtonControl daylightSavingBox;

private:
    void StoreFields(int offset);
};
