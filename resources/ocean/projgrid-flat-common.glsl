// Declarations shared by the projected grid's shaders in flat worlds: the grid
// and patch vertex shaders, the fragment shader and, when the host asks for
// it, the user functions. The text is spliced into several shader objects of
// one stage, so it holds declarations and macros only, never a function body.

#ifdef OPENGL32
#define MARV_TEX2D texture
#define MARV_TEX2D_LOD textureLod
#define MARV_TEXCUBE texture
#else
#define MARV_TEX2D texture2D
#define MARV_TEX2D_LOD texture2DLod
#define MARV_TEXCUBE textureCube
#endif

// GLSL 4.50 means the bindless renderer type, whose wake positions arrive in
// the local east/north/up frame rather than relative to the camera.
#if __VERSION__ >= 450
#define MARV_WAKES_IN_BASIS
#endif

#if defined(DOUBLE_PRECISION) && defined(OPENGL32)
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
    MARV_UNIFORM mat3 marv_basis;
    MARV_UNIFORM mat3 marv_invBasis;
    MARV_UNIFORM MARV_CAMERA_POS_TYPE marv_cameraPos;
    MARV_UNIFORM mat4 marv_gridScale;
    MARV_UNIFORM vec3 marv_fogColor;
    MARV_UNIFORM float marv_fogDensity;
    MARV_UNIFORM float marv_fogDensityBelow;
    MARV_UNIFORM mat3 marv_cubeMapMatrix;
    MARV_UNIFORM mat3 marv_planarReflectionMapMatrix;
    MARV_UNIFORM vec3 marv_floorPlanePoint;
    MARV_UNIFORM vec3 marv_floorPlaneNormal;
    MARV_UNIFORM float marv_planarHeight;
    MARV_UNIFORM mat4 marv_modelMatrix;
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
    MARV_UNIFORM int marv_depthOnly;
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
