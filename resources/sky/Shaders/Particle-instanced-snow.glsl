// Snowflakes drawn instanced: one instance per flake. The storage buffer at
// binding 1 holds each flake's matrix already multiplied by the camera's
// modelview (its rotation and position in eye space), 16 floats in column
// order; wk_scale sizes the flakes of the draw. Every flake shows the snow
// texture in the colour of the draw. Needs storage buffers: a back-end that
// draws bindless instanced geometry compiles it at version 4.30 or later.
#extension GL_ARB_shader_storage_buffer_object : require
#extension GL_ARB_shading_language_420pack : require

layout(std430, binding = 1) readonly buffer matrices_buffer { mat4 wk_flakes[]; };

uniform mat4 wk_proj;
uniform mat4 wk_scale;
uniform vec4 wk_lightingColor;
uniform vec4 wk_outputScale;

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_texCoord;

WK_VARYING_OUT vec2 texCoord;

void main()
{
    gl_Position = wk_proj * wk_flakes[gl_InstanceID] * wk_scale * vec4(wk_position.xyz, 1.0);
    texCoord = wk_texCoord.xy;
}
#endif

#ifdef WK_FRAGMENT
uniform sampler2D wk_texture0;

WK_VARYING_IN vec2 texCoord;

void main()
{
    vec4 image = WK_TEXTURE2D(wk_texture0, texCoord);
    WK_FRAG_COLOR = vec4(image.rgb * wk_lightingColor.rgb * wk_outputScale.x, image.a * wk_lightingColor.a);
}
#endif
