// Host geometry drawn as sea surface in flat worlds (and the near-camera mesh):
// the host's vertices, placed by marv_modelMatrix in world coordinates, are
// displaced by the FFT wave field, the wakes and the breakers.
// Matrices arrive row-major with the row-vector convention, so M * v in GLSL
// is the library's v x M; marv_basis * v takes a world vector to east, north, up.

#ifdef OPENGL32
in vec3 vertex;
#define MARV_PATCH_VERTEX vec4(vertex, 1.0)
#else
#define MARV_PATCH_VERTEX gl_Vertex
#endif

#include "projgrid-vertex-outputs.glsl"

// The host's patches are no grid: the wakes draw their finest detail on them.
void marvGridCell(out vec3 first, out vec3 second)
{
    first = vec3(0.0);
    second = vec3(0.0);
}

void main()
{
    vec4 world = marv_modelMatrix * MARV_PATCH_VERTEX;
    vec3 worldPosition = world.xyz / world.w;
    vec3 position = vec3(worldPosition - marv_cameraPos);
    vec3 local = marv_basis * worldPosition;
    vec3 up = marv_invBasis * vec3(0.0, 0.0, 1.0);
    vec2 texCoord = local.xy / marv_textureSize;

    vec4 waves;
    vec4 wash;
    vec2 wakeSlope;
    vec3 wakePoint = marvWakePoint(position, local);
    vec3 displacement = marvSurfaceDisplacement(position, worldPosition, local, up, wakePoint, texCoord, waves, wash, wakeSlope);
    displacement = user_water_vertex(local, displacement);
    waves.z = displacement.z;

    vec3 offset = marv_invBasis * displacement;
    vec3 displaced = position + offset;

    marv_vPosition = displaced;
    marv_vUp = up;
    marv_vSkyLight = marvSkyLight(up);
    marv_vTexCoord = texCoord;
    marv_vWaves = waves;
    marv_vWash = wash;
    marv_vWakeSlope = wakeSlope;

    // In flat worlds the patch's modelview keeps the camera translation.
    vec4 clip = marv_projection * (marv_modelview * vec4(worldPosition + offset, 1.0));
    clip.z += marv_depthOffset * clip.w;
    user_water_clip(displaced, clip);
    marv_vClip = clip;
    gl_Position = clip;
}
