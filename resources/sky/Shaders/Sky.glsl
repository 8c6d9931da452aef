// Preetham sky of one light (the brighter of sun and moon), tone mapped.
#define SKY_TONE_MAPPED

#include "SkyProgram.glsl"
