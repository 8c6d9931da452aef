// Glare billboards of bright point sources: the point-spread texture of the
// viewer's adaptation, scaled by the source's glare intensity and added to
// the scene (blending one, one).
//
// The vertex layouts are those of Billboard.glsl: the plain one carries the
// corner offset in x, y and the texture coordinates in u, v; the spin layout
// carries the centre in x, y, z and the corner in the signs of v and angle,
// with |u| the half size.
#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;
WK_ATTRIBUTE vec4 wk_color;
WK_ATTRIBUTE vec4 wk_texCoord;   // u, v, angle, fade rate

uniform mat4 wk_modelViewProj;
uniform mat4 wk_billboard;

WK_VARYING_OUT vec2 texCoord;

void main()
{
    vec4 world;
    if (wk_texCoord.z == 0.0) {
        world = wk_billboard * vec4(wk_position.xy, 0.0, 1.0);
        texCoord = wk_texCoord.xy;
    } else {
        vec2 side = vec2(sign(wk_texCoord.y), sign(wk_texCoord.z));
        vec2 corner = side * abs(wk_texCoord.x);
        world = vec4(wk_position.xyz + (wk_billboard * vec4(corner, 0.0, 0.0)).xyz, 1.0);
        texCoord = side * 0.5 + 0.5;
    }
    gl_Position = wk_modelViewProj * world;
}
#endif

#ifdef WK_FRAGMENT
uniform sampler2D wk_texture0;
uniform vec4 wk_intensity;
uniform vec4 wk_outputScale;

WK_VARYING_IN vec2 texCoord;

void main()
{
    // The eye's spread reaches far past the billboard (its flare lines even
    // brighten outward): over the outer half of the radius it is faded out,
    // value and slope, so that neither the inscribed circle nor the square
    // shows.
    float fade = 1.0 - smoothstep(0.5, 1.0, length(texCoord * 2.0 - 1.0));
    vec3 spread = WK_TEXTURE2D(wk_texture0, texCoord).rgb * fade;
    WK_FRAG_COLOR = vec4(spread * wk_intensity.rgb * wk_outputScale.x, 1.0);
}
#endif
