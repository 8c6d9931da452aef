#pragma once
// The date and time pickers of the time dialog. Like the pickers they stand
// for, they always hold a valid value: a value given from outside is kept
// within each field's range (the day within its month), typing past a field's
// range stops at its end, and the spin buttons wrap around.
struct DateTimeValue {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class DateTimeControl {
public:
    // Years the pickers show.
    static constexpr int kFirstYear = 1601;
    static constexpr int kLastYear = 9999;

    void SetTime(const DateTimeValue& value);
    const DateTimeValue& GetTime() const { return m_value; }

    // The date picker (year, month, day) or the time picker (hour, minute,
    // second) drawn as three spin fields, recorded under the id.
    void DrawDate(int id);
    void DrawTime(int id);

    // A field's new value as a spin field reports it: one step past either
    // end wraps to the other, anything else stops at the ends.
    static int SpinField(int previous, int typed, int minimum, int maximum);
    static int DaysInMonth(int year, int month);

private:
    void KeepDayInMonth();

    DateTimeValue m_value;
};
