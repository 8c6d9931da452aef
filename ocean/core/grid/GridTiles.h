#pragma once
// The projected grid in square tiles of cells (GridTileClassifier): each
// marked when the sea it covers lies wholly under land, where the host's
// terrain hides it and the grid need not draw it (or a quarter of it does,
// along the coast), the rows of tiles from which the sea lies so far off
// that it is flat, the tiles that lie flat on their own, and the rows whose
// cells are far finer than the waves, which rise little on screen.
#include <cstdint>
#include <vector>

namespace Marova {

struct GridTiles {
    int cells = 0;   // cells a tile spans along each side (the last tiles may span fewer)
    int across = 0;  // tiles along the grid's first coordinate
    int along = 0;   // tiles along the second
    // across x along flags, tile (a, b) at a * along + b: 1 where the sea lies under land.
    std::vector<std::uint8_t> underLand;
    // Per tile as underLand (none: empty): along the coast, where a tile
    // drawn finer than a cell to a tile lies under land in part, bit
    // 2 qa + qb set where its quarter (qa, qb) does, the first half of its
    // cells along each side 0, the second 1 (tiles of a side that divides
    // by 4, so that no cell of every second vertex straddles two quarters).
    std::vector<std::uint8_t> underLandQuarters;
    // The first row of tiles (along the second coordinate) from which on
    // every tile lies flat: along when none does.
    int flatFrom = 0;
    // Per row of tiles (none: all 0), 1 where the camera's far plane crosses
    // the sea of some tile: the grid program keeps the sea beyond it just
    // inside the plane, which is not flat in depth.
    std::vector<std::uint8_t> acrossFarPlane;
    // Per row of tiles (none: all 0), 1 where the cells are so small on the
    // sea, and the waves on screen, or the waves no wake stirs so damped and
    // low on screen, that every second vertex draws it as well.
    std::vector<std::uint8_t> everySecond;
    // Per tile as underLand (none: empty), 1 where a tile of a row drawn
    // vertex by vertex lies flat on its own and is drawn as a cell of the
    // tiles' corners.
    std::vector<std::uint8_t> flatTile;
    // across x along flags like underLand (none: empty), 1 where only the
    // cells' sides across the rows are that small and no wake stirs the
    // tile: every second column draws it as well, on every row.
    std::vector<std::uint8_t> everySecondColumn;
    // across x along flags like underLand (none: empty), 1 where the tile
    // lies on the sea and no wake comes within the waves' reach of it: the
    // wake terms of the grid program are all 0 there.
    std::vector<std::uint8_t> calm;

    // Whether a row of tiles lies flat, also in depth.
    bool IsFlatRow(int b) const
    {
        return b >= flatFrom && !(b < static_cast<int>(acrossFarPlane.size()) && acrossFarPlane[b]);
    }

    // The spacing of the lattice a row of tiles is drawn on: 1 vertex by
    // vertex, 2 every second vertex (tiles of an even side, which its cells
    // do not straddle), cells where flat (a cell to a tile); its rows'.
    int RowStep(int b) const
    {
        if (IsFlatRow(b)) return cells;
        return b < static_cast<int>(everySecond.size()) && everySecond[b] && cells % 2 == 0 ? 2 : 1;
    }
    // And of its columns in a tile: as RowStep, but 2 also on every second
    // column alone.
    int ColumnStep(int a, int b) const
    {
        const int step = RowStep(b);
        const std::size_t tile = static_cast<std::size_t>(a) * along + b;
        return step == 1 && tile < everySecondColumn.size() && everySecondColumn[tile] && cells % 2 == 0 ? 2 : step;
    }

    bool IsUnderLand(int a, int b) const { return underLand[static_cast<std::size_t>(a) * along + b] != 0; }
    // Whether the cell whose first corner is grid vertex (first, second)
    // lies under land, with its tile or its tile's quarter.
    bool IsCellUnderLand(int first, int second) const
    {
        const int half = cells / 2;
        return IsQuarterUnderLand(first / cells, second / cells, first % cells >= half, second % cells >= half);
    }
    // Whether tile (a, b) lies under land, or its quarter: the second half of
    // its cells along the first coordinate or the first, and along the second.
    bool IsQuarterUnderLand(int a, int b, bool secondHalfFirst, bool secondHalfSecond) const
    {
        if (a >= across || b >= along) return false;
        const std::size_t tile = static_cast<std::size_t>(a) * along + b;
        if (underLand[tile]) return true;
        if (tile >= underLandQuarters.size()) return false;
        const int quarter = 2 * (secondHalfFirst ? 1 : 0) + (secondHalfSecond ? 1 : 0);
        return (underLandQuarters[tile] >> quarter & 1) != 0;
    }
    bool IsFlatTile(int a, int b) const
    {
        return !flatTile.empty() && flatTile[static_cast<std::size_t>(a) * along + b] != 0;
    }
    bool IsCalm(int a, int b) const
    {
        const std::size_t tile = static_cast<std::size_t>(a) * along + b;
        return tile < calm.size() && calm[tile] != 0;
    }

    // Every field: tiles that compare equal lay the same strip.
    bool operator==(const GridTiles& other) const
    {
        return cells == other.cells && across == other.across && along == other.along && flatFrom == other.flatFrom &&
               underLand == other.underLand && underLandQuarters == other.underLandQuarters &&
               acrossFarPlane == other.acrossFarPlane && everySecond == other.everySecond &&
               flatTile == other.flatTile && everySecondColumn == other.everySecondColumn && calm == other.calm;
    }
    bool operator!=(const GridTiles& other) const { return !(*this == other); }
};

} // namespace Marova
