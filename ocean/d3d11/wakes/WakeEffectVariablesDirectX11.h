#pragma once
// The wake variables of the grid and patch effects: scalars, the wake
// texture, and three structure arrays ("circularWaves", "wakes", "washes")
// as long as the wake limits, whose members the wake manager writes.
namespace Marova {

enum CircularMember { CW_AMPLITUDE, CW_K, CW_HALF_WAVELENGTH, CW_RADIUS, CW_POSITION, CW_MEMBER_COUNT };
extern const char* const kCircularMembers[CW_MEMBER_COUNT];

enum KelvinMember {
    KW_AMPLITUDE, KW_POSITION, KW_SHIP_POSITION, KW_FOAM_AMOUNT, KW_HULL_WAKE_WIDTH, KW_HULL_WAKE_LENGTH_RECIPROCAL,
    KW_MEMBER_COUNT
};
extern const char* const kKelvinMembers[KW_MEMBER_COUNT];

enum WashMember {
    PW_WASH_WIDTH, PW_DELTA_POS, PW_PROP_POSITION, PW_DIST_FROM_SOURCE, PW_WASH_LENGTH, PW_ALPHA_START, PW_ALPHA_END,
    PW_MEMBER_COUNT
};
extern const char* const kWashMembers[PW_MEMBER_COUNT];

// The single variables: "doWakes" first (without it no wake is written), the wake texture last.
enum WakeVariable {
    WAKE_DO_WAKES, WAKE_WASH_LENGTH, WAKE_NUM_PROP_WASHES, WAKE_NUM_KELVIN_WAKES, WAKE_NUM_CIRCULAR_WAVES,
    WAKE_DISPLACEMENT_TEXTURE, WAKE_VARIABLE_COUNT
};
extern const char* const kWakeVariables[WAKE_VARIABLE_COUNT];

} // namespace Marova
