#pragma once
// The levels of detail below a float texture's first, built on the host:
// each texel the mean of the 2 x 2 texels above it (of the 2 where a side
// has come down to one texel), as a GPU's mipmap generation filters sides
// that are powers of two. A rasterizer on the host draws each generated
// level as a render target of its own, one after another, and the thread
// that asks waits for each; the chain built here goes up as plain uploads.
#include <cstddef>
#include <vector>

namespace Marova {

class BoxMipChain {
public:
    // Levels 1 to the last (1 x 1) of a texture of width x height texels
    // (powers of two) of channels floats each, from its first level, texels
    // row by row.
    void Build(const float* first, int width, int height, int channels);

    // Below the first level.
    int GetLevelCount() const { return static_cast<int>(levels_.size()); }
    // Level 1 .. GetLevelCount(): its texels, row by row, and its sides.
    const float* GetLevel(int level, int& width, int& height) const;

private:
    struct Level {
        std::size_t offset;
        int width;
        int height;
    };
    std::vector<float> texels_;
    std::vector<Level> levels_;
};

} // namespace Marova
