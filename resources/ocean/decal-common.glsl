// Declarations shared by the decal program's shaders (and, when the host asks
// for it, its user functions). Uniform values live in marv_ShaderParameters_UBO
// (std140) when uniform blocks are in use, else they are plain uniforms.
// Declarations only: the text is spliced into every shader object of the
// program.

#ifdef OPENGL32
#define MARV_TEX2D texture
#else
#define MARV_TEX2D texture2D
#endif

#ifdef USE_UBO
#define MARV_UNIFORM
layout(std140) uniform marv_ShaderParameters_UBO {
#else
#define MARV_UNIFORM uniform
#endif
    MARV_UNIFORM mat4 marv_inverseView;        // eye to world (its rotation is used)
    MARV_UNIFORM mat4 marv_decalMatrix;        // camera-relative world to decal space
    MARV_UNIFORM mat4 marv_mvProj;             // box corner to clip space
    MARV_UNIFORM mat4 marv_projMatrix;
    MARV_UNIFORM mat4 marv_inverseProjection;
    MARV_UNIFORM vec2 marv_inverseViewport;
    MARV_UNIFORM vec4 marv_viewport;           // x, y, width, height in pixels
    MARV_UNIFORM vec2 marv_depthRange;         // near and far of glDepthRange
    MARV_UNIFORM float marv_depthOffset;
    MARV_UNIFORM float marv_alpha;
    MARV_UNIFORM vec4 marv_lightColor;
    MARV_UNIFORM vec2 marv_colorUVOffset;
    MARV_UNIFORM vec3 marv_up;
    MARV_UNIFORM float marv_fogDensity;
    MARV_UNIFORM vec3 marv_fogColor;
#ifdef USE_UBO
};
#endif

// The ocean's depth reads unit 0, the decal's texture unit 1; with bindless
// textures and uniform blocks their handles are in their own block.
#if defined(BINDLESS_TEXTURES) && defined(USE_UBO)
layout(std140) uniform marv_TextureHandles_UBO {
    sampler2D marv_decalTexture;
    sampler2D marv_depthTexture;
};
#else
uniform sampler2D marv_decalTexture;
uniform sampler2D marv_depthTexture;
#endif
