/*
 * Translates between radio ids, type numbers 0 to 3 and the four button states, and draws the row.
 * Draw only reports a click; the caller then checks the button through CheckOnly.
 */
#include "PrecipitationRadios.h"

#include <imgui.h>

#include <cmath>

int PrecipitationRadios::TypeOf(int radioId)
{
    switch (radioId) {
    case kRain: return 1;
    case kDrySnow: return 2;
    case kWetSnow: return 3;
    default: return 0;
    }
}

int PrecipitationRadios::RadioOf(int type)
{
    switch (type) {
    case 0: return kNone;
    case 1: return kRain;
    case 2: return kDrySnow;
    case 3: return kWetSnow;
    default: return 0;
    }
}

ButtonControl& PrecipitationRadios::Radio(int radioId)
{
    switch (radioId) {
    case kRain: return rain;
    case kDrySnow: return drySnow;
    case kWetSnow: return wetSnow;
    default: return none;
    }
}

void PrecipitationRadios::CheckOnly(int radioId)
{
    // An id outside kIds matches nothing, so it clears all four.
    for (int id : kIds)
        Radio(id).checked = id == radioId;
}

int PrecipitationRadios::Draw()
{
    // In the order of kIds, since one index picks both.
    static const char* const kLabels[4] = {"Rain", "Dry Snow", "Wet Snow", "None"};
    int clicked = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            ImGui::SameLine();
        if (DrawRadioButton(kIds[i], kLabels[i], Radio(kIds[i])))
            clicked = kIds[i];
    }
    return clicked;
}

int Hundredths(double value)
{
    // Halves round away from zero: 0.125 gives 12.5 and then 13.
    return static_cast<int>(std::lround(value * 100.0));
}
