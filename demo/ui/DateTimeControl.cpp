/*
 * Keeps one date and time valid while it is edited through number fields. SetTime and the draw
 * methods limit each part to its range, and the day is checked again whenever the year or month
 * may have changed.
 */
#include "DateTimeControl.h"

#include "ControlMap.h"

#include <imgui.h>

#include <algorithm>

namespace {

// One spin field; true when it changed.
bool DrawField(const char* id, int& value, int minimum, int maximum, float width)
{
    // Edited as a copy, because SpinField needs the old value to tell a step past the end from a
    // typed number.
    int typed = value;
    ImGui::SetNextItemWidth(width);
    if (!ImGui::InputInt(id, &typed, 1, 1))
        return false;
    value = DateTimeControl::SpinField(value, typed, minimum, maximum);
    return true;
}

} // namespace

int DateTimeControl::DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Makes 2024 and 2000 leap years but not 1900.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[std::clamp(month, 1, 12) - 1];
}

int DateTimeControl::SpinField(int previous, int typed, int minimum, int maximum)
{
    // One step past an end wraps around: month 12 to 13 gives 1, and 1 to 0 gives 12. Typing 13
    // over 5 is no such step and is cut to 12.
    if (previous == maximum && typed == maximum + 1)
        return minimum;
    if (previous == minimum && typed == minimum - 1)
        return maximum;
    return std::clamp(typed, minimum, maximum);
}

void DateTimeControl::SetTime(const DateTimeValue& value)
{
    m_value.year = std::clamp(value.year, kFirstYear, kLastYear);
    m_value.month = std::clamp(value.month, 1, 12);
    m_value.day = value.day;
    m_value.hour = std::clamp(value.hour, 0, 23);
    m_value.minute = std::clamp(value.minute, 0, 59);
    m_value.second = std::clamp(value.second, 0, 59);
    // Must come after year and month are set, as they decide the limit: 31 February 2023 becomes
    // 28.
    KeepDayInMonth();
}

void DateTimeControl::KeepDayInMonth()
{
    m_value.day = std::clamp(m_value.day, 1, DaysInMonth(m_value.year, m_value.month));
}

void DateTimeControl::DrawDate(int id)
{
    ImGui::PushID(id);
    ImGui::BeginGroup();
    DrawField("##year", m_value.year, kFirstYear, kLastYear, 100.0f);
    ImGui::SameLine();
    DrawField("##month", m_value.month, 1, 12, 80.0f);
    ImGui::SameLine();
    DrawField("##day", m_value.day, 1, DaysInMonth(m_value.year, m_value.month), 80.0f);
    // Needed even when the day field was not touched: changing 31 January to April leaves day 30.
    KeepDayInMonth();
    ImGui::EndGroup();
    // After EndGroup the fields count as one item, so a single place covers them all.
    ControlMap::RecordLastItem(id);
    ImGui::PopID();
}

void DateTimeControl::DrawTime(int id)
{
    ImGui::PushID(id);
    ImGui::BeginGroup();
    DrawField("##hour", m_value.hour, 0, 23, 80.0f);
    ImGui::SameLine();
    DrawField("##minute", m_value.minute, 0, 59, 80.0f);
    ImGui::SameLine();
    DrawField("##second", m_value.second, 0, 59, 80.0f);
    ImGui::EndGroup();
    ControlMap::RecordLastItem(id);
    ImGui::PopID();
}
