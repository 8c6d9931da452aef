/*
 * Edits a date, a time of day, a zone and a daylight-saving flag on copies held by the controls.
 * The fields change only in StoreFields, which OnOK reaches directly or, for a changed zone,
 * through a message box, so Cancel leaves them untouched.
 */
#include "CDatePicker.h"

#include "ControlMap.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

const std::vector<CDatePicker::TimeZone>& CDatePicker::TimeZones()
{
    static const std::vector<TimeZone> zones = [] {
        std::vector<TimeZone> list = {{"GMT", 0}, {"CET", 1}, {"EET", 2}, {"BT", 3}, {"CCT", 8}, {"JST", 9},
            {"GST", 10}, {"IDLE", 12}, {"WAT", -1}, {"AT", -2}, {"AST", -4}, {"EST", -5}, {"CST", -6}, {"MST", -7},
            {"PST", -8}, {"YST", -9}, {"AHST", -10}, {"NT", -11}, {"IDLW", -12}};
        // zoneSelection indexes this sorted order, not the order written above; GMT comes after
        // EST, for example.
        std::sort(list.begin(), list.end(),
            [](const TimeZone& a, const TimeZone& b) { return std::strcmp(a.abbreviation, b.abbreviation) < 0; });
        return list;
    }();
    return zones;
}

void CDatePicker::OnInitDialog()
{
    DateTimeValue value;
    value.year = year;
    value.month = month;
    value.day = day;
    value.hour = hour;
    value.minute = minute;
    value.second = second;
    datePicker.SetTime(value);
    timePicker.SetTime(value);
    daylightSavingBox.checked = daylightSaving;
    // Stays -1 when no listed zone has the offset, such as 5. The listed offsets all differ, so at
    // most one entry matches.
    zoneSelection = -1;
    const std::vector<TimeZone>& zones = TimeZones();
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (zones[i].offset == timeZone)
            zoneSelection = static_cast<int>(i);
}

void CDatePicker::OnOK()
{
    if (zoneSelection < 0) {
        StoreFields(timeZone);
        return;
    }
    const int offset = TimeZones()[zoneSelection].offset;
    // Going from EST to PST changes -5 to -8, so the box stays open under the reminder and the
    // fields are stored once it is dismissed.
    if (offset != timeZone)
        MessageBox(kReminder, [this, offset] { StoreFields(offset); });
    else
        StoreFields(offset);
}

void CDatePicker::StoreFields(int offset)
{
    timeZone = offset;
    // Both pickers were given the full date and time, but only the date part of this one counts,
    // and only the time part of the other.
    const DateTimeValue& date = datePicker.GetTime();
    year = date.year;
    month = date.month;
    day = date.day;
    const DateTimeValue& time = timePicker.GetTime();
    hour = time.hour;
    minute = time.minute;
    second = time.second;
    daylightSaving = daylightSavingBox.checked;
    // Named with its class to reach the base version; a plain OnOK would come back to the override
    // here and recurse without end.
    CDialog::OnOK();
}

void CDatePicker::DrawContents()
{
    DrawLabel("Simulated Date (year, month, day)");
    datePicker.DrawDate(kDatePicker);
    DrawLabel("Simulated Time (hour, minute, second)");
    timePicker.DrawTime(kTimePicker);
    ImGui::Spacing();
    DrawLabel("Simulated Time Zone");
    const std::vector<TimeZone>& zones = TimeZones();
    ImGui::PushID(kTimeZoneBox);
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::BeginCombo("##zone", zoneSelection >= 0 ? zones[zoneSelection].abbreviation : "")) {
        for (std::size_t i = 0; i < zones.size(); ++i) {
            const bool selected = static_cast<int>(i) == zoneSelection;
            if (ImGui::Selectable(zones[i].abbreviation, selected))
                zoneSelection = static_cast<int>(i);
            if (selected)
                ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    ControlMap::RecordLastItem(kTimeZoneBox);
    ImGui::PopID();
    if (DrawCheckBox(kDaylightSavingBox, "Daylight Savings Time", daylightSavingBox))
        daylightSavingBox.checked = !daylightSavingBox.checked;
    DrawOkCancel();
}
