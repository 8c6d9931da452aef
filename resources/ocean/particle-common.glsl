// Declarations shared by the spray particle program's shaders (and, when the
// host asks for it, its user functions): the uniforms the particle container
// sets. Uniform values live in marv_ShaderParameters_UBO (std140) when uniform
// blocks are in use, else they are plain uniforms. Declarations only: the
// text is spliced into every shader object of the program.

#ifdef OPENGL32
#define MARV_TEX2D texture
#define MARV_TEX2D_LOD textureLod
#else
#define MARV_TEX2D texture2D
#define MARV_TEX2D_LOD texture2DLod
#endif

// Particles fade out over this many seconds after their emission; the crest
// spray's ring is drawn whole every frame, so its old particles must vanish
// on their own.
#define MARV_PARTICLE_FADE_TIME 2.0

#ifdef USE_UBO
#define MARV_UNIFORM
layout(std140) uniform marv_ShaderParameters_UBO {
#else
#define MARV_UNIFORM uniform
#endif
    MARV_UNIFORM mat4 marv_modelview;          // camera rotation only
    MARV_UNIFORM mat4 marv_mvProj;             // camera rotation x projection
    MARV_UNIFORM float marv_time;              // seconds since the particle time origin
    MARV_UNIFORM vec3 marv_g;                  // gravity, world units per second squared
    MARV_UNIFORM vec4 marv_lightColor;
#ifndef USE_INSTANCING_FOR_TRANSPARENCY
    MARV_UNIFORM float marv_transparency;      // the system's alpha, when systems are drawn one by one
#endif
    MARV_UNIFORM vec3 marv_cameraPos;
    MARV_UNIFORM int marv_hasHeightMap;
    MARV_UNIFORM mat4 marv_heightMapMatrix;    // world to height-map texture coordinates
    MARV_UNIFORM float marv_invSizeFactor;     // 1 / viewport width
    MARV_UNIFORM float marv_seaLevel;
    MARV_UNIFORM int marv_hasUserHeightMap;    // the host answers terrain heights itself
    MARV_UNIFORM vec2 marv_heightMapRangeOffset;
    MARV_UNIFORM vec3 marv_refOffset;          // camera position relative to the floating origin
    MARV_UNIFORM float marv_fogDensity;
    MARV_UNIFORM vec3 marv_fogColor;
#if defined(BINDLESS_TEXTURES) && defined(USE_UBO)
    MARV_UNIFORM sampler2D marv_heightMap;     // its handle shares the parameter block
#endif
#ifdef USE_UBO
};
#endif

// The spray sprite reads unit 0, the height map unit 5; with bindless
// textures and uniform blocks the sprite's handle is in its own block.
#if defined(BINDLESS_TEXTURES) && defined(USE_UBO)
layout(std140) uniform marv_TextureHandles_UBO {
    sampler2D marv_particleTexture;
};
#else
uniform sampler2D marv_particleTexture;
uniform sampler2D marv_heightMap;
#endif
