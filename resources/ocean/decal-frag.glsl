// Decals: the water point seen through this pixel is rebuilt from the
// ocean's depth texture, taken into decal space and, inside the decal's box,
// coloured by the decal's texture under the ambient light, faded where the
// surface turns edge-on to the view, where it nears the box's top and bottom
// and, for a scrolling texture, the sides it crosses, and fogged.

#ifdef OPENGL32
out vec4 marv_fragColor;
#define MARV_FRAG_COLOR marv_fragColor
#else
#define MARV_FRAG_COLOR gl_FragColor
#endif

void main()
{
    vec2 screen = (gl_FragCoord.xy - marv_viewport.xy) * marv_inverseViewport;
    float depth = MARV_TEX2D(marv_depthTexture, screen).r;
    // Window depth back to normalised device depth, then to the eye.
    float ndcDepth = (2.0 * depth - marv_depthRange.x - marv_depthRange.y) / (marv_depthRange.y - marv_depthRange.x);
    vec4 eye = marv_inverseProjection * vec4(screen * 2.0 - 1.0, ndcDepth, 1.0);
    eye /= eye.w;
    // The water point relative to the camera, in world axes.
    vec3 surface = (marv_inverseView * vec4(eye.xyz, 0.0)).xyz;

    vec3 decal = (marv_decalMatrix * vec4(surface, 1.0)).xyz;
    if (any(greaterThan(abs(decal), vec3(1.0)))) discard;

    vec2 uv = decal.xy * 0.5 + 0.5 + marv_colorUVOffset;
    vec4 texel = MARV_TEX2D(marv_decalTexture, uv);

    // A surface seen edge-on smears the decal across the box: fade it there.
    vec3 normal = cross(dFdx(surface), dFdy(surface));
    float facing = length(normal) > 0.0 ? abs(dot(normalize(normal), marv_up)) : 1.0;
    // A texture that scrolls runs out over the box's sides, whatever its
    // author drew at its edges: it fades out towards the sides it crosses.
    vec2 scrolls = step(vec2(1e-6), abs(marv_colorUVOffset));
    float side = max(abs(decal.x) * scrolls.x, abs(decal.y) * scrolls.y);
    float fade = smoothstep(0.1, 0.4, facing) * (1.0 - smoothstep(0.8, 1.0, abs(decal.z))) *
                 (1.0 - smoothstep(0.8, 1.0, side));

    vec3 color = texel.rgb * marv_lightColor.rgb;
    float fog = clamp(1.0 - exp(-marv_fogDensity * length(surface)), 0.0, 1.0);
    color = mix(color, marv_fogColor, fog);
    MARV_FRAG_COLOR = vec4(color, texel.a * marv_alpha * fade);
}
