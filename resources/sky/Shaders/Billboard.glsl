// Camera-facing textured quads (sun, moon, glare, cloud puffs).
//
// Two vertex layouts arrive here. The plain one carries the corner offset in
// x, y (already turned) and the texture coordinates in u, v, with the angle
// and fade floats 0; the billboard's position comes in through wk_modelView.
// The spin layout carries the billboard's centre in x, y, z (along the local
// frame, turned into world axes by wk_basis) and encodes the corner in the
// signs: x side = sign(v), y side = sign(angle); |v| is the spin rate, |angle|
// the start angle, |u| the half size with the sign of u giving the spin
// direction, and the last float the fade rate (per second from the fade
// start: above 0 fading in, below 0 fading out). w carries the cell of a 4 x 4
// texture atlas, 1 to 16, as 2 x cell (0: the whole texture).
//
// Spin-layout billboards are cloud puffs, drawn premultiplied (blend one,
// one minus source alpha): their colour fades with their alpha, and fog tints
// only what they cover. Puffs blended by their alpha (source alpha, one minus
// source alpha; wk_outputScale.z 1) fade in their alpha alone: the blend
// lays that over their colour, which fading too would darken them by their
// fade a second time.
//
// The instanced variant (BILLBOARD_SHADER_INSTANCED) draws many batches
// with one multi-draw call: each draw reads its 384-byte parameter record
// (the values of the plain variant's constants) from the storage buffer at
// binding 0, indexed by the draw's id, and its texture through the 64-bit
// resident address at that record's slot of the buffer at binding 1. It
// needs bindless textures, storage buffers and draw parameters, and does not
// build where those are missing.
#ifdef BILLBOARD_SHADER_INSTANCED
#extension GL_ARB_shader_storage_buffer_object : require
#extension GL_ARB_shading_language_420pack : require
#extension GL_ARB_bindless_texture : require
#ifdef WK_VERTEX
#extension GL_ARB_shader_draw_parameters : require
#endif

struct BillboardParameters {
    mat4 modelView;
    mat4 modelViewProj;
    mat4 billboard;
    mat4 basis;
    vec4 flipTCoordsAndFogDensity;
    vec4 fogColor;
    vec4 billboardColor;
    vec4 fade;
    vec4 outputScale;
    vec4 noSpin;
    vec4 textureIndex;
    vec4 zero;
};
layout(std430, binding = 0) readonly buffer billboard_param_buffer { BillboardParameters wk_parameters[]; };
layout(std430, binding = 1) readonly buffer textures_buffer { uvec2 wk_textureAddresses[]; };

#ifdef WK_VERTEX
flat out int wk_drawIndex;
#define WK_PARAMETERS wk_parameters[gl_DrawIDARB]
#else
flat in int wk_drawIndex;
#define WK_PARAMETERS wk_parameters[wk_drawIndex]
#endif
#define wk_modelView WK_PARAMETERS.modelView
#define wk_modelViewProj WK_PARAMETERS.modelViewProj
#define wk_billboard WK_PARAMETERS.billboard
#define wk_basis WK_PARAMETERS.basis
#define wk_flipTCoordsAndFogDensity WK_PARAMETERS.flipTCoordsAndFogDensity
#define wk_fogColor WK_PARAMETERS.fogColor
#define wk_billboardColor WK_PARAMETERS.billboardColor
#define wk_fade WK_PARAMETERS.fade
#define wk_outputScale WK_PARAMETERS.outputScale
#define wk_noSpin WK_PARAMETERS.noSpin
#define WK_TEXTURE_ADDRESS wk_textureAddresses[int(WK_PARAMETERS.textureIndex.x)]
#endif

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_color;
WK_ATTRIBUTE vec4 wk_texCoord;   // u, v, angle, fade rate

#ifndef BILLBOARD_SHADER_INSTANCED
uniform mat4 wk_modelView;
uniform mat4 wk_modelViewProj;
uniform mat4 wk_billboard;
uniform mat4 wk_basis;
uniform vec4 wk_flipTCoordsAndFogDensity;  // flip, fog density, flip, fog on
uniform vec4 wk_fade;                      // fade, fog boost, fade start (s), now (s)
uniform vec4 wk_noSpin;                    // no spin, no-spin term, spin parameter, flattening
#endif

WK_VARYING_OUT vec4 vertexColor;
WK_VARYING_OUT vec2 texCoord;
WK_VARYING_OUT float fogFactor;
WK_VARYING_OUT float fadeFactor;
WK_VARYING_OUT float puff;
WK_VARYING_OUT float baseLight;

void main()
{
#ifdef BILLBOARD_SHADER_INSTANCED
    wk_drawIndex = gl_DrawIDARB;
#endif
    vec4 world;
    float fadeRate = 0.0;
    puff = 0.0;
    baseLight = 0.0;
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
        vec3 centre = (vec4(wk_position.xyz, 0.0) * wk_basis).xyz;
        vec3 offset = (wk_billboard * vec4(corner, 0.0, 0.0)).xyz;
        world = vec4(centre + offset, 1.0);
        // Cumulus puffs count their height from their cloud's base: the
        // no-spin term, the deck's vertical gradient times its sky light, is
        // the floor of light at the base layer's centres, fading out two half
        // sizes up. The stratocumulus particles, drawn with spin off, pass a
        // gradient of their own there and take none of this.
        if (spinning > 0.5) {
            vec3 up = vec3(wk_basis[0][1], wk_basis[1][1], wk_basis[2][1]);
            float height = wk_position.y + dot(up, offset);
            baseLight = wk_noSpin.y * clamp(1.0 - height / (2.0 * halfSize * flattening), 0.0, 1.0);
        }
        texCoord = side * 0.5 + 0.5;
        float cell = floor(wk_position.w * 0.5 + 0.25);
        if (cell >= 1.0) {
            float index = cell - 1.0;
            texCoord = (vec2(mod(index, 4.0), floor(index / 4.0)) + texCoord) * 0.25;
        }
        fadeRate = wk_texCoord.w;
        puff = 1.0;
    }
    if (wk_flipTCoordsAndFogDensity.x < 0.0) texCoord.y = 1.0 - texCoord.y;
    gl_Position = wk_modelViewProj * world;
    vec4 eye = wk_modelView * world;
    vertexColor = wk_color;
    float distance = length(eye.xyz);
    fogFactor = wk_flipTCoordsAndFogDensity.w > 0.5 ? exp(-wk_flipTCoordsAndFogDensity.y * distance) : 1.0;
    float elapsed = max(wk_fade.w - wk_fade.z, 0.0);
    fadeFactor = fadeRate > 0.0 ? clamp(fadeRate * elapsed, 0.0, 1.0) : clamp(1.0 + fadeRate * elapsed, 0.0, 1.0);
}
#endif

#ifdef WK_FRAGMENT
#ifndef BILLBOARD_SHADER_INSTANCED
uniform sampler2D wk_texture0;
uniform vec4 wk_billboardColor;
uniform vec4 wk_fogColor;
uniform vec4 wk_fade;
uniform vec4 wk_outputScale;               // output scale, card's coverage power (0: none), blend (0 puffs premultiplied, 1 puffs blended by alpha, 2 a card), 1
#endif

WK_VARYING_IN vec4 vertexColor;
WK_VARYING_IN vec2 texCoord;
WK_VARYING_IN float fogFactor;
WK_VARYING_IN float fadeFactor;
WK_VARYING_IN float puff;
WK_VARYING_IN float baseLight;

void main()
{
#ifdef BILLBOARD_SHADER_INSTANCED
    uvec2 address = WK_TEXTURE_ADDRESS;
    // A slot whose texture was missing holds a zero address.
    if (address == uvec2(0u)) discard;
    vec4 colour = WK_TEXTURE2D(sampler2D(address), texCoord) * vertexColor * wk_billboardColor;
#else
    vec4 colour = WK_TEXTURE2D(wk_texture0, texCoord) * vertexColor * wk_billboardColor;
#endif
    // Near a cumulus base the light is the sky's and the ground's more than
    // the sun's: puffs the sun leaves darker than the base's floor of light
    // are lifted to it in the sky's bluer grey, and sunlit ones are held a
    // little below full, so that the shaded half of the base layer draws no
    // dark stripe under the sunlit layer above it. Elsewhere a puff may be
    // lit past white, to saturate but in its texture's darker shading.
    float brightest = max(vertexColor.r, max(vertexColor.g, vertexColor.b));
    if (brightest < baseLight)
        colour.rgb += (baseLight - brightest) * colour.a * wk_billboardColor.rgb * vec3(0.8, 0.88, 1.0);
    float cap = 1.0 - 0.4 * baseLight;
    if (baseLight > 0.0 && brightest > cap) colour.rgb *= cap / brightest;
    float fade = wk_fade.x * fadeFactor;
    colour.a *= fade;
    if (puff > 0.5 && wk_outputScale.z > 0.5) {
        colour.rgb = mix(wk_fogColor.rgb * wk_fade.y, colour.rgb, fogFactor);
    } else if (puff > 0.5) {
        colour.rgb = colour.rgb * fade * fogFactor + wk_fogColor.rgb * wk_fade.y * colour.a * (1.0 - fogFactor);
    } else if (wk_outputScale.z > 1.5) {
        // A cloud's card holds the puffs premultiplied, and a haze over it
        // goes as their fog goes over them.
        colour.rgb = colour.rgb * fogFactor + wk_fogColor.rgb * wk_fade.y * colour.a * (1.0 - fogFactor);
        // A cloud's card shown at a fade other than it was drawn at, the
        // power the ratio of the two: its coverage is taken for a thin
        // medium's, 1 - (1 - a)^power, its colour kept. Where puffs overlap
        // that follows their fading far closer than scaling the coverage.
        if (wk_outputScale.y > 0.0 && colour.a > 0.0) {
            float a = 1.0 - pow(max(1.0 - colour.a, 0.0), wk_outputScale.y);
            colour.rgb *= a / colour.a;
            colour.a = a;
        }
    } else {
        colour.rgb = mix(wk_fogColor.rgb * wk_fade.y, colour.rgb, fogFactor);
    }
    colour.rgb *= wk_outputScale.x;
    WK_FRAG_COLOR = colour;
}
#endif
