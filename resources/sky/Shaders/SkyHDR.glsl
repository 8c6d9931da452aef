// Preetham sky lit by sun and moon, without tone mapping.
#define SKY_MOON

#include "SkyProgram.glsl"
