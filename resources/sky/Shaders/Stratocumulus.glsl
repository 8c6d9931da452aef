// The volumetric stratocumulus program (see StratocumulusProgram.glsl).
#include "StratocumulusProgram.glsl"
