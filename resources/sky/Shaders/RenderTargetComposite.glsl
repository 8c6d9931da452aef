// The back-end's render target, last step: its premultiplied colour blended
// over the framebuffer (one, one minus source alpha), drawn as tiles of 8 x 8
// target texels in two passes. A tile where nothing was drawn is left out
// (RenderTargetTiles.glsl). In a tile that sees one surface the colour is
// filtered bilinearly. In a tile with an edge of the scene
// (RENDER_TARGET_EDGES) each pixel weighs the four target texels around it
// also by how close each texel's nearest depth lies to the pixel's own, so
// that a pixel of a ridge takes no cloud from the sky beyond it, nor a pixel
// of sky from the ridge; texels of other depths that hold the same colour
// weigh in as well. RENDER_TARGET_WHOLE draws every tile where anything was
// drawn, filtered bilinearly, over a texture stretched over the view, where
// depth has no say (RenderTargetGL::CopyInto).

#ifdef WK_VERTEX
WK_ATTRIBUTE vec4 wk_position;  // the corner in clip space; the tile's texel in wk_tiles3

uniform sampler2D wk_tiles3;

void main()
{
    vec4 tile = WK_TEXTURE2D(wk_tiles3, wk_position.zw);
#if defined(RENDER_TARGET_WHOLE)
    bool drawn = tile.r > 0.5;
#elif defined(RENDER_TARGET_EDGES)
    bool drawn = tile.r > 0.5 && tile.g > 0.5;
#else
    bool drawn = tile.r > 0.5 && tile.g < 0.5;
#endif
    // Tiles of the other pass, and empty ones, collapse outside the view.
    gl_Position = drawn ? vec4(wk_position.xy, 0.0, 1.0) : vec4(-2.0, -2.0, 0.0, 1.0);
}
#endif

#ifdef WK_FRAGMENT
#include "RenderTargetDepthCompare.glsl"

uniform sampler2D wk_colour0;  // the target's colour
uniform sampler2D wk_range1;   // each texel's nearest and farthest nearness
uniform sampler2D wk_depth2;   // the framebuffer's depth, copied
uniform vec4 wk_view;          // the view's origin in the framebuffer, one over its width and height
uniform vec4 wk_target;        // texels per pixel across and up, the target's width and height
uniform vec4 wk_reversed;      // 1 when depth is reversed

// Relative difference of distances at which a texel's weight falls to 1/e.
const float kDepthTolerance = 0.3;
// Colour difference below which texels of different depths agree.
const float kAgree = 2.0 / 255.0;

void main()
{
    vec2 pixel = gl_FragCoord.xy - wk_view.xy;
    vec2 position = pixel * wk_target.xy;
#ifndef RENDER_TARGET_EDGES
    WK_FRAG_COLOR = WK_TEXTURE2D(wk_colour0, position / wk_target.zw);
#else
    float own = Nearness(WK_TEXTURE2D(wk_depth2, pixel * wk_view.zw).r, wk_reversed.x > 0.5);
    vec2 base = floor(position - 0.5);
    vec2 f = position - 0.5 - base;
    vec4 texels[4];
    float bilinear[4];
    float sameDepth[4];
    vec4 colour = vec4(0.0);
    float total = 0.0;
    vec4 closest = vec4(0.0);
    float closestApart = 2.0;
    for (int k = 0; k < 4; ++k) {
        vec2 offset = vec2(float(k - 2 * (k / 2)), float(k / 2));
        vec2 texel = clamp(base + offset, vec2(0.0), wk_target.zw - 1.0);
        vec2 coordinates = (texel + 0.5) / wk_target.zw;
        texels[k] = WK_TEXTURE2D(wk_colour0, coordinates);
        float apart = Apart(WK_TEXTURE2D(wk_range1, coordinates).r, own);
        vec2 w = mix(1.0 - f, f, offset);
        bilinear[k] = w.x * w.y + 1e-3;
        sameDepth[k] = exp(-(apart * apart) / (kDepthTolerance * kDepthTolerance));
        colour += texels[k] * bilinear[k] * sameDepth[k];
        total += bilinear[k] * sameDepth[k];
        if (apart < closestApart) {
            closestApart = apart;
            closest = texels[k];
        }
    }
    if (total <= 1e-4) {
        // No texel around the pixel near its depth: its own texel and the
        // one beside it hold a nearer surface, as just above a ridge when a
        // texel is three pixels. The texels of the ring beyond that match,
        // nearest first, so that the cloud reaches the ridge; in a gap
        // narrower than a texel, the closest depth.
        colour = vec4(0.0);
        total = 0.0;
        for (int j = -1; j <= 2; ++j) {
            for (int i = -1; i <= 2; ++i) {
                vec2 texel = clamp(base + vec2(float(i), float(j)), vec2(0.0), wk_target.zw - 1.0);
                vec2 coordinates = (texel + 0.5) / wk_target.zw;
                float apart = Apart(WK_TEXTURE2D(wk_range1, coordinates).r, own);
                vec2 away = texel + 0.5 - position;
                float weight = exp(-(apart * apart) / (kDepthTolerance * kDepthTolerance) - dot(away, away));
                colour += WK_TEXTURE2D(wk_colour0, coordinates) * weight;
                total += weight;
            }
        }
        WK_FRAG_COLOR = total > 1e-4 ? colour / total : closest;
        return;
    }
    vec4 matched = colour / total;
    // A texel of another depth that holds what the matching ones hold (cloud
    // in front of both surfaces) keeps its bilinear weight, so that such
    // cloud shows no seam along the edge behind it.
    colour = vec4(0.0);
    total = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec4 d = abs(texels[k] - matched);
        float agrees = 1.0 - smoothstep(kAgree, 4.0 * kAgree, max(max(d.r, d.g), max(d.b, d.a)));
        float weight = bilinear[k] * max(sameDepth[k], agrees);
        colour += texels[k] * weight;
        total += weight;
    }
    WK_FRAG_COLOR = colour / total;
#endif
}
#endif
