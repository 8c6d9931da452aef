// Camera-facing textured quads (sun, moon, glare, cloud puffs).
//
// Two vertex layouts arrive here. The plain one carries the corner offset in
// x, y (already turned) and the texture coordinates in u, v, with the angle
// and fade floats 0; the billboard's position comes in through wk_modelView.
// The spin layout carries the billboard's centre in x, y, z and encodes the
// corner in the signs: x side = sign(v), y side = sign(angle); |v| is the
// spin rate, |angle| the start angle, |u| the half size with the sign of u
// giving the spin direction, and the last float the fade rate.
//
// The instanced variant (BILLBOARD_SHADER_INSTANCED) reads its parameters
// through bindless buffers, which the OpenGL back-ends do not offer.
#ifdef BILLBOARD_SHADER_INSTANCED
#error "instanced billboards need bindless buffers"
#endif

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_color;
WK_ATTRIBUTE vec4 wk_texCoord;   // u, v, angle, fade rate

uniform mat4 wk_modelView;
uniform mat4 wk_modelViewProj;
uniform mat4 wk_billboard;
uniform vec4 wk_flipTCoordsAndFogDensity;  // flip, fog density, flip, fog on
uniform vec4 wk_fade;                      // fade, fog boost, fade start (s), now (s)
uniform vec4 wk_noSpin;                    // no spin, no-spin term, spin parameter, flattening

WK_VARYING_OUT vec4 vertexColor;
WK_VARYING_OUT vec2 texCoord;
WK_VARYING_OUT float fogFactor;
WK_VARYING_OUT float fadeFactor;

void main()
{
    vec4 world;
    float fadeRate = 0.0;
    if (wk_texCoord.z == 0.0) {
        world = wk_billboard * vec4(wk_position.xy, 0.0, 1.0);
        texCoord = wk_texCoord.xy;
    } else {
        vec2 side = vec2(sign(wk_texCoord.y), sign(wk_texCoord.z));
        float halfSize = abs(wk_texCoord.x);
        float spinRate = abs(wk_texCoord.y) * sign(wk_texCoord.x);
        float spinning = 1.0 - clamp(wk_noSpin.x, 0.0, 1.0);
        float angle = abs(wk_texCoord.z) + spinRate * wk_fade.w * spinning;
        vec2 corner = side * halfSize;
        corner = vec2(corner.x * cos(angle) - corner.y * sin(angle), corner.x * sin(angle) + corner.y * cos(angle));
        float flattening = wk_noSpin.w > 0.0 ? wk_noSpin.w : 1.0;
        corner.y *= flattening;
        world = vec4(wk_position.xyz + (wk_billboard * vec4(corner, 0.0, 0.0)).xyz, 1.0);
        texCoord = side * 0.5 + 0.5;
        fadeRate = wk_texCoord.w;
    }
    if (wk_flipTCoordsAndFogDensity.x < 0.0) texCoord.y = 1.0 - texCoord.y;
    gl_Position = wk_modelViewProj * world;
    vec4 eye = wk_modelView * world;
    vertexColor = wk_color;
    float distance = length(eye.xyz);
    fogFactor = wk_flipTCoordsAndFogDensity.w > 0.5 ? exp(-wk_flipTCoordsAndFogDensity.y * distance) : 1.0;
    fadeFactor = clamp(1.0 - fadeRate * max(wk_fade.w - wk_fade.z, 0.0), 0.0, 1.0);
}
#endif

#ifdef WK_FRAGMENT
uniform sampler2D wk_texture0;
uniform vec4 wk_billboardColor;
uniform vec4 wk_fogColor;
uniform vec4 wk_fade;
uniform vec4 wk_outputScale;

WK_VARYING_IN vec4 vertexColor;
WK_VARYING_IN vec2 texCoord;
WK_VARYING_IN float fogFactor;
WK_VARYING_IN float fadeFactor;

void main()
{
    vec4 colour = WK_TEXTURE2D(wk_texture0, texCoord) * vertexColor * wk_billboardColor;
    colour.a *= wk_fade.x * fadeFactor;
    colour.rgb = mix(wk_fogColor.rgb * wk_fade.y, colour.rgb, fogFactor);
    colour.rgb *= wk_outputScale.x;
    WK_FRAG_COLOR = colour;
}
#endif
