// The projected grid's declarations and vertex functions, the same in flat and
// round worlds: uniforms, wakes, samplers, breakers and the surface
// displacement. Included by projgrid-flat-common.glsl and
// projgrid-ellipsoid-common.glsl; the round world defines MARV_ELLIPSOID first
// for its own uniforms.

#ifdef OPENGL32
#define MARV_TEX2D texture
#define MARV_TEX2D_LOD textureLod
#define MARV_TEXCUBE texture
#define MARV_TEXCUBE_LOD textureLod
#else
#define MARV_TEX2D texture2D
#define MARV_TEX2D_LOD texture2DLod
#define MARV_TEXCUBE textureCube
#define MARV_TEXCUBE_LOD textureCubeLod
#endif

// GLSL 4.50 means the bindless renderer type, whose wake positions arrive in
// the local east/north/up frame rather than relative to the camera.
#if __VERSION__ >= 450
#define MARV_WAKES_IN_BASIS
#endif

#if defined(DOUBLE_PRECISION) && defined(OPENGL32)
#define MARV_DOUBLE_CAMERA
#define MARV_CAMERA_POS_TYPE dvec3
#else
#define MARV_CAMERA_POS_TYPE vec3
#endif

// Uniform values live in marv_ShaderParameters_UBO when uniform blocks are in
// use (std140: the library writes them at the offsets the program reports),
// else they are plain uniforms. Grid and patch programs declare the same block.
#ifdef USE_UBO
#define MARV_UNIFORM
layout(std140) uniform marv_ShaderParameters_UBO {
#else
#define MARV_UNIFORM uniform
#endif
    MARV_UNIFORM mat4 marv_invModelviewProj;
    MARV_UNIFORM vec4 marv_plane;
#ifdef MARV_ELLIPSOID
    MARV_UNIFORM vec3 marv_radii;
    MARV_UNIFORM vec3 marv_oneOverRadii;
    MARV_UNIFORM vec3 marv_north;
    MARV_UNIFORM vec3 marv_northPole;
    MARV_UNIFORM vec3 marv_east;
#endif
    MARV_UNIFORM mat3 marv_basis;
    MARV_UNIFORM mat3 marv_invBasis;
    MARV_UNIFORM MARV_CAMERA_POS_TYPE marv_cameraPos;
    MARV_UNIFORM mat4 marv_gridScale;
    MARV_UNIFORM vec2 marv_gridRowWarp;  // row where the rows start to spread, their growth
    MARV_UNIFORM float marv_gridSize;    // the grid's vertices along each side
    MARV_UNIFORM vec3 marv_fogColor;
    MARV_UNIFORM float marv_fogDensity;
    MARV_UNIFORM float marv_fogDensityBelow;
    MARV_UNIFORM mat3 marv_cubeMapMatrix;
    MARV_UNIFORM mat3 marv_planarReflectionMapMatrix;
    MARV_UNIFORM vec3 marv_floorPlanePoint;
    MARV_UNIFORM vec3 marv_floorPlaneNormal;
    MARV_UNIFORM float marv_planarHeight;
#ifdef MARV_ELLIPSOID
    MARV_UNIFORM float marv_planarAdjust;
#endif
    MARV_UNIFORM mat4 marv_modelMatrix;
#ifdef MARV_ELLIPSOID
    MARV_UNIFORM vec3 marv_referenceLocation;
#endif
    MARV_UNIFORM int marv_hasHeightMap;
    MARV_UNIFORM mat4 marv_heightMapMatrix;
    MARV_UNIFORM int marv_hasUserHeightMap;
    MARV_UNIFORM vec2 marv_heightMapRangeOffset;
    MARV_UNIFORM int marv_hasDepthMap;
#ifdef BREAKING_WAVES
    MARV_UNIFORM int marv_hasBreakingWaveMap;
    MARV_UNIFORM mat4 marv_breakingWaveMapMatrix;
    MARV_UNIFORM float marv_kexp;
    MARV_UNIFORM float marv_breakerWavelength;
    MARV_UNIFORM float marv_breakerWavelengthVariance;
    MARV_UNIFORM vec3 marv_breakerDirection;
    MARV_UNIFORM float marv_breakerAmplitude;
    MARV_UNIFORM float marv_breakerPhaseConstant;
    MARV_UNIFORM float marv_breakerDepthFalloff;
    MARV_UNIFORM float marv_surgeDepth;
    MARV_UNIFORM float marv_steepnessVariance;
#endif
    MARV_UNIFORM float marv_seaLevel;
    MARV_UNIFORM float marv_planarReflectionBlend;
    MARV_UNIFORM mat4 marv_modelview;
    MARV_UNIFORM mat4 marv_projection;
    MARV_UNIFORM float marv_depthOffset;
    MARV_UNIFORM vec3 marv_windDir;
    MARV_UNIFORM int marv_underwater;
    MARV_UNIFORM vec3 marv_doubleRefractionColor;
    MARV_UNIFORM float marv_doubleRefractionIntensity;
    MARV_UNIFORM float marv_oneOverGamma;
    MARV_UNIFORM float marv_sunIntensity;
    MARV_UNIFORM float marv_invZoom;
    MARV_UNIFORM vec2 marv_zNearFar;
    MARV_UNIFORM float marv_reflectivityScale;
    MARV_UNIFORM float marv_transparency;
    // Lighting model.
    MARV_UNIFORM vec3 marv_L;
    MARV_UNIFORM vec3 marv_lightColor;
    MARV_UNIFORM vec3 marv_ambientColor;
    MARV_UNIFORM vec3 marv_refractColor;
    MARV_UNIFORM float marv_shininess;
    MARV_UNIFORM float marv_foamScale;
    MARV_UNIFORM float marv_foamBlend;
    MARV_UNIFORM float marv_planarReflectionDisplacementScale;
    MARV_UNIFORM int marv_hasEnvMap;
    MARV_UNIFORM int marv_hasPlanarReflectionMap;
    // Water model.
    MARV_UNIFORM vec2 marv_textureSize;
    MARV_UNIFORM float marv_noiseAmplitude;
    MARV_UNIFORM float marv_invNoiseDistance;
    MARV_UNIFORM float marv_invDampingDistance;
    MARV_UNIFORM float marv_textureLODBias;
    MARV_UNIFORM float marv_time;
#ifdef USE_UBO
};
#endif

// Wake disturbances, written by the wake manager into marv_WakeParameters
// (std140) or into plain uniforms.
struct marv_CircularWave {
    float amplitude;
    float radius;
    float k;
    float halfWavelength;
    vec3 position;
};

struct marv_KelvinWake {
    float amplitude;
    vec3 position;
    vec3 shipPosition;
    float foamAmount;
    float hullWakeWidth;
    float hullWakeLengthReciprocal;
};

struct marv_PropWash {
    vec3 propPosition;
    float washWidth;
    vec3 deltaPos;
    float distFromSource;
    float washLength;
    float alphaStart;
    float alphaEnd;
};

struct marv_LeewardDampener {
    vec3 bowPos;
    vec3 sternPos;
    float velocityDampening;
};

#ifdef USE_UBO
layout(std140) uniform marv_WakeParameters {
#endif
    MARV_UNIFORM int marv_doWakes;
    MARV_UNIFORM int marv_numPropWashes;
    MARV_UNIFORM int marv_numCircularWaves;
    MARV_UNIFORM int marv_numKelvinWakes;
    MARV_UNIFORM int marv_numLeewardDampeners;
    MARV_UNIFORM float marv_washLength;
    MARV_UNIFORM float marv_leewardDampeningStrength;
    MARV_UNIFORM float marv_wakeReach;          // no disturbance reaches further from the camera
#if MAX_CIRCULAR_WAVES > 0
    MARV_UNIFORM marv_CircularWave marv_circularWaves[MAX_CIRCULAR_WAVES];
#endif
#ifdef KELVIN_WAKES
    MARV_UNIFORM marv_KelvinWake marv_wakes[MAX_KELVIN_WAKES];
#endif
#ifdef PROPELLER_WASH
    MARV_UNIFORM marv_PropWash marv_washes[MAX_PROP_WASHES];
#endif
#if defined(LEEWARD_DAMPENING) && MAX_LEEWARD_DAMPENERS > 0
    MARV_UNIFORM marv_LeewardDampener marv_leewardDampeners[MAX_LEEWARD_DAMPENERS];
#endif
#ifdef USE_UBO
};
#endif

// Samplers are plain uniforms set to fixed units: cube map 0, breaker 1,
// displacement 2, slope-foam 3, wash 4, height map 5, planar reflection 6,
// noise 7, wake displacement 8, light foam 9, breaking-wave map 10, depth
// map 11, hull wake 12. With bindless textures and uniform blocks the handles
// live in marv_TextureHandles_UBO instead.
#if defined(BINDLESS_TEXTURES) && defined(USE_UBO)
layout(std140) uniform marv_TextureHandles_UBO {
#define MARV_SAMPLER
#else
#define MARV_SAMPLER uniform
#endif
    MARV_SAMPLER samplerCube marv_cubeMap;
    MARV_SAMPLER sampler2D marv_breakerTex;
    MARV_SAMPLER sampler2D marv_displacementMap;
    MARV_SAMPLER sampler2D marv_slopeFoamMap;
    MARV_SAMPLER sampler2D marv_washTex;
    MARV_SAMPLER sampler2D marv_heightMap;
    MARV_SAMPLER sampler2D marv_planarReflectionMap;
    MARV_SAMPLER sampler2D marv_noiseTex;
    MARV_SAMPLER sampler2D marv_displacementTexture;
    MARV_SAMPLER sampler2D marv_lightFoamTex;
#ifdef BREAKING_WAVES
    MARV_SAMPLER sampler2D marv_breakingWaveMap;
#endif
    MARV_SAMPLER sampler2D marv_depthMap;
    MARV_SAMPLER sampler2D marv_hullWakeTexture;
#if defined(BINDLESS_TEXTURES) && defined(USE_UBO)
};
#endif

#define MARV_PI 3.14159265

// A propeller wash's foam across its band (0 on the centre line, 1 at its
// half width): full in the core, fading out over the outer part, so the band
// has no hard outline. Points out to MARV_WASH_REACH half widths still take
// the band's coordinates. (Macros: every shader object of a stage takes this
// text.)
#define MARV_WASH_EDGE(across) (1.0 - smoothstep(0.6, 1.0, (across)))
#define MARV_WASH_REACH 1.25
// What a point outside every wash takes: u at the texture's dark edge, so
// the edge of a wash band does not sweep through the trail's bright core,
// no alpha and no hull-wake foam.
#define MARV_NO_WASH vec4(1.0, 0.0, 0.0, 0.0)

// The grid and patch vertex shaders' shared work. Every other shader object
// that takes this text (fragment, user) defines MARV_DECLARATIONS_ONLY: a
// stage may define each function only once.
#ifndef MARV_DECLARATIONS_ONLY

// Water depth under a world point from the host's height map, else the default.
float marvWaterDepth(vec3 worldPosition)
{
    if (marv_hasHeightMap == 0) return DEFAULT_DEPTH;
    vec4 uv = marv_heightMapMatrix * vec4(worldPosition, 1.0);
    if (uv.x < 0.0 || uv.x >= 1.0 || uv.y < 0.0 || uv.y >= 1.0) return DEFAULT_DEPTH;
    float terrain = MARV_TEX2D_LOD(marv_heightMap, uv.xy, 0.0).x * marv_heightMapRangeOffset.x + marv_heightMapRangeOffset.y;
    return marv_seaLevel - terrain;
}

// The ray through a point of the screen, relative to the camera: its origin
// on the plane of depth 0 or 1, whichever is nearer the camera (reversed depth
// puts depth 1 in front), and its direction away from the camera.
void marvScreenRay(vec2 screen, out vec3 origin, out vec3 dir)
{
    vec4 p0 = marv_invModelviewProj * vec4(screen, 0.0, 1.0);
    vec4 p1 = marv_invModelviewProj * vec4(screen, 1.0, 1.0);
    vec3 a = p0.xyz / p0.w;
    vec3 b = p1.xyz / p1.w;
    bool reversed = dot(b, b) < dot(a, a);
    origin = reversed ? b : a;
    dir = normalize(reversed ? a - b : b - a);
}

// Where the screen ray through a point meets the sea plane (marv_plane: the
// up normal and the camera's height above it), relative to the camera. Rays
// that miss it, or meet it beyond the horizon distance, are laid flat and
// pushed out to that distance, so the grid's far edge sits at the horizon.
vec3 marvProjectToPlane(vec2 screen, float horizon)
{
    vec3 a, dir;
    marvScreenRay(screen, a, dir);
    vec3 n = marv_plane.xyz;
    float height = marv_plane.w;
    float denom = dot(dir, n);
    float t = -(dot(a, n) + height) / denom;
    if (abs(denom) < 1e-6 || t < 0.0 || t > horizon) {
        vec3 flatDir = dir - n * dot(dir, n);
        float len = length(flatDir);
        flatDir = len > 1e-6 ? flatDir / len : vec3(0.0);
        return flatDir * horizon - n * height;
    }
    return a + dir * t;
}

// The sea runs on past the far plane to the horizon: a point beyond the
// plane keeps its place on screen and takes a depth just inside it, so the
// distant water is not clipped away. The far plane lies at marv_zNearFar.y in
// normalised device depth, below the near plane when depth runs reversed.
void marvKeepInsideFarPlane(inout vec4 clip)
{
    if (clip.w <= 0.0) return;
    float nearDepth = marv_zNearFar.x;
    float farDepth = marv_zNearFar.y;
    float limit = (farDepth - (farDepth - nearDepth) * 1e-5) * clip.w;
    clip.z = farDepth > nearDepth ? min(clip.z, limit) : max(clip.z, limit);
}

// The light the sky sheds on the sea at a point whose upward direction is up.
// With an environment map it is the sky the water reflects, so the water
// follows that sky from a clear day's blue to an overcast's grey, which the
// host's ambient colour need not (a sky's ambient keeps its clear-day colour
// under cloud): the zenith and four points 30 degrees up, cosine weighted.
// Without one, the host's ambient light. It changes with up alone, so the
// vertices take it for the pixels: the same for the whole of a flat sea, and
// across a round one's triangles far less than a level.
vec3 marvSkyLight(vec3 up)
{
    if (marv_hasEnvMap == 0) return marv_ambientColor;
    vec3 side = normalize(cross(up, abs(up.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 0.0, 1.0)));
    vec3 other = cross(up, side);
    vec3 ring = MARV_TEXCUBE_LOD(marv_cubeMap, marv_cubeMapMatrix * (0.5 * up + 0.866 * side), 0.0).rgb
              + MARV_TEXCUBE_LOD(marv_cubeMap, marv_cubeMapMatrix * (0.5 * up - 0.866 * side), 0.0).rgb
              + MARV_TEXCUBE_LOD(marv_cubeMap, marv_cubeMapMatrix * (0.5 * up + 0.866 * other), 0.0).rgb
              + MARV_TEXCUBE_LOD(marv_cubeMap, marv_cubeMapMatrix * (0.5 * up - 0.866 * other), 0.0).rgb;
    return (MARV_TEXCUBE_LOD(marv_cubeMap, marv_cubeMapMatrix * up, 0.0).rgb + 0.5 * ring) / 3.0;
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

// The sea's extent, relative to the camera, of a cell of the grid at the
// vertex being placed, along the grid's two directions; zero on the host's
// patches, which are no grid. Each vertex shader defines it.
void marvGridCell(out vec3 first, out vec3 second);

// A camera-relative offset turned as the wake positions arrive.
vec3 marvWakeOffset(vec3 offset)
{
#ifdef MARV_WAKES_IN_BASIS
    return marv_basis * offset;
#else
    return offset;
#endif
}

// The Kelvin pattern's texels (wake-interference-normal-height.tga) across
// its wedge and along its track.
const vec2 MARV_KELVIN_TEXELS = vec2(128.0, 256.0);

// How many texels of the Kelvin pattern a step over the sea spans at a point
// of the wedge, along and across the track (back and side its directions):
// there u = 0.5 + 1.414 across / along and v = along / the track's length.
float marvKelvinTexels(vec3 step, vec3 up, vec3 back, vec3 side, float along, float across, float trackLength)
{
    vec3 s = marvHorizontal(marvWakeOffset(step), up);
    float a = dot(s, back);
    vec2 duv = vec2(1.414 * (dot(s, side) - across * a / along) / along, a / trackLength);
    return length(duv * MARV_KELVIN_TEXELS);
}

// The sea surface's displacement (east, north, up) at a point, before the
// host's hook: the FFT wave field damped with distance, the breakers and the
// wakes. position is relative to the camera, local in the east/north/up frame,
// wakePoint comparable with the wake positions. waves gets x wake foam, y
// breaker foam and w water depth (z is the caller's: the height after the
// hook); wash gets the wash coordinates and alpha, with hull-wake foam in w;
// wakeSlope the wakes' height gradient along east and north.
vec3 marvSurfaceDisplacement(vec3 position, vec3 worldPosition, vec3 local, vec3 up, vec3 wakePoint, vec2 texCoord,
                             out vec4 waves, out vec4 wash, out vec2 wakeSlope)
{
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

    // Wakes: circular waves and Kelvin wakes raise the surface and tilt it
    // (their gradient goes to the fragment shader's normal), leeward
    // dampeners calm it, Kelvin wakes, propeller washes and hull wakes leave
    // foam.
    float wakeHeight = 0.0;
    vec3 wakeGradient = vec3(0.0);
    float wakeFoam = 0.0;
    float hullFoam = 0.0;
    float calm = 1.0;
    wash = MARV_NO_WASH;
    float washWeight = -1.0;
    // Beyond the wakes' reach nothing is tested; within it each disturbance
    // is first tested cheaply, with squared distances: a vertex shader runs
    // its vertices in groups, and a group skips work only when none of its
    // vertices needs it.
    // A program for a sea without wakes leaves them out: a rasterizer on the
    // host runs both sides of every test.
#ifndef NO_WAKES
    if (marv_doWakes != 0 && dot(position, position) < marv_wakeReach * marv_wakeReach) {
#if MAX_CIRCULAR_WAVES > 0
        for (int i = 0; i < MAX_CIRCULAR_WAVES; ++i) {
            if (i >= marv_numCircularWaves) break;
            vec3 offset = marvHorizontal(wakePoint - marv_circularWaves[i].position, up);
            float outer = marv_circularWaves[i].radius + marv_circularWaves[i].halfWavelength;
            if (dot(offset, offset) >= outer * outer) continue;
            float r = length(offset);
            float x = r - marv_circularWaves[i].radius;
            if (abs(x) < marv_circularWaves[i].halfWavelength && r > 1e-3) {
                // a |cos(k x)|: one crest on the ring, troughs half a wavelength either side.
                float k = marv_circularWaves[i].k;
                float c = cos(k * x);
                wakeHeight += marv_circularWaves[i].amplitude * abs(c);
                wakeGradient += offset / r * (-marv_circularWaves[i].amplitude * k * sin(k * x) * sign(c));
            }
        }
#endif
#ifdef KELVIN_WAKES
        // Where Kelvin wakes overlap, the strongest one's pattern is drawn:
        // the loop only compares, and the one texture fetch comes after it.
        float kelvinWeight = 0.0;
        float kelvinAmplitude = 0.0;
        float kelvinFoam = 0.0;
        float kelvinLength = 1.0;
        float kelvinAlong = 1.0;
        float kelvinAcross = 0.0;
        vec3 kelvinBack = vec3(0.0);
        vec3 kelvinSide = vec3(0.0);
        for (int i = 0; i < MAX_KELVIN_WAKES; ++i) {
            if (i >= marv_numKelvinWakes) break;
            vec3 track = marvHorizontal(marv_wakes[i].position - marv_wakes[i].shipPosition, up);
            vec3 d = marvHorizontal(wakePoint - marv_wakes[i].shipPosition, up);
            // a is along times the track's length; the pattern spans the
            // Kelvin angle of 19.47 degrees (tan^2 = 1/8) either side of the
            // track, the hull wake its width.
            float tt = max(dot(track, track), 1e-6);
            float a = dot(d, track);
            if (a <= 0.0 || a > tt) continue;
            float along2 = a * a / tt;
            float across2 = max(dot(d, d) - along2, 0.0);
            float width = marv_wakes[i].hullWakeWidth;
            bool inWedge = across2 < 0.125 * along2;
            if (!inWedge && across2 >= width * width) continue;
            float trackLength = sqrt(tt);
            float along = a / trackLength;
            float across = sqrt(across2);
            vec3 back = track / trackLength;
            float weight = inWedge ? marv_wakes[i].amplitude * (1.0 - along / trackLength) : 0.0;
            if (weight > kelvinWeight) {
                kelvinWeight = weight;
                kelvinAmplitude = marv_wakes[i].amplitude;
                kelvinFoam = marv_wakes[i].foamAmount;
                kelvinLength = trackLength;
                kelvinAlong = along;
                kelvinAcross = across;
                kelvinBack = back;
                kelvinSide = d - back * along;
            }
            if (across < width) {
                float fade = clamp(1.0 - along * marv_wakes[i].hullWakeLengthReciprocal, 0.0, 1.0);
                hullFoam = max(hullFoam, marv_wakes[i].foamAmount * fade * (1.0 - across / width));
            }
        }
        if (kelvinWeight > 0.0) {
            // The texture holds the pattern across (u, centre line at 0.5) and
            // along (v, from the ship): its height in alpha (0.5 level), its
            // normal in RGB, n = (-dh/du, -dh/dv, 1) / |...| with the slopes
            // stored at a twentieth.
            vec2 uv = vec2(0.5 + 0.5 * kelvinAcross / (kelvinAlong * 0.3536), kelvinAlong / kelvinLength);
            vec3 sideDir = kelvinAcross > 1e-3 ? kelvinSide / kelvinAcross : vec3(0.0);
            // The pattern at the detail the grid holds: its texels a cell of
            // the grid spans choose the level. Sampled finer than its
            // vertices, its crests and troughs fell on vertices at random, a
            // speckle of facets and foam over a distant wake.
            vec3 cellFirst, cellSecond;
            marvGridCell(cellFirst, cellSecond);
            float texels =
                max(marvKelvinTexels(cellFirst, up, kelvinBack, sideDir, kelvinAlong, kelvinAcross, kelvinLength),
                    marvKelvinTexels(cellSecond, up, kelvinBack, sideDir, kelvinAlong, kelvinAcross, kelvinLength));
            vec4 texel = MARV_TEX2D_LOD(marv_displacementTexture, uv, log2(max(texels, 1.0)));
            float h = texel.w * 2.0 - 1.0;
            vec2 slope = -(texel.xy * 2.0 - 1.0) / max(texel.z * 2.0 - 1.0, 0.05) * 20.0;
            float fade = 1.0 - uv.y;
            wakeHeight += kelvinAmplitude * h * fade;
            // d/du and d/dv of the faded pattern, then u and v as functions
            // of the point.
            float dHdu = kelvinAmplitude * fade * slope.x;
            float dHdv = kelvinAmplitude * (fade * slope.y - h);
            vec3 du = 1.414 * (sideDir / kelvinAlong - kelvinBack * (kelvinAcross / (kelvinAlong * kelvinAlong)));
            wakeGradient += du * dHdu + kelvinBack * (dHdv / kelvinLength);
            // White water where the wake's crests break, strongest near the ship.
            wakeFoam = max(wakeFoam, kelvinFoam * fade * smoothstep(0.45, 0.9, abs(h)));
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
            // velocityDampening is 1 for a ship at rest, 0 at full dampening speed.
            calm *= 1.0 - inside * clamp((1.0 - marv_leewardDampeners[i].velocityDampening) *
                                         marv_leewardDampeningStrength, 0.0, 1.0);
        }
#endif
#if defined(PROPELLER_WASH) && !defined(PER_FRAGMENT_PROP_WASH)
        for (int i = 0; i < MAX_PROP_WASHES; ++i) {
            if (i >= marv_numPropWashes) break;
            vec3 segment = marv_washes[i].deltaPos;
            vec3 d = wakePoint - marv_washes[i].propPosition;
            // a is t times the segment's squared length.
            float ss = max(dot(segment, segment), 1e-6);
            float a = dot(d, segment);
            if (a < 0.0 || a > ss) continue;
            float t = a / ss;
            float halfWidth = marv_washes[i].washWidth * 0.5;
            float across2 = max(dot(d, d) - a * t, 0.0);
            // Vertices a little outside the band take its coordinates with no
            // alpha: the foam then fades out across the cells along the edge
            // instead of stopping at them, and its texture coordinates do
            // not jump there.
            float reach = halfWidth * MARV_WASH_REACH;
            if (across2 >= reach * reach) continue;
            float across = sqrt(across2) / max(halfWidth, 1e-3);
            float alpha = mix(marv_washes[i].alphaEnd, marv_washes[i].alphaStart, t) * MARV_WASH_EDGE(across);
            if (alpha > washWeight) {
                washWeight = alpha;
                float travelled = marv_washes[i].distFromSource + t * sqrt(ss);
                wash = vec4(0.5 + 0.5 * min(across, 1.0),
                            (marv_washes[i].washLength - travelled) / max(marv_washLength, 1e-3), alpha, 0.0);
            }
        }
#endif
    }
#endif

#ifdef MARV_WAKES_IN_BASIS
    wakeSlope = wakeGradient.xy;
#else
    wakeSlope = (marv_basis * wakeGradient).xy;
#endif
    displacement.xy *= damping * calm;
    displacement.z = (displacement.z * calm + breaker) * damping + wakeHeight;
    wash.w = hullFoam;
    waves = vec4(wakeFoam, breakerFoam, 0.0, depth);
    return displacement;
}

#endif
