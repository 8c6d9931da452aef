/*
 * Holds the shader-side names of the wake variables, indexed by the enums in the header, so each
 * array must keep exactly the order of its enum.
 */
#include "WakeEffectVariablesDirectX11.h"

namespace Marova {

// A surplus name does not compile, but a forgotten one leaves a null pointer at the end.
const char* const kCircularMembers[CW_MEMBER_COUNT] = {"amplitude", "k", "halfWavelength", "radius", "position"};
const char* const kKelvinMembers[KW_MEMBER_COUNT] = {"amplitude",  "position",      "shipPosition",
                                                     "foamAmount", "hullWakeWidth", "hullWakeLengthReciprocal"};
const char* const kWashMembers[PW_MEMBER_COUNT] = {"washWidth",  "deltaPos",   "propPosition", "distFromSource",
                                                   "washLength", "alphaStart", "alphaEnd"};
const char* const kWakeVariables[WAKE_VARIABLE_COUNT] = {"doWakes",        "washLength",       "numPropWashes",
                                                    "numKelvinWakes", "numCircularWaves", "displacementTexture"};

} // namespace Marova
