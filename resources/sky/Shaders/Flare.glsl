// Lens-flare elements: quads over the frame (the projection is the identity,
// the modelview places and scales each one), their grey image tinted by the
// element's colour, which already carries how much of the sun is visible.
// The flare adds them to the frame with blending (one, one minus source
// colour).
#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_color;
WK_ATTRIBUTE vec4 wk_texCoord;

uniform mat4 wk_modelViewProj;

WK_VARYING_OUT vec2 texCoord;

void main()
{
    texCoord = wk_texCoord.xy;
    gl_Position = wk_modelViewProj * vec4(wk_position.xyz, 1.0);
}
#endif

#ifdef WK_FRAGMENT
uniform sampler2D wk_texture0;
uniform vec4 wk_lightingColor;
uniform vec4 wk_outputScale;

WK_VARYING_IN vec2 texCoord;

void main()
{
    vec3 image = WK_TEXTURE2D(wk_texture0, texCoord).rgb;
    WK_FRAG_COLOR = vec4(image * wk_lightingColor.rgb * wk_outputScale.x, 1.0);
}
#endif
