// Projected grid, flat worlds: each vertex of the unit screen grid is stretched
// by the projector matrix, cast as a ray from the camera onto the sea plane,
// and displaced by the FFT wave field, the wakes and the breakers.
// Matrices arrive row-major with the row-vector convention, so M * v in GLSL
// is the library's v x M; marv_basis * v takes a world vector to east, north, up.

#ifdef OPENGL32
#define MARV_OUT out
in vec2 vertex;
#define MARV_GRID_VERTEX vec4(vertex, 0.0, 1.0)
#else
#define MARV_OUT varying
#define MARV_GRID_VERTEX gl_Vertex
#endif

MARV_OUT vec3 marv_vPosition;   // camera-relative world position of the displaced surface
MARV_OUT vec3 marv_vUp;         // world up at the point
MARV_OUT vec2 marv_vTexCoord;   // wave texture coordinates (tiles)
MARV_OUT vec4 marv_vWaves;      // x wake foam, y breaker foam, z wave height, w water depth
MARV_OUT vec4 marv_vWash;       // xy wash texture coordinates, z wash alpha, w hull-wake foam
MARV_OUT vec4 marv_vClip;       // clip position, for screen-space lookups

vec3 user_water_vertex(in vec3 localPosition, in vec3 displacement);
void user_water_clip(in vec3 cameraRelativePosition, inout vec4 clipPosition);

// Where the screen ray through (x, y) meets the sea plane, relative to the camera.
// Rays that miss are laid flat and pushed out to a far horizon.
vec3 marvProjectToSea(vec2 screen)
{
    vec4 nearPoint = marv_invModelviewProj * vec4(screen, 0.0, 1.0);
    vec4 farPoint = marv_invModelviewProj * vec4(screen, 1.0, 1.0);
    vec3 a = nearPoint.xyz / nearPoint.w;
    vec3 dir = normalize(farPoint.xyz / farPoint.w - a);
    vec3 n = marv_plane.xyz;
    float height = marv_plane.w;
    float denom = dot(dir, n);
    float t = -(dot(a, n) + height) / denom;
    float horizon = 1000.0 * max(abs(height), 100.0);
    if (abs(denom) < 1e-6 || t < 0.0 || t > horizon) {
        vec3 flatDir = dir - n * dot(dir, n);
        float len = length(flatDir);
        flatDir = len > 1e-6 ? flatDir / len : vec3(0.0);
        return flatDir * horizon - n * height;
    }
    return a + dir * t;
}

// Water depth under a world point from the host's height map, else the default.
float marvWaterDepth(vec3 worldPosition)
{
    if (marv_hasHeightMap == 0) return DEFAULT_DEPTH;
    vec4 uv = marv_heightMapMatrix * vec4(worldPosition, 1.0);
    if (uv.x < 0.0 || uv.x >= 1.0 || uv.y < 0.0 || uv.y >= 1.0) return DEFAULT_DEPTH;
    float terrain = MARV_TEX2D_LOD(marv_heightMap, uv.xy, 0.0).x * marv_heightMapRangeOffset.x + marv_heightMapRangeOffset.y;
    return marv_seaLevel - terrain;
}

// Wake positions as the manager sends them, made comparable with the point.
vec3 marvWakePoint(vec3 cameraRelative, vec3 local)
{
#ifdef MARV_WAKES_IN_BASIS
    return local;
#else
    return cameraRelative;
#endif
}

// The part of a wake offset that lies along the sea surface.
vec3 marvHorizontal(vec3 offset, vec3 up)
{
#ifdef MARV_WAKES_IN_BASIS
    return vec3(offset.xy, 0.0);
#else
    return offset - up * dot(offset, up);
#endif
}

void main()
{
    vec4 screen = marv_gridScale * MARV_GRID_VERTEX;
    vec3 position = marvProjectToSea(screen.xy / screen.w);

    vec3 cameraPos = vec3(marv_cameraPos);
    vec3 worldPosition = position + cameraPos;
    vec3 local = marv_basis * worldPosition;
    vec3 up = marv_invBasis * vec3(0.0, 0.0, 1.0);
    vec2 texCoord = local.xy / marv_textureSize;

    // Displacement fades out with distance so the far field stays stable.
    float distance = length(position);
    float f = clamp(1.0 - distance * marv_invDampingDistance, 0.0, 1.0);
    float damping = (3.0 - 2.0 * f) * f * f;

    vec3 displacement = MARV_TEX2D_LOD(marv_displacementMap, texCoord, 0.0).xyz;
#ifdef DISPLACEMENT_DETAIL
    displacement += DISPLACEMENT_DETAIL_FACTOR * MARV_TEX2D_LOD(marv_displacementMap, texCoord * 2.0, 0.0).xyz;
#endif

    float depth = marvWaterDepth(worldPosition);
    float breakerFoam = 0.0;
    float breaker = 0.0;
#ifdef BREAKING_WAVES
    // Shallow water flattens the swell and lets the breakers through.
    if (marv_hasHeightMap != 0 && marv_surgeDepth > 0.0) {
        displacement *= clamp(min(marv_surgeDepth, max(depth, 0.0)) / marv_surgeDepth, 0.0, 1.0);
        float halfLength = marv_breakerWavelength * 0.5;
        float wavelength = (depth - halfLength) / halfLength * marv_breakerWavelengthVariance + marv_breakerWavelength;
        if (marv_breakerAmplitude > 0.0 && marv_breakerWavelength > 1.0 && marv_kexp > 0.0 && wavelength > 0.0) {
            vec3 dir = marv_basis * marv_breakerDirection;
            float halfK = marv_kexp * 0.5;
            float e = (depth - halfK) / halfK * (marv_steepnessVariance + 1.0) + marv_kexp;
            float phase = dot(dir.xy, local.xy) * 2.0 * MARV_PI / wavelength + marv_breakerPhaseConstant * marv_time;
            float w = pow((sin(phase) + 1.0) * 0.5, max(e, 0.0));
            float s = marv_surgeDepth;
            breaker = w * marv_breakerAmplitude * (1.0 - (max(s, depth) - depth) / s);
#ifdef BREAKING_WAVES_MAP
            if (marv_hasBreakingWaveMap != 0) {
                vec4 mapUV = marv_breakingWaveMapMatrix * vec4(worldPosition, 1.0);
                breaker *= MARV_TEX2D_LOD(marv_breakingWaveMap, mapUV.xy, 0.0).x;
            }
#endif
            breakerFoam = w * exp(-max(depth, 0.0) / max(marv_breakerDepthFalloff, 0.001));
        }
    }
#endif

    // Wakes: circular waves and Kelvin wakes raise the surface, leeward
    // dampeners calm it, propeller washes and hull wakes leave foam.
    vec3 wakePoint = marvWakePoint(position, local);
    float wakeHeight = 0.0;
    float wakeFoam = 0.0;
    float hullFoam = 0.0;
    float calm = 1.0;
    vec4 wash = vec4(0.0);
    if (marv_doWakes != 0) {
#if MAX_CIRCULAR_WAVES > 0
        for (int i = 0; i < MAX_CIRCULAR_WAVES; ++i) {
            if (i >= marv_numCircularWaves) break;
            float r = length(marvHorizontal(wakePoint - marv_circularWaves[i].position, up));
            float x = r - marv_circularWaves[i].radius;
            if (abs(x) < marv_circularWaves[i].halfWavelength) {
                float s = sin(marv_circularWaves[i].k * x);
                wakeHeight += marv_circularWaves[i].amplitude * sqrt(max(1.0 - s * s, 0.0));
            }
        }
#endif
#ifdef KELVIN_WAKES
        for (int i = 0; i < MAX_KELVIN_WAKES; ++i) {
            if (i >= marv_numKelvinWakes) break;
            vec3 track = marv_wakes[i].position - marv_wakes[i].shipPosition;
            float trackLength = length(track);
            if (trackLength < 1e-3) continue;
            vec3 back = track / trackLength;
            vec3 d = wakePoint - marv_wakes[i].shipPosition;
            float along = dot(d, back);
            if (along <= 0.0 || along > trackLength) continue;
            float across = length(d - back * along);
            // The pattern spans the Kelvin angle of 19.47 degrees either side.
            float spread = along * 0.3536;
            if (across < spread) {
                vec2 uv = vec2(0.5 + 0.5 * across / spread, along / trackLength);
                float pattern = MARV_TEX2D_LOD(marv_displacementTexture, uv, 0.0).w * 2.0 - 1.0;
                wakeHeight += marv_wakes[i].amplitude * pattern * (1.0 - uv.y);
            }
            float width = marv_wakes[i].hullWakeWidth;
            if (width > 0.0 && across < width) {
                float fade = clamp(1.0 - along * marv_wakes[i].hullWakeLengthReciprocal, 0.0, 1.0);
                hullFoam = max(hullFoam, marv_wakes[i].foamAmount * fade * (1.0 - across / width));
                wakeFoam = max(wakeFoam, hullFoam);
            }
        }
#endif
#if defined(LEEWARD_DAMPENING) && MAX_LEEWARD_DAMPENERS > 0
        for (int i = 0; i < MAX_LEEWARD_DAMPENERS; ++i) {
            if (i >= marv_numLeewardDampeners) break;
            vec3 hull = marv_leewardDampeners[i].sternPos - marv_leewardDampeners[i].bowPos;
            float hullLength = max(length(hull), 1e-3);
            float t = clamp(dot(wakePoint - marv_leewardDampeners[i].bowPos, hull) / (hullLength * hullLength), 0.0, 1.0);
            float r = length(wakePoint - (marv_leewardDampeners[i].bowPos + hull * t));
            float inside = 1.0 - smoothstep(0.0, hullLength * 0.5, r);
            calm *= 1.0 - inside * clamp(marv_leewardDampeners[i].velocityDampening * marv_leewardDampeningStrength, 0.0, 1.0);
        }
#endif
#if defined(PROPELLER_WASH) && !defined(PER_FRAGMENT_PROP_WASH)
        for (int i = 0; i < MAX_PROP_WASHES; ++i) {
            if (i >= marv_numPropWashes) break;
            vec3 segment = marv_washes[i].deltaPos;
            float segmentLength = max(length(segment), 1e-3);
            vec3 d = wakePoint - marv_washes[i].propPosition;
            float t = dot(d, segment) / (segmentLength * segmentLength);
            if (t < 0.0 || t > 1.0) continue;
            float across = length(d - segment * t);
            float halfWidth = marv_washes[i].washWidth * 0.5;
            if (across < halfWidth) {
                float alpha = mix(marv_washes[i].alphaStart, marv_washes[i].alphaEnd, t);
                if (alpha > wash.z) {
                    float travelled = marv_washes[i].distFromSource + t * segmentLength;
                    wash = vec4(0.5 + 0.5 * across / halfWidth,
                                (marv_washes[i].washLength - travelled) / max(marv_washLength, 1e-3), alpha, 0.0);
                }
            }
        }
#endif
    }

    displacement.xy *= damping * calm;
    displacement.z = (displacement.z * calm + breaker) * damping + wakeHeight;
    displacement = user_water_vertex(local, displacement);
    wash.w = hullFoam;

    vec3 displaced = position + marv_invBasis * displacement;

    marv_vPosition = displaced;
    marv_vUp = up;
    marv_vTexCoord = texCoord;
    marv_vWaves = vec4(wakeFoam, breakerFoam, displacement.z, depth);
    marv_vWash = wash;

    vec4 clip = marv_projection * (marv_modelview * vec4(displaced, 1.0));
    clip.z += marv_depthOffset * clip.w;
    user_water_clip(displaced, clip);
    marv_vClip = clip;
    gl_Position = clip;
}
