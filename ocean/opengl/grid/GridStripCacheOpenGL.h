#pragma once
// The grid's own strip (MakeGridStrip) kept from frame to frame. Its tiles
// follow the view, the waves' reach and the wakes; in a still view they
// seldom change, and laying the strip again and uploading it (a couple of
// milliseconds a frame at the demo's grid, on the drawing thread) would give
// the same indices.
#include "GridStripOpenGL.h"

#include "grid/GridTiles.h"

#include <cstdint>
#include <vector>

namespace Marova {

class GridStripCacheGL {
public:
    // MakeGridStrip(n, low, high, tiles) unless the last strip was laid from
    // the same side, bands of rows and tiles: true when laid anew.
    bool Lay(int n, double low, double high, const GridTiles& tiles);
    // The next Lay lays anew (where the strip went is new).
    void Clear() { laid_ = false; }

    const std::vector<std::uint32_t>& GetIndices() const { return indices_; }
    // MakeGridStrip's answer: the calm tiles' indices, which come first.
    int GetCalmCount() const { return calmCount_; }

private:
    bool laid_ = false;
    int n_ = 0;
    StripRange rows_;
    GridTiles tiles_;
    std::vector<std::uint32_t> indices_;
    int calmCount_ = 0;
};

} // namespace Marova
