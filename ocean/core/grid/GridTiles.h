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
    // Per row of tiles (none: all 0), 1 where the camera's far plane crosses
    // the sea of some tile: the grid program keeps the sea beyond it just
    // inside the plane, which is not flat in depth.
    std::vector<std::uint8_t> acrossFarPlane;

    // Whether a row of tiles lies flat, also in depth.
    bool IsFlatRow(int b) const
    {
        return b >= flatFrom && !(b < static_cast<int>(acrossFarPlane.size()) && acrossFarPlane[b]);
    }

    bool IsUnderLand(int a, int b) const { return underLand[static_cast<std::size_t>(a) * along + b] != 0; }
};

} // namespace Marova
