#pragma once
// The four precipitation radio buttons the deck dialogs share, and the
// highest rate the snows allow.
#include "DialogControls.h"

struct PrecipitationRadios {
    enum ControlId { kRain = 1051, kNone = 1053, kDrySnow = 1054, kWetSnow = 1055 };
    static constexpr double kSnowRateLimit = 30.0;
    static constexpr int kIds[4] = {kRain, kDrySnow, kWetSnow, kNone};

    // The precipitation type a radio stands for (a Welkara::PrecipitationType).
    static int TypeOf(int radioId);
    // The radio of a type; 0 for a type without one.
    static int RadioOf(int type);

    // Only the given radio checked (none for 0).
    void CheckOnly(int radioId);
    ButtonControl& Radio(int radioId);
    // Draws the four in a row; the id of the one clicked, else 0.
    int Draw();

    ButtonControl rain, drySnow, wetSnow, none;
};

// A value scaled by 100 for a slider in hundredths (or percent), to the
// nearest whole step: 0.29 shows as 29, not as the 28 that truncating
// 28.999999999999996 would give.
int Hundredths(double value);
