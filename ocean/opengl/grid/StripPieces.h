#pragma once
// A long triangle strip drawn in pieces with few of them queued at once.
// A rasterizer running on the host (llvmpipe) bins every queued triangle in
// memory, some 750 bytes each for the sea's shading, until its threads have
// rasterized it, and keeps the memory of every batch it ever had in flight:
// the sea grid's few hundred thousand triangles a pass, queued as one draw,
// left some 350 MB behind at 1280 x 720. In pieces, the drawing thread waits
// whenever more than two are still being rasterized.
namespace Marova {

class Stream;

// Indices a piece holds (even, so that every piece starts on a triangle of
// the strip's first winding): about 18 MB of binned triangles.
constexpr int kStripPieceIndices = 24576;

// Draws count indices of the bound strip index buffer from first, as one
// draw unless paced; paced, in pieces of pieceIndices (even, at least 2)
// overlapping by two indices, waiting for the piece two back after each.
void DrawStripInPieces(Stream* stream, int first, int count, bool paced, int pieceIndices = kStripPieceIndices);

} // namespace Marova
