#pragma once
// Where the demo's 7 x 6 terrain tiles lie. The scene's world coordinates are
// x = easting - 369145 and z = -(northing - 5260515); tile (i, j), i = 2..8
// from west to east and j = 0..5 from south to north, has its south-west
// corner at x = 30000 + (i - 2) * 16384, z = -j * 16384, so the open sea
// fills the northern row and the coast runs through the row below it.
namespace TileLayout {

constexpr int kFirstColumn = 2, kLastColumn = 8;
constexpr int kFirstRow = 0, kLastRow = 5;
constexpr int kExtent = 16384;     // metres along each side
constexpr int kLevels = 7;         // the file holds (2^7 + 1)^2 samples
constexpr int kSamples = (1 << kLevels) + 1;
constexpr int kSpacing = kExtent / (kSamples - 1);
constexpr int kLowestLevel = 1;    // far tiles still draw at the coarsest strip
constexpr double kEastingOrigin = 369145.0;
constexpr double kNorthingOrigin = 5260515.0;

inline double CornerX(int i) { return 30000.0 + (i - kFirstColumn) * kExtent; }
inline double CornerNorth(int j) { return static_cast<double>(j) * kExtent; }

} // namespace TileLayout
