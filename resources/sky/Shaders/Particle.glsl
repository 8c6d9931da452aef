// Rain streaks, snowflakes and sleet pellets, a batch of quads at a time.
//
// The quads' corners come placed, turned and scaled, relative to the camera
// (floats keep their precision far from the origin); wk_modelViewProj takes
// them from there to the screen. The image is tinted by the particle group's
// colour (the light times the image's brightness; alpha the particle's
// opacity) and scaled by the output scale. Rain runs its drops' shape
// oscillation through the texture matrix: the streak covers the share of an
// oscillation period that passes during its exposure, the image repeating
// along it.
uniform mat4 wk_modelViewProj;
uniform mat4 wk_textureMatrix;
uniform vec4 wk_lightingColor;
uniform vec4 wk_outputScale;

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_texCoord;

WK_VARYING_OUT vec2 texCoord;

void main()
{
    gl_Position = wk_modelViewProj * vec4(wk_position.xyz, 1.0);
    texCoord = (wk_textureMatrix * vec4(wk_texCoord.xy, 0.0, 1.0)).xy;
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
