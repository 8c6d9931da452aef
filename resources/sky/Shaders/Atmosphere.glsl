// The atmosphere seen from space, dark on the planet's night side.
#define EARTH_SHADOW

#include "AtmosphereProgram.glsl"
