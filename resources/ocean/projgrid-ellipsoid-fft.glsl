// Projected grid, round worlds: each vertex of the unit screen grid is stretched
// by the projector matrix, cast as a ray from the camera onto the sea plane,
// and displaced by the FFT wave field, the wakes and the breakers.
// Matrices arrive row-major with the row-vector convention, so M * v in GLSL
// is the library's v x M; marv_basis * v takes a world vector to east, north, up.

#ifdef OPENGL32
in vec2 vertex;
#define MARV_GRID_VERTEX vec4(vertex, 0.0, 1.0)
#else
#define MARV_GRID_VERTEX gl_Vertex
#endif

#include "projgrid-vertex-outputs.glsl"

// A round sea's horizon is where the line of sight grazes it. The grid is cast
// onto the tangent plane under the camera and then curved down
// (marvCurveToSea); the plane point that curves onto the grazing point lies
// R sqrt(h (2R + h)) / (R + h), about sqrt(2Rh), from the foot of the camera.
// Plane points further out would curve down below the horizon on screen,
// folding the far sea back over the near, so rays that meet the plane beyond
// it, or miss it, all end at the horizon itself.
vec3 marvProjectToSea(vec2 screen)
{
    float R = marvMeanRadius();
    float h = max(abs(marv_plane.w), 1.0);
    return marvProjectToPlane(screen, R * sqrt(h * (2.0 * R + h)) / (R + h));
}

// The sea under a vertex of the unit grid.
vec3 marvGridPoint(vec4 gridVertex)
{
    vec4 screen = marv_gridScale * gridVertex;
    return marvCurveToSea(marvProjectToSea(screen.xy / screen.w));
}

// The grid's vertex being placed and its point of the sea.
vec4 marvVertexOfGrid;
vec3 marvPointOfGrid;

void marvGridCell(out vec3 first, out vec3 second)
{
    float step = 2.0 / max(marv_gridSize - 1.0, 1.0);
    first = marvGridPoint(marvVertexOfGrid + vec4(step, 0.0, 0.0, 0.0)) - marvPointOfGrid;
    second = marvGridPoint(marvVertexOfGrid + vec4(0.0, step, 0.0, 0.0)) - marvPointOfGrid;
}

void main()
{
    marvVertexOfGrid = MARV_GRID_VERTEX;
    marvPointOfGrid = marvGridPoint(marvVertexOfGrid);
    vec3 position = marvPointOfGrid;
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

    vec3 displaced = position + marv_east * displacement.x + marv_north * displacement.y + up * displacement.z;

    // The decals' depth pass takes the position alone.
#ifndef DEPTH_ONLY
    marv_vPosition = displaced;
    marv_vUp = up;
    marv_vSkyLight = marvSkyLight(up);
    marv_vTexCoord = texCoord;
    marv_vWaves = waves;
    marv_vWash = wash;
    marv_vWakeSlope = wakeSlope;
#endif

    vec4 clip = marv_projection * (marv_modelview * vec4(displaced, 1.0));
    clip.z += marv_depthOffset * clip.w;
    marvKeepInsideFarPlane(clip);
    user_water_clip(displaced, clip);
#ifndef DEPTH_ONLY
    marv_vClip = clip;
#endif
    gl_Position = clip;
}
