// Projected grid, flat worlds: each vertex of the unit screen grid is stretched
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

// A flat sea's horizon is infinitely far: rays that miss are pushed out ten
// thousand camera heights, under a hundredth of a degree below the true
// horizon, well inside a pixel, while float positions stay fine enough for
// shading.
vec3 marvProjectToSea(vec2 screen)
{
    return marvProjectToPlane(screen, 10000.0 * max(abs(marv_plane.w), 100.0));
}

// The sea under a vertex of the unit grid. Toward the camera the rows spread
// out where the sea has no finer detail: row g goes to g - growth t^2 / 2, t
// rows below the start.
vec3 marvGridPoint(vec4 gridVertex)
{
    float belowStart = max(marv_gridRowWarp.x - gridVertex.y, 0.0);
    gridVertex.y -= 0.5 * marv_gridRowWarp.y * belowStart * belowStart;
    vec4 screen = marv_gridScale * gridVertex;
    return marvProjectToSea(screen.xy / screen.w);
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

#ifdef MARV_SHADE_SURFACE
// The pass that shades the surface buffer: one triangle over the whole view,
// its corners given in clip space, with the sky's light on the flat sea.
void main()
{
    marv_vSkyLight = marvSkyLight(marv_invBasis * vec3(0.0, 0.0, 1.0));
    gl_Position = vec4(MARV_GRID_VERTEX.xy, 0.0, 1.0);
}
#else
void main()
{
    marvVertexOfGrid = MARV_GRID_VERTEX;
    marvPointOfGrid = marvGridPoint(marvVertexOfGrid);
    vec3 position = marvPointOfGrid;

    vec3 cameraPos = vec3(marv_cameraPos);
    vec3 worldPosition = position + cameraPos;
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

    vec3 displaced = position + marv_invBasis * displacement;

    // The decals' depth pass takes the position alone.
#ifndef DEPTH_ONLY
    marv_vPosition = displaced;
    marv_vUp = up;
#ifndef MARV_WRITE_SURFACE
    // (The pass that shades the surface buffer takes it at its corners.)
    marv_vSkyLight = marvSkyLight(up);
#endif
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
#endif
