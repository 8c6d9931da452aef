// The sea grid's strip: its indices cover the lattice's cells once with one
// winding, whole, by rows, coarse, and over the tiles; a strip kept from
// frame to frame is the one laid anew; and a long strip
// drawn in pieces covers what it covers as one draw: every piece starts on a
// triangle of the strip's first winding, so back-face culling keeps the same
// triangles.
#include "opengl/base/GLCapabilities.h"
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/base/OpenGLHeaders.h"
#include "opengl/grid/GridStripCacheOpenGL.h"
#include "opengl/grid/GridStripOpenGL.h"
#include "grid/GridTiles.h"
#include "support/FakeGLDriver.h"

#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>
#include <HalvanePlatform/GLContextEGL.h>

#include "opengl/base/EnvironmentOpenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

using namespace Marova;

namespace {

TEST(GridStrip, TwoByTwoGridIsOneStrip)
{
    EXPECT_EQ(MakeStripIndices(2), (std::vector<std::uint32_t>{3, 3, 1, 2, 0, 0}));
    EXPECT_TRUE(MakeStripIndices(1).empty());
}

// How many triangles of a run of strip indices fall on each cell of an n x n
// lattice (x major, as the lattice is stored); fails the test on a triangle
// that is not half a cell wound clockwise (with x along the rows and y along
// the columns, as a row-by-row strip winds them) or that has area elsewhere.
std::vector<int> CellTriangles(const std::vector<std::uint32_t>& indices, std::size_t first, std::size_t count,
                               int n)
{
    std::vector<int> cells(static_cast<std::size_t>(n - 1) * (n - 1), 0);
    for (std::size_t i = first; i + 2 < first + count; ++i) {
        std::uint32_t v[3] = {indices[i], indices[i + 1], indices[i + 2]};
        if ((i - first) % 2) std::swap(v[0], v[1]); // odd triangles of a strip are wound backwards
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
        int x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(v[k], static_cast<std::uint32_t>(n * n));
            x[k] = static_cast<int>(v[k]) / n;
            y[k] = static_cast<int>(v[k]) % n;
        }
        const int area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        EXPECT_EQ(area, -1) << n << ": triangle " << i << " is not half a cell wound clockwise";
        const int cx = std::min({x[0], x[1], x[2]});
        const int cy = std::min({y[0], y[1], y[2]});
        EXPECT_LE(std::max({x[0], x[1], x[2]}) - cx, 1);
        EXPECT_LE(std::max({y[0], y[1], y[2]}) - cy, 1);
        ++cells[static_cast<std::size_t>(cx) * (n - 1) + cy];
    }
    return cells;
}

// The strip in bands must still cover every cell of the lattice with its two
// triangles, all wound the same way, and draw nothing else: every other
// triangle of the strip has no area. One band, a band and a bit, and several
// bands.
TEST(GridStrip, BandsCoverEveryCellOnceWithOneWinding)
{
    const int band = kStripBand;
    for (int n : {5, band, band + 1, 3 * band + 7}) {
        const std::vector<std::uint32_t> indices = MakeStripIndices(n);
        for (int count : CellTriangles(indices, 0, indices.size(), n)) ASSERT_EQ(count, 2) << n;
        const StripRange all = StripIndicesForRows(n, -1.0, 1.0);
        EXPECT_EQ(all.first, 0);
        EXPECT_EQ(static_cast<std::size_t>(all.count), indices.size());
    }
}

// The depth pass's lattice of every second vertex covers the whole grid
// once, wound as the full strip, for even and odd sides: its triangles'
// areas, in full-lattice cells, add up to the grid's.
TEST(GridStrip, CoarseLatticeCoversTheGridOnceWithOneWinding)
{
    for (int n : {2, 3, 6, 7, kStripBand * 2 + 4}) {
        int side = 0;
        const std::vector<std::uint32_t> indices = MakeCoarseStripIndices(n, side);
        EXPECT_EQ(side, n / 2 + 1) << n;
        long twiceArea = 0;
        for (std::size_t i = 0; i + 2 < indices.size(); ++i) {
            std::uint32_t v[3] = {indices[i], indices[i + 1], indices[i + 2]};
            if (i % 2) std::swap(v[0], v[1]);
            int x[3], y[3];
            for (int k = 0; k < 3; ++k) {
                ASSERT_LT(v[k], static_cast<std::uint32_t>(n * n)) << n;
                x[k] = static_cast<int>(v[k]) / n;
                y[k] = static_cast<int>(v[k]) % n;
            }
            const int area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
            ASSERT_LE(area, 0) << n << ": triangle " << i << " is wound the other way";
            twiceArea -= area;
        }
        EXPECT_EQ(twiceArea, 2L * (n - 1) * (n - 1)) << n;
    }
}

// A run of rows draws every cell between its rows twice, with the strip's
// winding (it starts on an even index), and nothing outside the bands those
// rows touch; an empty run draws nothing.
TEST(GridStrip, RowRunsDrawTheirBandsWhole)
{
    const int band = kStripBand;
    const int quadsPerBand = band - 1;
    struct Run {
        double low, high;
    };
    for (int n : {5, band + 1, 3 * band + 7}) {
        const std::vector<std::uint32_t> indices = MakeStripIndices(n);
        const int quads = n - 1;
        for (const Run& run : {Run{-1.0, 0.001}, Run{-0.3, 0.2}, Run{0.9, 1.0}, Run{-1.0, -1.0}, Run{0.5, 3.0}}) {
            SCOPED_TRACE(testing::Message() << n << " points, rows " << run.low << " to " << run.high);
            const StripRange range =
                StripIndicesForRows(n, run.low, run.high);
            ASSERT_EQ(range.first % 2, 0);
            ASSERT_LE(static_cast<std::size_t>(range.first + range.count), indices.size());
            const std::vector<int> cells = CellTriangles(indices, range.first, range.count, n);
            auto quadOf = [&](double g) {
                return std::clamp(static_cast<int>(std::floor((g + 1.0) * 0.5 * quads)), 0, quads - 1);
            };
            const int firstQuad = quadOf(run.low), lastQuad = quadOf(run.high);
            for (int x = 0; x < quads; ++x) {
                for (int y = 0; y < quads; ++y) {
                    const int drawn = cells[static_cast<std::size_t>(x) * quads + y];
                    if (y >= firstQuad && y <= lastQuad) {
                        ASSERT_EQ(drawn, 2) << "cell " << x << ", " << y;
                    } else if (y / quadsPerBand < firstQuad / quadsPerBand ||
                               y / quadsPerBand > lastQuad / quadsPerBand) {
                        ASSERT_EQ(drawn, 0) << "cell " << x << ", " << y;
                    }
                }
            }
        }
        EXPECT_EQ(StripIndicesForRows(n, 0.5, 0.4).count, 0);
    }
}

// Where the samples of each unit cell of an n x n lattice (two points
// inside it, off every edge the strips draw) fall: how many triangles of the
// strip cover each cell's samples, x major; fails the test on a triangle
// wound against the strip's winding.
std::vector<int> CoveredCells(const std::vector<std::uint32_t>& indices, int n)
{
    const double samples[2][2] = {{0.3141, 0.5772}, {0.7321, 0.2236}};
    std::vector<int> cells(static_cast<std::size_t>(n - 1) * (n - 1), 0);
    for (std::size_t i = 0; i + 2 < indices.size(); ++i) {
        std::uint32_t v[3] = {indices[i], indices[i + 1], indices[i + 2]};
        if (i % 2) std::swap(v[0], v[1]);
        double x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(v[k], static_cast<std::uint32_t>(n * n));
            x[k] = static_cast<double>(v[k] / n);
            y[k] = static_cast<double>(v[k] % n);
        }
        const double area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        if (area == 0.0) continue;
        EXPECT_LT(area, 0.0) << "triangle " << i << " is wound the other way";
        const int x0 = static_cast<int>(std::min({x[0], x[1], x[2]})), x1 = static_cast<int>(std::max({x[0], x[1], x[2]}));
        const int y0 = static_cast<int>(std::min({y[0], y[1], y[2]})), y1 = static_cast<int>(std::max({y[0], y[1], y[2]}));
        for (int cx = x0; cx < x1; ++cx) {
            for (int cy = y0; cy < y1; ++cy) {
                int inside = 0;
                for (const auto& sample : samples) {
                    const double px = cx + sample[0], py = cy + sample[1];
                    bool in = true;
                    for (int e = 0; e < 3 && in; ++e) {
                        const int f = (e + 1) % 3;
                        in = (x[f] - x[e]) * (py - y[e]) - (y[f] - y[e]) * (px - x[e]) < 0.0;
                    }
                    inside += in ? 1 : 0;
                }
                // A cell's two samples fall in one triangle or in two.
                cells[static_cast<std::size_t>(cx) * (n - 1) + cy] += inside;
            }
        }
    }
    return cells;
}

// The grid's own strip draws each cell of the run's bands that no tile under
// land holds once, and nothing of the tiles under land, with the full
// strip's winding: tiles across band edges, at the lattice's last narrower
// tiles, a whole tile row and column; in the flat rows (from a row on, but
// for those the far plane crosses) the coarse lattice, in the rows of tiles
// so marked the lattice of every second vertex and in the tiles so marked
// that of every second column, and the tiles that lie flat on their own a
// cell each, cover the same cells, with no vertex inside an edge between two
// of them. The calm tiles' cells come first, each drawn apart from the
// others' with the same winding. With none of these it is exactly the run of
// the full strip.
// Every tile of the rows of tiles given, across tiles of them.
std::vector<std::pair<int, int>> RowsOfTiles(const std::vector<int>& rows, int across)
{
    std::vector<std::pair<int, int>> tiles;
    for (int b : rows)
        for (int a = 0; a < across; ++a) tiles.emplace_back(a, b);
    return tiles;
}
TEST(GridStrip, TheGridsOwnStripLeavesOutLandAndLiesCoarseWhereFlatOrFine)
{
    const int band = kStripBand;
    struct Case {
        int n;
        int cells;
        std::vector<std::pair<int, int>> underLand;  // tiles
        int flatFrom;                                // -1: none
        double low, high;
        std::vector<int> acrossFarPlane = {};        // rows of tiles
        std::vector<int> everySecond = {};           // rows of tiles
        std::vector<std::pair<int, int>> everySecondColumn = {};  // tiles
        std::vector<std::pair<int, int>> flatTiles = {};
        std::vector<std::pair<int, int>> calm = {};               // tiles
        std::vector<std::array<int, 3>> quarters = {};  // tile, quarters under land (GridTiles)
    };
    const Case cases[] = {
        {3 * band + 7, 8, {}, -1, -0.3, 0.6},
        {3 * band + 7, 8, {{0, 3}, {0, 4}, {5, 3}, {12, 12}}, -1, -1.0, 1.0},
        {band + 1, 5, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 6}, {3, 6}}, -1, -1.0, 1.0},
        {3 * band + 7, 16, {{2, 1}, {3, 2}}, -1, 0.0, 0.2},
        {3 * band + 7, 8, {{0, 3}, {5, 9}, {12, 12}, {4, 6}}, 6, -1.0, 1.0},
        {band + 1, 5, {{6, 6}}, 2, -0.5, 1.0},
        {3 * band + 7, 8, {{1, 1}}, 0, -1.0, 1.0},
        {3 * band + 7, 8, {{2, 8}, {3, 9}}, 4, -1.0, 1.0, {7, 8}},
        {3 * band + 7, 8, {}, 3, -0.6, 0.9, {3, 12}},
        // Every second vertex: alone, across band edges and an odd run's
        // start, beside the vertex-by-vertex and the flat rows, under land.
        {3 * band + 7, 8, {}, -1, -1.0, 1.0, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {3 * band + 8, 8, {}, -1, -0.5, 1.0, {}, {3, 4, 5, 7}},
        {3 * band + 7, 8, {{1, 1}, {4, 5}}, 9, -1.0, 1.0, {}, {0, 1, 2, 3, 4}},
        {3 * band + 7, 8, {{6, 4}}, 6, -1.0, 1.0, {}, {2, 3, 4, 5}},
        {band + 1, 4, {{2, 1}}, 4, -1.0, 1.0, {4}, {0, 1, 3, 4, 5}},
        // Every second column in some tiles: whole rows of them, a tile
        // alone and a diagonal of them beside every second vertex, vertex
        // by vertex and the flat rows, across band edges, under land.
        {3 * band + 7, 8, {}, -1, -1.0, 1.0, {}, {}, RowsOfTiles({3, 4, 5, 6, 7, 8, 9}, 13)},
        {3 * band + 8, 8, {{3, 6}}, 10, -0.5, 1.0, {}, {2, 3}, {{3, 4}, {4, 5}, {5, 7}, {6, 8}, {2, 5}, {12, 7}}},
        {3 * band + 7, 8, {{5, 5}}, 7, -1.0, 1.0, {}, {0, 1, 2}, {{0, 3}, {1, 3}, {2, 4}, {3, 5}, {4, 5}, {5, 6}, {6, 6}}},
        {band + 1, 4, {}, 6, -1.0, 1.0, {6}, {0, 1}, {{1, 2}, {2, 2}, {3, 3}, {0, 4}, {7, 5}}},
        // Tiles flat on their own: alone, side by side, in a block, beside
        // land, at the last narrower tiles, across band edges and an odd
        // run's start, beside rows on every second vertex and flat rows.
        {3 * band + 7, 8, {}, -1, -1.0, 1.0, {}, {}, {}, {{3, 3}}},
        {3 * band + 7, 8, {{5, 5}}, -1, -1.0, 1.0, {}, {}, {},
         {{4, 5}, {6, 5}, {5, 4}, {5, 6}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {12, 12}, {12, 2}, {2, 12}}},
        {3 * band + 7, 8, {}, -1, -0.55, 0.7, {}, {}, {}, {{2, 2}, {3, 2}, {2, 3}, {7, 4}, {7, 5}, {7, 6}, {8, 9}}},
        {3 * band + 7, 8, {{1, 4}}, 9, -1.0, 1.0, {}, {0, 1, 2}, {}, {{1, 3}, {2, 3}, {4, 4}, {5, 8}, {6, 8}}},
        {band + 1, 5, {}, -1, -1.0, 1.0, {}, {}, {}, {{0, 6}, {6, 0}, {6, 6}, {3, 3}, {4, 3}}},
        // Calm tiles: all, and some among the others' lattices and the tiles
        // flat on their own, across band edges and beside land.
        {3 * band + 7, 8, {}, -1, -0.3, 0.6, {}, {}, {}, {}, RowsOfTiles({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 13)},
        {3 * band + 8, 8, {{3, 6}}, 10, -0.5, 1.0, {}, {2, 3}, {{3, 4}, {4, 5}, {5, 7}, {6, 8}, {2, 5}, {12, 7}}, {},
         {{2, 6}, {4, 6}, {3, 7}, {4, 5}, {0, 2}, {0, 3}, {7, 3}, {8, 11}, {9, 12}, {12, 3}}},
        {band + 1, 4, {{2, 1}}, 4, -1.0, 1.0, {4}, {0, 1, 3, 4, 5}, {}, {}, RowsOfTiles({1, 2, 6, 7}, 8)},
        {3 * band + 7, 8, {{5, 5}}, -1, -1.0, 1.0, {}, {}, {}, {{4, 5}, {6, 5}, {0, 0}, {12, 12}},
         {{4, 5}, {6, 5}, {5, 4}, {3, 3}, {0, 0}, {1, 0}}},
        // Quarters of tiles under land: vertex by vertex, on every second
        // vertex and column, across band edges, beside land, tiles flat on
        // their own and calm ones.
        {3 * band + 7, 8, {{5, 5}}, -1, -1.0, 1.0, {}, {}, {}, {}, {},
         {{{4, 5, 0b0011}}, {{6, 5, 0b0100}}, {{5, 4, 0b1111}}, {{2, 3, 0b1001}}, {{3, 7, 0b0110}}}},
        {3 * band + 8, 8, {{3, 6}}, 10, -0.5, 1.0, {}, {2, 3}, {{3, 4}, {4, 5}, {5, 7}, {6, 8}}, {{2, 6}},
         {{3, 4}, {4, 5}, {0, 2}}, {{{3, 4, 0b0001}}, {{4, 5, 0b1100}}, {{1, 2, 0b1010}}, {{5, 7, 0b0111}}, {{7, 3, 0b1000}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " points, tiles of " << c.cells << ", flat from " << c.flatFrom
                                        << ", " << c.everySecond.size() << " rows of tiles on every second vertex");
        const int quads = c.n - 1;
        GridTiles tiles;
        tiles.cells = c.cells;
        tiles.across = tiles.along = (quads + c.cells - 1) / c.cells;
        tiles.flatFrom = c.flatFrom < 0 ? tiles.along : c.flatFrom;
        tiles.everySecond.assign(static_cast<std::size_t>(tiles.along), 0);
        for (int b : c.everySecond) tiles.everySecond[static_cast<std::size_t>(b)] = 1;
        tiles.everySecondColumn.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
        for (const auto& [a, b] : c.everySecondColumn)
            tiles.everySecondColumn[static_cast<std::size_t>(a) * tiles.along + b] = 1;
        tiles.acrossFarPlane.assign(static_cast<std::size_t>(tiles.along), 0);
        for (int b : c.acrossFarPlane) tiles.acrossFarPlane[static_cast<std::size_t>(b)] = 1;
        tiles.underLand.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
        for (const auto& [a, b] : c.underLand) tiles.underLand[static_cast<std::size_t>(a) * tiles.along + b] = 1;
        if (!c.flatTiles.empty()) tiles.flatTile.assign(tiles.underLand.size(), 0);
        for (const auto& [a, b] : c.flatTiles) tiles.flatTile[static_cast<std::size_t>(a) * tiles.along + b] = 1;
        if (!c.calm.empty()) tiles.calm.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 0);
        for (const auto& [a, b] : c.calm) tiles.calm[static_cast<std::size_t>(a) * tiles.along + b] = 1;
        if (!c.quarters.empty()) tiles.underLandQuarters.assign(tiles.underLand.size(), 0);
        for (const auto& [a, b, bits] : c.quarters)
            tiles.underLandQuarters[static_cast<std::size_t>(a) * tiles.along + b] = static_cast<std::uint8_t>(bits);

        std::vector<std::uint32_t> strip;
        const int calm = MakeGridStrip(c.n, c.low, c.high, tiles, strip);
        ASSERT_EQ(calm % 2, 0);
        ASSERT_LE(calm, static_cast<int>(strip.size()));
        const std::vector<std::uint32_t> full = MakeStripIndices(c.n);
        const StripRange run = StripIndicesForRows(c.n, c.low, c.high);
        if (c.underLand.empty() && c.flatFrom < 0 && c.everySecond.empty() && c.everySecondColumn.empty() &&
            c.flatTiles.empty() && c.quarters.empty()) {
            EXPECT_EQ(strip, std::vector<std::uint32_t>(full.begin() + run.first, full.begin() + run.first + run.count));
            continue;
        }
        const std::vector<int> drawn = CoveredCells(strip, c.n);
        const std::vector<int> calmDrawn = CoveredCells({strip.begin(), strip.begin() + calm}, c.n);
        const std::vector<int> restDrawn = CoveredCells({strip.begin() + calm, strip.end()}, c.n);
        const std::vector<int> wanted = CellTriangles(full, run.first, run.count, c.n);
        for (int x = 0; x < quads; ++x) {
            for (int y = 0; y < quads; ++y) {
                const std::size_t cell = static_cast<std::size_t>(x) * quads + y;
                const bool hidden = tiles.IsCellUnderLand(x, y);
                // Each sample once where the full strip draws the cell.
                ASSERT_EQ(drawn[cell], hidden || wanted[cell] == 0 ? 0 : 2) << "cell " << x << ", " << y;
                ASSERT_EQ(calmDrawn[cell], tiles.IsCalm(x / c.cells, y / c.cells) ? drawn[cell] : 0)
                    << "cell " << x << ", " << y;
                ASSERT_EQ(restDrawn[cell] + calmDrawn[cell], drawn[cell]) << "cell " << x << ", " << y;
            }
        }
        // Inside the tiles on every second vertex or column, only every
        // second column (and the last) is drawn; inside the first, only
        // every second row.
        for (std::uint32_t v : strip) {
            const int column = static_cast<int>(v / c.n), row = static_cast<int>(v % c.n);
            const int a = column / c.cells, b = row / c.cells;
            if (row % c.cells != 0 && column % c.cells != 0 && a < tiles.across && b < tiles.along &&
                tiles.ColumnStep(a, b) == 2) {
                ASSERT_TRUE(column % 2 == 0 || column == c.n - 1) << "column " << column << " in row " << row;
                ASSERT_TRUE(row % 2 == 0 || tiles.RowStep(b) == 1) << "row " << row << " in column " << column;
            }
        }
        // Along the tiles' edges, rows and columns, no edge has a vertex of
        // the strip inside it.
        for (int alongRows = 0; alongRows < 2; ++alongRows) {
            // A vertex's place across the tiles' edges and along them.
            auto across = [&](std::uint32_t v) { return static_cast<int>(alongRows ? v % c.n : v / c.n); };
            auto along = [&](std::uint32_t v) { return static_cast<int>(alongRows ? v / c.n : v % c.n); };
            for (int line = 0; line < c.n; line += c.cells) {
                std::vector<bool> used(static_cast<std::size_t>(c.n), false);
                for (std::uint32_t v : strip)
                    if (across(v) == line) used[static_cast<std::size_t>(along(v))] = true;
                for (std::size_t i = 0; i + 2 < strip.size(); ++i) {
                    // (The joins between runs repeat an index.)
                    if (strip[i] == strip[i + 1] || strip[i + 1] == strip[i + 2] || strip[i] == strip[i + 2]) continue;
                    for (int e = 0; e < 3; ++e) {
                        const std::uint32_t a = strip[i + e], b = strip[i + (e + 1) % 3];
                        if (across(a) != line || across(b) != line) continue;
                        for (int x = std::min(along(a), along(b)) + 1; x < std::max(along(a), along(b)); ++x)
                            ASSERT_FALSE(used[static_cast<std::size_t>(x)])
                                << (alongRows ? "row " : "column ") << line << ": vertex " << x
                                << " inside the edge from " << along(a) << " to " << along(b);
                    }
                }
            }
        }
        // A tile flat on its own is drawn at its corners alone.
        for (const auto& [a, b] : c.flatTiles) {
            for (std::uint32_t v : strip) {
                const int column = static_cast<int>(v / c.n), row = static_cast<int>(v % c.n);
                const bool inside = column > a * c.cells && column < std::min((a + 1) * c.cells, quads) &&
                                    row > b * c.cells && row < std::min((b + 1) * c.cells, quads);
                ASSERT_FALSE(inside) << "vertex " << column << ", " << row << " inside flat tile " << a << ", " << b;
            }
        }
    }
}

// The kept strip is laid anew whenever anything it is laid from changes
// (each field of the tiles, the bands of rows, the side) and is then, as
// when kept, the strip MakeGridStrip lays.
TEST(GridStrip, TheKeptStripIsTheOneLaidAnew)
{
    const int n = 3 * kStripBand + 7;
    GridTiles base;
    base.cells = 8;
    base.across = base.along = (n - 1 + base.cells - 1) / base.cells;
    const std::size_t tiles = static_cast<std::size_t>(base.across) * base.along;
    base.flatFrom = 10;
    base.underLand.assign(tiles, 0);
    base.underLand[3 * base.along + 4] = 1;
    base.underLandQuarters.assign(tiles, 0);
    base.underLandQuarters[5 * base.along + 5] = 0b0110;
    base.acrossFarPlane.assign(static_cast<std::size_t>(base.along), 0);
    base.everySecond.assign(static_cast<std::size_t>(base.along), 0);
    base.everySecond[2] = 1;
    base.flatTile.assign(tiles, 0);
    base.everySecondColumn.assign(tiles, 0);
    base.everySecondColumn[6 * base.along + 7] = 1;
    base.calm.assign(tiles, 1);
    base.calm[7 * base.along + 3] = 0;

    struct Step {
        const char* what;
        int n;
        double low, high;
        void (*change)(GridTiles&);
        bool laid;
    };
    const auto same = [](GridTiles&) {};
    const Step steps[] = {
        {"first", n, -0.5, 0.9, same, true},
        {"again", n, -0.5, 0.9, same, false},
        {"rows within the same bands", n, -0.45, 0.95, same, false},
        {"rows into other bands", n, 0.3, 0.9, same, true},
        {"back", n, -0.5, 0.9, same, true},
        {"tile under land", n, -0.5, 0.9, [](GridTiles& t) { t.underLand[2 * t.along + 8] = 1; }, true},
        {"quarters", n, -0.5, 0.9, [](GridTiles& t) { t.underLandQuarters[4 * t.along + 8] = 0b1000; }, true},
        {"flat rows", n, -0.5, 0.9, [](GridTiles& t) { t.flatFrom = 9; }, true},
        {"far plane", n, -0.5, 0.9, [](GridTiles& t) { t.acrossFarPlane[11] = 1; }, true},
        {"every second vertex", n, -0.5, 0.9, [](GridTiles& t) { t.everySecond[3] = 1; }, true},
        {"flat tile", n, -0.5, 0.9, [](GridTiles& t) { t.flatTile[1 * t.along + 6] = 1; }, true},
        {"every second column", n, -0.5, 0.9, [](GridTiles& t) { t.everySecondColumn[2 * t.along + 6] = 1; }, true},
        {"calm", n, -0.5, 0.9, [](GridTiles& t) { t.calm[0] = 0; }, true},
        {"and again", n, -0.5, 0.9, [](GridTiles& t) { t.calm[0] = 0; }, false},
        {"side", n + 1, -0.5, 0.9, [](GridTiles& t) { t.calm[0] = 0; }, true},
    };
    GridStripCacheGL cache;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        GridTiles tiles = base;
        step.change(tiles);
        EXPECT_EQ(cache.Lay(step.n, step.low, step.high, tiles), step.laid);
        std::vector<std::uint32_t> fresh;
        const int calm = MakeGridStrip(step.n, step.low, step.high, tiles, fresh);
        EXPECT_EQ(cache.GetIndices(), fresh);
        EXPECT_EQ(cache.GetCalmCount(), calm);
    }
    GridTiles last = base;
    last.calm[0] = 0;
    cache.Clear();
    EXPECT_TRUE(cache.Lay(n + 1, -0.5, 0.9, last));
}

constexpr int kSide = 48;
constexpr int kLattice = 9; // 8 x 8 quads, 2 bands of strips

class StripPiecesTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!context_.Create(Platform::GLContextEGL::Profile::Compatibility) ||
            !context_.CreateFramebuffer(kSide, kSide))
            GTEST_SKIP() << context_.Error();
        ASSERT_EQ(environment_.Initialize(FLAT_YUP, OPENGL_LEGACY, &loader_, nullptr, false), SUCCEEDED);
        stream_ = EnvironmentGL::Get(&environment_)->GetStream();

        std::vector<float> corners;
        for (int r = 0; r < kLattice; ++r)
            for (int c = 0; c < kLattice; ++c) {
                corners.push_back(-1.0f + 2.0f * c / (kLattice - 1));
                corners.push_back(-1.0f + 2.0f * r / (kLattice - 1));
            }
        indices_ = MakeStripIndices(kLattice);
        glGenBuffers(1, &vertices_);
        glBindBuffer(GL_ARRAY_BUFFER, vertices_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &elements_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
                     indices_.data(), GL_STATIC_DRAW);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, nullptr);
        // Every triangle of the strip faces the same way: culling the other
    // side shows a piece that starts on the wrong winding.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }

    void TearDown() override
    {
        glDeleteBuffers(1, &vertices_);
        glDeleteBuffers(1, &elements_);
    }

    // The pixels a draw of indices [first, first + count) covers.
    std::vector<std::uint8_t> Draw(int first, int count, bool paced, int pieceIndices)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawStripInPieces(stream_, first, count, paced, pieceIndices);
        return context_.ReadPixels(0, 0, kSide, kSide);
    }

    // The pictures match pixel for pixel; else how many pixels differ.
    static testing::AssertionResult Same(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
    {
        int differing = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); i += 4) differing += a[i] != b[i];
        if (a.size() == b.size() && differing == 0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << differing << " pixels differ";
    }

    static int Covered(const std::vector<std::uint8_t>& pixels)
    {
        int covered = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4) covered += pixels[i] > 128;
        return covered;
    }

    Platform::GLContextEGL context_;
    ResourceLoader loader_{HALVANE_RESOURCE_DIR "/ocean/"};
    Environment environment_;
    Stream* stream_ = nullptr;
    std::vector<std::uint32_t> indices_;
    GLuint vertices_ = 0;
    GLuint elements_ = 0;
};

TEST_F(StripPiecesTest, PiecesCoverWhatOneDrawCovers)
{
    const int count = static_cast<int>(indices_.size());
    const std::vector<std::uint8_t> whole = Draw(0, count, false, kStripPieceIndices);
    ASSERT_EQ(Covered(whole), kSide * kSide) << "the strip as one draw covers the view";
    // Pieces of every even size down to a single triangle, one that ends a
    // triangle short of the strip, and sizes that do not split at all.
    for (int piece : {2, 4, 6, 10, 34, count - 4, count - 2, count, kStripPieceIndices}) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(Same(Draw(0, count, true, piece), whole));
    }
    // A run that starts inside the strip, as the grid's visible rows do
    // (bands start on even indices).
    const int half = count / 2 & ~1;
    const std::vector<std::uint8_t> tail = Draw(half, count - half, false, kStripPieceIndices);
    ASSERT_GT(Covered(tail), 0);
    ASSERT_LT(Covered(tail), kSide * kSide);
    EXPECT_TRUE(Same(Draw(half, count - half, true, 6), tail));
    // An odd piece would flip every other piece's winding: drawn as one.
    EXPECT_TRUE(Same(Draw(0, count, true, 7), whole));
    EXPECT_EQ(Covered(Draw(0, 0, true, 6)), 0);
}

TEST(HostRasterizer, FromTheRendererString)
{
    const struct {
        const char* renderer;
        int host;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", 1},
                 {"softpipe", 1},
                 {"Software Rasterizer", 1},
                 {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", 0},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 0},
                 {"", 0}};
    for (const auto& c : cases) {
        MarovaTest::FakeGLDriver driver;
        driver.renderer = c.renderer;
        EXPECT_EQ(GLCapabilities(OPENGL_CORE_A, driver).hostRasterizer, c.host) << c.renderer;
    }
}

} // namespace
