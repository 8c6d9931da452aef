// Sleet drawn instanced: ten pellet images.
#define WK_STREAK_IMAGES 10
#include "ParticleStreaksInstanced.glsl"
