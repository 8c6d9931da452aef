// Cirrus and cirrocumulus sheets: a thin textured grid in the deck's local
// frame (y up), lit by the colour the lighting pass gave the sheet, thinning
// out with distance as the haze hides it, so that its far parts fade into
// the sky behind them: those lie low over the horizon, whose sky is brighter
// than the sky above the camera, and fogged toward the one colour they drew
// dark strands across a dawn sky.
//
// The texture's alpha is the cloud's density; the vertex alpha fades the
// sheet toward the border of a wrapping deck; wk_lightingColor.a is the
// deck's alpha times its fade. wk_textureOffset scrolls the texture with the
// camera over a wrapping deck.

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_color;
WK_ATTRIBUTE vec4 wk_texCoord;

uniform mat4 wk_modelView;
uniform mat4 wk_modelViewProj;
uniform vec4 wk_fogColorAndDensity;
uniform vec4 wk_textureOffset;

WK_VARYING_OUT vec2 texCoord;
WK_VARYING_OUT float edgeAlpha;
WK_VARYING_OUT float fogFactor;

void main()
{
    vec4 position = vec4(wk_position.xyz, 1.0);
    gl_Position = wk_modelViewProj * position;
    float distance = length((wk_modelView * position).xyz);
    fogFactor = exp(-wk_fogColorAndDensity.w * distance);
    texCoord = wk_texCoord.xy + wk_textureOffset.xy;
    edgeAlpha = wk_color.a;
}
#endif

#ifdef WK_FRAGMENT
uniform sampler2D wk_texture0;
uniform vec4 wk_lightingColor;
uniform vec4 wk_outputScale;

WK_VARYING_IN vec2 texCoord;
WK_VARYING_IN float edgeAlpha;
WK_VARYING_IN float fogFactor;

void main()
{
    vec4 texel = WK_TEXTURE2D(wk_texture0, texCoord);
    // The denser strands scatter a little more light toward the viewer.
    vec3 lit = wk_lightingColor.rgb * (0.85 + 0.15 * texel.r);
    float alpha = texel.a * edgeAlpha * wk_lightingColor.a * fogFactor;
    WK_FRAG_COLOR = vec4(lit * wk_outputScale.x, clamp(alpha, 0.0, 1.0));
}
#endif
