// Spray particles: the spray sprite lit by the light colour and weighted by
// the particle's opacity, then fogged. The colour leaves premultiplied by
// the opacity, as the additive blends (the default) take it; spray.tga is
// premultiplied too, while spray-blend.tga, for alpha blending, is not.

#ifdef OPENGL32
#define MARV_VARYING in
out vec4 marv_fragColor;
#define MARV_FRAG_COLOR marv_fragColor
#else
#define MARV_VARYING varying
#define MARV_FRAG_COLOR gl_FragColor
#endif

MARV_VARYING vec2 marv_vTexCoord;
MARV_VARYING vec4 marv_vColor;
MARV_VARYING float marv_vFog;

void main()
{
#ifdef POINT_SPRITES
    vec2 uv = gl_PointCoord;
#else
    vec2 uv = marv_vTexCoord;
#endif
    vec4 sprite = MARV_TEX2D(marv_particleTexture, uv);
    float coverage = sprite.a * marv_vColor.a;
    vec3 color = sprite.rgb * marv_vColor.rgb;
    color = mix(color, marv_fogColor * coverage, marv_vFog);
    MARV_FRAG_COLOR = vec4(color, coverage);
}
