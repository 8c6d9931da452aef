// The atmosphere seen from space, lit all round.
#include "AtmosphereProgram.glsl"
