// The back-end's render target, after drawing: one texel per tile of
// RENDER_TARGET_TILE x RENDER_TARGET_TILE target texels, saying whether anything was drawn in the tile or the ring
// of texels around it (red), and whether the nearest and farthest nearness
// there lie apart (green): whether the tile's pixels need the compositing
// that keeps edges (RenderTargetComposite.glsl). What was drawn at one depth
// (wk_drawn.x, its nearness; below 0: drawn at any depth) is cut only where
// the tile's pixels lie both before and behind it, and elsewhere is as
// smooth as it was drawn.

#include "RenderTargetViewVertex.glsl"

#ifdef WK_FRAGMENT
#include "RenderTargetDepthCompare.glsl"

uniform sampler2D wk_colour0;  // the target's colour
uniform sampler2D wk_range1;   // each texel's nearest and farthest nearness
uniform vec4 wk_target;        // the target's width and height
uniform vec4 wk_drawn;         // the nearness of what was drawn at one depth, else below 0

void main()
{
    vec2 first = floor(gl_FragCoord.xy) * float(RENDER_TARGET_TILE) - 1.0;
    float drawn = 0.0;
    float nearest = 0.0, farthest = 1.0;
    for (int j = 0; j < RENDER_TARGET_TILE + 2; ++j) {
        for (int i = 0; i < RENDER_TARGET_TILE + 2; ++i) {
            vec2 texel = clamp(first + vec2(float(i), float(j)), vec2(0.0), wk_target.xy - 1.0);
            vec2 coordinates = (texel + 0.5) / wk_target.xy;
            vec4 c = WK_TEXTURE2D(wk_colour0, coordinates);
            vec2 range = WK_TEXTURE2D(wk_range1, coordinates).rg;
            drawn = max(drawn, max(max(c.r, c.g), max(c.b, c.a)));
            nearest = max(nearest, range.r);
            farthest = min(farthest, range.g);
        }
    }
    bool cut = wk_drawn.x < 0.0 || (nearest > wk_drawn.x && farthest < wk_drawn.x);
    bool edge = cut && Apart(nearest, farthest) > kSameSurface;
    WK_FRAG_COLOR = vec4(drawn > 0.0 ? 1.0 : 0.0, edge ? 1.0 : 0.0, 0.0, 0.0);
}
#endif
