// Hosek-Wilkie daylight sky with Preetham twilight and moonlight, without tone mapping.
#define SKY_MOON
#define SKY_HOSEK_WILKIE

#include "SkyProgram.glsl"
