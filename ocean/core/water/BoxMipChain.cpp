/*
 * Plans the whole chain, then fills it: one pass halves the sides and notes where each level
 * starts in a single shared array, the next averages each level from the one before. Pointers
 * handed out by lookups hold only until the next Build.
 */
#include "BoxMipChain.h"

#include <algorithm>

namespace Marova {

void BoxMipChain::Build(const float* first, int width, int height, int channels)
{
    levels_.clear();
    std::size_t total = 0;
    // A side already at 1 waits for the other: 8 x 2 gives 4 x 1, 2 x 1 and 1 x 1, at offsets 0, 4
    // and 6 for one channel. A 1 x 1 texture gives no levels.
    for (int w = width, h = height; w > 1 || h > 1;) {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        levels_.push_back(Level{total, w, h});
        total += static_cast<std::size_t>(w) * h * channels;
    }
    // Sized once before the fill, since above and out both come to point into this array.
    texels_.resize(total);

    const float* above = first;
    int aboveWidth = width, aboveHeight = height;
    for (const Level& level : levels_) {
        float* out = texels_.data() + level.offset;
        // Where a side has come down to one texel its neighbour is itself.
        const int dx = aboveWidth > 1 ? channels : 0;
        const std::size_t dy = aboveHeight > 1 ? static_cast<std::size_t>(aboveWidth) * channels : 0;
        for (int y = 0; y < level.height; ++y) {
            const float* row = above + static_cast<std::size_t>(aboveHeight > 1 ? 2 * y : y) * aboveWidth * channels;
            for (int x = 0; x < level.width; ++x) {
                const float* texel = row + static_cast<std::size_t>(aboveWidth > 1 ? 2 * x : x) * channels;
                for (int c = 0; c < channels; ++c) {
                    // Two linear steps half way, as a bilinear lookup at the
                    // block's centre takes them.
                    const float a = texel[c], b = texel[c + dx], d = texel[c + dy], e = texel[c + dy + dx];
                    const float top = a + 0.5f * (b - a), bottom = d + 0.5f * (e - d);
                    *out++ = top + 0.5f * (bottom - top);
                }
            }
        }
        above = texels_.data() + level.offset;
        aboveWidth = level.width;
        aboveHeight = level.height;
    }
}

const float* BoxMipChain::GetLevel(int level, int& width, int& height) const
{
    // Level 0 is the caller's own texture and is not held here, so it is refused like a level past
    // the end.
    if (level < 1 || level > GetLevelCount()) {
        width = height = 0;
        return nullptr;
    }
    const Level& at = levels_[static_cast<std::size_t>(level - 1)];
    width = at.width;
    height = at.height;
    return texels_.data() + at.offset;
}

} // namespace Marova
