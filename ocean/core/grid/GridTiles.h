#pragma once
// The projected grid in square tiles of cells (ProjectedGrid::
// ClassifyGridTiles): each marked when the sea it covers lies wholly under
// land, where the host's terrain hides it and the grid need not draw it, and
// the rows of tiles from which the sea lies so far off that it is flat.
#include <cstdint>
#include <vector>

namespace Marova {

struct GridTiles {
    int cells = 0;   // cells a tile spans along each side (the last tiles may span fewer)
    int across = 0;  // tiles along the grid's first coordinate
    int along = 0;   // tiles along the second
    // across x along flags, tile (a, b) at a * along + b: 1 where the sea lies under land.
    std::vector<std::uint8_t> underLand;
    // The first row of tiles (along the second coordinate) from which on
    // every tile lies flat: along when none does.
    int flatFrom = 0;

    bool IsUnderLand(int a, int b) const { return underLand[static_cast<std::size_t>(a) * along + b] != 0; }
};

} // namespace Marova
