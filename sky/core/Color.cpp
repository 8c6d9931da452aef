/*
 * Brings colour channels into range, either one by one, which can shift the hue, or together.
 */
#include <Welkara/Color.h>

#include <algorithm>

namespace Welkara {

namespace {
float Limit(float v)
{
    // A NaN fails both comparisons and is returned unchanged.
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

void Color::Clamp()
{
    r = Limit(r);
    g = Limit(g);
    b = Limit(b);
    a = Limit(a);
}

// Shifts negatives up, then divides by the highest: (-0.5, 0.5, 1.5) becomes (0, 1, 2), then (0,
// 0.5, 1). Alpha is only kept from going negative.
void Color::Normalize()
{
    const float lowest = std::min({0.0f, r, g, b});
    if (lowest < 0.0f) {
        r -= lowest;
        g -= lowest;
        b -= lowest;
    }
    const float highest = std::max({r, g, b});
    if (highest > 1.0f) {
        r /= highest;
        g /= highest;
        b /= highest;
    }
    if (r < 0.0f) r = 0.0f;
    if (g < 0.0f) g = 0.0f;
    if (b < 0.0f) b = 0.0f;
    if (a < 0.0f) a = 0.0f;
}

// Only ever darkens, keeping the channel ratios and alpha: (2, 1, 0.5) with ceiling 1 becomes (1,
// 0.5, 0.25).
void Color::ScaleToMax(float ceiling)
{
    const float highest = std::max({r, g, b});
    if (highest > ceiling) {
        const float scale = ceiling / highest;
        r *= scale;
        g *= scale;
        b *= scale;
    }
}

} // namespace Welkara
