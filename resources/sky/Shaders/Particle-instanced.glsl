// Rain drawn instanced: five view classes of ten oscillation images each.
#define WK_STREAK_IMAGES 50
#include "ParticleStreaksInstanced.glsl"
