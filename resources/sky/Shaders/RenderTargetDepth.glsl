// The back-end's render target, first step, drawn over the whole target with
// depth writes on: the nearest depth of the framebuffer pixels each texel
// covers, so that what is drawn into the target is hidden wherever the
// nearest thing in its texel hides it; and in colour the nearest and the
// farthest nearness among those pixels (RenderTargetDepthCompare.glsl).
// RENDER_TARGET_REACH is the most pixels a texel covers along either axis.

#include "RenderTargetViewVertex.glsl"

#ifdef WK_FRAGMENT
#include "RenderTargetDepthCompare.glsl"

uniform sampler2D wk_depth0;  // the framebuffer's depth, copied
uniform vec4 wk_footprint;    // pixels per texel across and up; the view's width and height in pixels
uniform vec4 wk_reversed;     // 1 when depth is reversed (the nearest is the largest)

void main()
{
    bool reversed = wk_reversed.x > 0.5;
    vec2 texel = floor(gl_FragCoord.xy);
    vec2 first = floor(texel * wk_footprint.xy);
    vec2 end = min(ceil((texel + 1.0) * wk_footprint.xy), wk_footprint.zw);
    float nearest = 0.0, farthest = 1.0;
    for (int j = 0; j < RENDER_TARGET_REACH; ++j) {
        for (int i = 0; i < RENDER_TARGET_REACH; ++i) {
            vec2 pixel = first + vec2(float(i), float(j));
            if (pixel.x < end.x && pixel.y < end.y) {
                float n = Nearness(WK_TEXTURE2D(wk_depth0, (pixel + 0.5) / wk_footprint.zw).r, reversed);
                nearest = max(nearest, n);
                farthest = min(farthest, n);
            }
        }
    }
    gl_FragDepth = reversed ? nearest : 1.0 - nearest;
    WK_FRAG_COLOR = vec4(nearest, farthest, 0.0, 0.0);
}
#endif
