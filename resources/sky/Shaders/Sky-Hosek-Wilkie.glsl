// Hosek-Wilkie daylight sky with Preetham twilight and moonlight, tone mapped.
#define SKY_TONE_MAPPED
#define SKY_MOON
#define SKY_HOSEK_WILKIE

#include "SkyProgram.glsl"
