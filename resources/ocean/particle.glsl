// Spray particles: every particle flies ballistically from its start point
// with its start velocity under gravity, evaluated here from its start data
// and the time, then is drawn as a quad facing the camera (or a point
// sprite). It fades out with age and vanishes over land.
// Matrices arrive row-major with the row-vector convention, so M * v in GLSL
// is the library's v x M.

#ifdef OPENGL32
#define MARV_ATTRIBUTE in
#define MARV_VARYING out
#else
#define MARV_ATTRIBUTE attribute
#define MARV_VARYING varying
#endif

MARV_ATTRIBUTE vec3 initialPosition;   // relative to the floating origin
MARV_ATTRIBUTE vec3 initialVelocity;
MARV_ATTRIBUTE float size;             // world size x viewport width x zoom
MARV_ATTRIBUTE float startTime;
MARV_ATTRIBUTE float offsetX;          // quad corner across the view, world units
MARV_ATTRIBUTE float offsetY;
#ifndef POINT_SPRITES
MARV_ATTRIBUTE float texCoordX;
MARV_ATTRIBUTE float texCoordY;
#endif
#ifdef USE_INSTANCING_FOR_TRANSPARENCY
MARV_ATTRIBUTE float instanceAlpha;    // the system's alpha, one per drawn system
#endif

MARV_VARYING vec2 marv_vTexCoord;
MARV_VARYING vec4 marv_vColor;         // rgb: light x opacity; a: opacity
MARV_VARYING float marv_vFog;

// 0 over land the host's height map shows higher than the particle's radius
// above the sea, else 1. A host that answers heights itself has terrain this
// map may not show, so its particles are kept.
float marvOverWater(vec3 world)
{
    if (marv_hasHeightMap == 0 || marv_hasUserHeightMap != 0) return 1.0;
    vec4 uv = marv_heightMapMatrix * vec4(world, 1.0);
    if (uv.x < 0.0 || uv.x >= 1.0 || uv.y < 0.0 || uv.y >= 1.0) return 1.0;
    float terrain = MARV_TEX2D_LOD(marv_heightMap, uv.xy, 0.0).x * marv_heightMapRangeOffset.x +
                    marv_heightMapRangeOffset.y;
    float radius = 0.5 * size * marv_invSizeFactor;
    return terrain - marv_seaLevel > radius ? 0.0 : 1.0;
}

void main()
{
    float age = marv_time - startTime;
#ifdef USE_INSTANCING_FOR_TRANSPARENCY
    float alpha = instanceAlpha;
#else
    float alpha = marv_transparency;
#endif

    // Relative to the camera.
    vec3 position = initialPosition - marv_refOffset + initialVelocity * age + 0.5 * marv_g * (age * age);

    // Slots not emitted yet (negative age) or never written (size 0) vanish.
    float life = age < 0.0 ? 0.0 : clamp(1.0 - age / MARV_PARTICLE_FADE_TIME, 0.0, 1.0);
    float opacity = alpha * life * life * marvOverWater(position + marv_cameraPos);

    // The camera's right and up vectors in world axes.
    vec3 right = vec3(marv_modelview[0][0], marv_modelview[1][0], marv_modelview[2][0]);
    vec3 viewUp = vec3(marv_modelview[0][1], marv_modelview[1][1], marv_modelview[2][1]);
#ifdef POINT_SPRITES
    vec4 clip = marv_mvProj * vec4(position, 1.0);
    // A world unit across the view spans this much of the clip-space x axis.
    float projectedUnit = (marv_mvProj * vec4(right, 0.0)).x;
    gl_PointSize = clip.w > 0.0 ? max(0.5 * size * projectedUnit / clip.w, 0.0) : 0.0;
    marv_vTexCoord = vec2(0.0);
#else
    position += right * offsetX + viewUp * offsetY;
    vec4 clip = marv_mvProj * vec4(position, 1.0);
    marv_vTexCoord = vec2(texCoordX, texCoordY);
#endif

    marv_vColor = vec4(marv_lightColor.rgb * opacity, opacity);
    marv_vFog = clamp(1.0 - exp(-marv_fogDensity * length(position)), 0.0, 1.0);
    gl_Position = clip;
}
