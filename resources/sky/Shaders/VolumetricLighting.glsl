// Crepuscular rays: screen-space volumetric light scattering. The occluder
// texture holds the clouds drawn over white; every pixel of the full-screen
// quad walks toward the sun's place on the screen, summing the light that
// the bright sky around the sun sends through the texture along the way,
// each step weighted by the decay of the steps before it. Light that passes
// a gap streaks outward from the sun; behind a cloud the walk finds little.
// The sum, scaled by the exposure, is added to the frame in the sun's colour
// (the quad is blended with source alpha and one).
//
// wk_parameters: exposure (already times the ray intensity), decay, density
// (the part of the way to the sun that the walk covers), weight.

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;   // clip-space corner of the full-screen quad
WK_ATTRIBUTE vec4 wk_color;
WK_ATTRIBUTE vec4 wk_texCoord;

WK_VARYING_OUT vec2 texCoord;

void main()
{
    texCoord = wk_texCoord.xy;
    gl_Position = vec4(wk_position.xyz, 1.0);
}
#endif

#ifdef WK_FRAGMENT
uniform sampler2D wk_texture0;
uniform vec4 wk_lightPositionOnScreen;
uniform vec4 wk_parameters;
uniform vec4 wk_lightColor;
uniform vec4 wk_outputScale;

WK_VARYING_IN vec2 texCoord;

const int kSamples = 100;

// The sky around the sun glows, fading with the distance on the screen.
const float kGlowRadius = 0.15;

// How much light a texel of the occluder texture lets through. Clouds are
// drawn over white in their own lit colour, which can be pale: anything less
// than white counts as mostly shadowed. The eighth power by squaring: a
// general power costs a rasterizer on the host a logarithm and an
// exponential at each of the walk's hundred steps.
float Transmission(vec2 at)
{
    vec3 texel = WK_TEXTURE2D(wk_texture0, at).rgb;
    float t = clamp(dot(texel, vec3(0.299, 0.587, 0.114)), 0.0, 1.0);
    t *= t;
    t *= t;
    return t * t;
}

float Glow(vec2 at)
{
    vec2 offset = (at - wk_lightPositionOnScreen.xy) / kGlowRadius;
    return 1.0 / (1.0 + dot(offset, offset));
}

void main()
{
    float exposure = wk_parameters.x;
    float decay = wk_parameters.y;
    float density = wk_parameters.z;
    float weight = wk_parameters.w;

    vec2 step = (texCoord - wk_lightPositionOnScreen.xy) * (density / float(kSamples));
    vec2 at = texCoord;
    float illumination = 1.0;
    float light = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        at -= step;
        light += Transmission(at) * Glow(at) * illumination * weight;
        illumination *= decay;
    }
    vec3 colour = wk_lightColor.rgb * (light * exposure) * wk_outputScale.x;
    WK_FRAG_COLOR = vec4(colour, 1.0);
}
#endif
