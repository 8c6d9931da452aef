// Preetham sky lit by sun and moon, tone mapped.
#define SKY_TONE_MAPPED
#define SKY_MOON

#include "SkyProgram.glsl"
