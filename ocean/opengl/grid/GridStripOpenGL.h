#pragma once
// The sea grid's triangle strip on OpenGL: the indices that lay it over the
// grid's n x n vertex lattice, stored row after row (the whole lattice, the
// rows the sea fills, every second vertex, and the frame's own strip over
// the tiles), and its drawing in pieces.
#include <cstdint>
#include <vector>

namespace Marova {

class Stream;
struct GridTiles;

// One triangle strip with degenerate joins, laid in bands of kStripBand
// vertices across so that a vertex's two strips follow each other closely
// enough for it to be shaded once.
constexpr int kStripBand = 32;
std::vector<std::uint32_t> MakeStripIndices(int n);

// A run of a strip's indices.
struct StripRange {
    int first = 0;
    int count = 0;
};
// The run of MakeStripIndices(n) that draws the rows between low and high
// (the grid's second coordinate, -1 to 1): the whole bands they touch, each
// starting on an even index so its triangles keep their winding. count is
// 0 when no row lies between.
StripRange StripIndicesForRows(int n, double low, double high);

// MakeStripIndices over every second vertex of the n x n lattice in both
// directions, and its last, numbered as in the full lattice; side gets the
// coarse lattice's side. The decals' depth pass draws it.
std::vector<std::uint32_t> MakeCoarseStripIndices(int n, int& side);

// The triangles of MakeStripIndices(n) in the bands StripIndicesForRows
// picks for the rows between low and high, less the cells of the tiles under
// land (tiles over the same lattice), into indices. In the tiles' flat rows,
// the lattice of the tiles' corners instead, a cell to a tile; in the rows
// so marked, the lattice of every second vertex, or of every second column
// on every row.
// A row shared by two lattices is shared with the finer one (whose vertices
// there between the coarser columns give way to the coarser column before
// them, so that no edge ends inside another). Each run of cells is a strip
// of its own, joined to the next by repeats. The cells of the calm tiles
// come first: their indices' count is returned (even, so that the rest
// starts on a triangle of the first winding).
int MakeGridStrip(int n, double low, double high, const GridTiles& tiles, std::vector<std::uint32_t>& indices);

// A long strip drawn in pieces with few of them queued at once. A rasterizer
// running on the host (llvmpipe) bins every queued triangle in memory, some
// 750 bytes each for the sea's shading, until its threads have rasterized it,
// and keeps the memory of every batch it ever had in flight: the sea grid's
// few hundred thousand triangles a pass, queued as one draw, left some 350 MB
// behind at 1280 x 720. In pieces, the drawing thread waits whenever more
// than two are still being rasterized.
//
// Indices a piece holds (even, so that every piece starts on a triangle of
// the strip's first winding): about 18 MB of binned triangles.
constexpr int kStripPieceIndices = 24576;
// Draws count indices of the bound strip index buffer from first, as one
// draw unless paced; paced, in pieces of pieceIndices (even, at least 2)
// overlapping by two indices, waiting for the piece two back after each.
void DrawStripInPieces(Stream* stream, int first, int count, bool paced, int pieceIndices = kStripPieceIndices);

} // namespace Marova
