// Declarations shared by the god-ray program's shaders (and, when the host
// asks for it, its user functions). This program's uniforms carry no "marv_"
// prefix. Uniform values live in marv_ShaderParameters_UBO (std140) when
// uniform blocks are in use, else they are plain uniforms. Declarations
// only: the text is spliced into every shader object of the program.

#ifdef OPENGL32
#define GODRAYS_TEX2D texture
#define GODRAYS_TEX2D_LOD textureLod
#else
#define GODRAYS_TEX2D texture2D
#define GODRAYS_TEX2D_LOD texture2DLod
#endif

#ifdef USE_UBO
#define GODRAYS_UNIFORM
layout(std140) uniform marv_ShaderParameters_UBO {
#else
#define GODRAYS_UNIFORM uniform
#endif
    GODRAYS_UNIFORM mat4 mvProj;        // world to clip space
    GODRAYS_UNIFORM float spacing;      // between neighbouring columns
    GODRAYS_UNIFORM vec3 origin;        // the lattice's centre at the surface level, world
    GODRAYS_UNIFORM vec3 extinction;    // per metre, per colour channel
    GODRAYS_UNIFORM vec3 viewer;        // camera position, world
    GODRAYS_UNIFORM vec3 sunDir;        // towards the sun, world
    GODRAYS_UNIFORM mat3 basis;         // world to east, north, up
    GODRAYS_UNIFORM mat3 invBasis;
    GODRAYS_UNIFORM vec2 textureSize;   // the wave tile
    GODRAYS_UNIFORM float visibility;   // under water
    GODRAYS_UNIFORM vec3 viewDir;
    GODRAYS_UNIFORM vec3 sunColor;
    GODRAYS_UNIFORM float fade;
#ifdef USE_UBO
};
#endif

// The water model's textures: displacement on unit 0, slopes on unit 1.
#if defined(BINDLESS_TEXTURES) && defined(USE_UBO)
layout(std140) uniform marv_TextureHandles_UBO {
    sampler2D displacementMap;
    sampler2D slopeFoamMap;
};
#else
uniform sampler2D displacementMap;
uniform sampler2D slopeFoamMap;
#endif

// Water to air refraction.
#define GODRAYS_IOR 1.333
// The depth at which the waves' focusing of the light is judged.
#define GODRAYS_FOCAL_DEPTH 8.0
