// The volumetric stratocumulus program in high dynamic range: colours unclamped.
#define STRATOCUMULUS_HDR
#include "StratocumulusProgram.glsl"
