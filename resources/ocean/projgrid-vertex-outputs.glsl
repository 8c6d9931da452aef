// The grid and patch vertex shaders' outputs to the fragment shader, and the
// host's vertex hooks (user-vert-functions.glsl).

#ifdef OPENGL32
#define MARV_OUT out
#else
#define MARV_OUT varying
#endif

MARV_OUT vec3 marv_vPosition;   // camera-relative world position of the displaced surface
MARV_OUT vec3 marv_vUp;         // world up at the point
MARV_OUT vec2 marv_vTexCoord;   // wave texture coordinates (tiles)
MARV_OUT vec4 marv_vWaves;      // x wake foam, y breaker foam, z wave height, w water depth
MARV_OUT vec4 marv_vWash;       // xy wash texture coordinates, z wash alpha, w hull-wake foam
MARV_OUT vec2 marv_vWakeSlope;  // the wakes' height gradient along east and north
MARV_OUT vec4 marv_vClip;       // clip position, for screen-space lookups
MARV_OUT vec3 marv_vSkyLight;   // the sky's light on the water (marvSkyLight)

vec3 user_water_vertex(in vec3 localPosition, in vec3 displacement);
void user_water_clip(in vec3 cameraRelativePosition, inout vec4 clipPosition);
