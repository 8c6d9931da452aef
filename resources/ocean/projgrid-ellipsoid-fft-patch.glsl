// Host geometry drawn as sea surface on round worlds (and the near-camera mesh):
// the host's vertices, placed by marv_modelMatrix relative to the camera, are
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
    // On round worlds patch positions are relative to the camera, as the
    // near-camera mesh's matrix places them.
    vec4 world = marv_modelMatrix * MARV_PATCH_VERTEX;
    vec3 position = world.xyz / world.w;
    vec3 worldPosition = position + vec3(marv_cameraPos);
    vec3 up = normalize(worldPosition * marv_oneOverRadii * marv_oneOverRadii);
    vec3 local = marvTangentCoordinates(position);
    vec2 texCoord = local.xy / marv_textureSize;

    vec4 waves;
    vec4 wash;
    vec2 wakeSlope;
    vec3 wakePoint = marvWakePoint(position, marv_basis * worldPosition);
    vec3 displacement = marvSurfaceDisplacement(position, worldPosition, local, up, wakePoint, texCoord, waves, wash, wakeSlope);
    displacement = user_water_vertex(local, displacement);
    waves.z = displacement.z;

    vec3 offset = marv_east * displacement.x + marv_north * displacement.y + up * displacement.z;
    vec3 displaced = position + offset;

    marv_vPosition = displaced;
    marv_vUp = up;
    marv_vSkyLight = marvSkyLight(up);
    marv_vTexCoord = texCoord;
    marv_vWaves = waves;
    marv_vWash = wash;
    marv_vWakeSlope = wakeSlope;

    vec4 clip = marv_projection * (marv_modelview * vec4(displaced, 1.0));
    clip.z += marv_depthOffset * clip.w;
    user_water_clip(displaced, clip);
    marv_vClip = clip;
    gl_Position = clip;
}
