#pragma once
// The controls of the settings dialogs, as state the dialogs' handlers set and
// read (like the control objects of a dialog template), and their drawing
// with Dear ImGui inside the dialog's window. A drawing function reports what
// the user did in this picture; the dialog turns that into its handlers.
//
// Each drawn control is recorded with its id in the ControlMap, so that tests
// can find where to click.
#include <string>

// A trackbar: an integer position within a range. Setting the range or the
// position keeps the position inside the range, as a trackbar does. The page
// size is kept for the dialogs' rules; the drawn slider jumps to where it is
// clicked instead of paging.
class SliderControl {
public:
    void SetRange(int minimum, int maximum);
    void SetPos(int position);
    void SetPageSize(int page) { m_page = page; }
    int GetPos() const { return m_position; }
    int GetRangeMin() const { return m_minimum; }
    int GetRangeMax() const { return m_maximum; }
    int GetPageSize() const { return m_page; }
    void EnableWindow(bool enabled) { m_enabled = enabled; }
    bool IsWindowEnabled() const { return m_enabled; }

private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    int m_page = 10;
    bool m_enabled = true;
};

// A check box or radio button: whether it is checked.
struct ButtonControl {
    bool checked = false;
};

// Slider: the thumb follows the mouse while it is dragged (the position
// changes as the user drags); true in the picture in which the mouse lets go
// of it, the trackbar's released-capture notification. Keys never move it.
bool DrawSlider(int id, SliderControl& slider, float width = 200.0f);
// A box showing a value the dialog sets (a slider's): framed like a field,
// but it takes no focus, caret or typing.
void DrawValueBox(int id, const std::string& text, float width = 80.0f);
// An editable box; true when the text changed.
bool DrawEditBox(int id, std::string& text, float width = 80.0f);
// True when clicked; the checked state is left to the dialog's handler.
bool DrawCheckBox(int id, const char* label, const ButtonControl& box);
bool DrawRadioButton(int id, const char* label, const ButtonControl& button);
// A push button; true when clicked.
bool DrawPushButton(int id, const char* label, float width = 72.0f);

// A label above the next control.
void DrawLabel(const char* text);

// "%d" of a value truncated toward zero, and "%5.2f" forms.
std::string FormatWhole(double value);
std::string FormatFixed(const char* format, double value);
