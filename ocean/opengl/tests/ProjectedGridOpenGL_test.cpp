// The sea surface drawn by the OpenGL projected grid through the ocean
// façade in a headless context: where the water lands, the host state around
// it, the exact command sequences of the state save and restore, and the
// failures of missing shader files.
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/grid/ProjectedGridOpenGL.h"
#include "support/HostGLState.h"
#include "support/OceanScene.h"
#include "support/RecordingStream.h"

#include <Marova/BreakingWavesParameters.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <TestSupport/MessageCapture.h>

#include "opengl/base/EnvironmentOpenGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

ProjectedGridOpenGL* GridOf(Ocean* ocean) { return dynamic_cast<ProjectedGridOpenGL*>(ocean->GetProjectedGrid()); }

bool IsBackground(const std::vector<std::uint8_t>& rgba, int x, int y, int width = OceanScene::kWidth)
{
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return p[0] == OceanScene::kBackground[0] && p[1] == OceanScene::kBackground[1] &&
           p[2] == OceanScene::kBackground[2];
}

TEST(ProjectedGridOpenGLStrip, TwoByTwoGridIsOneStrip)
{
    EXPECT_EQ(ProjectedGridOpenGL::MakeStripIndices(2), (std::vector<std::uint32_t>{3, 3, 1, 2, 0, 0}));
    EXPECT_TRUE(ProjectedGridOpenGL::MakeStripIndices(1).empty());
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
TEST(ProjectedGridOpenGLStrip, BandsCoverEveryCellOnceWithOneWinding)
{
    const int band = ProjectedGridOpenGL::kStripBand;
    for (int n : {5, band, band + 1, 3 * band + 7}) {
        const std::vector<std::uint32_t> indices = ProjectedGridOpenGL::MakeStripIndices(n);
        for (int count : CellTriangles(indices, 0, indices.size(), n)) ASSERT_EQ(count, 2) << n;
        const ProjectedGridOpenGL::IndexRange all = ProjectedGridOpenGL::StripIndicesForRows(n, -1.0, 1.0);
        EXPECT_EQ(all.first, 0);
        EXPECT_EQ(static_cast<std::size_t>(all.count), indices.size());
    }
}

// The depth pass's lattice of every second vertex covers the whole grid
// once, wound as the full strip, for even and odd sides: its triangles'
// areas, in full-lattice cells, add up to the grid's.
TEST(ProjectedGridOpenGLStrip, CoarseLatticeCoversTheGridOnceWithOneWinding)
{
    for (int n : {2, 3, 6, 7, ProjectedGridOpenGL::kStripBand * 2 + 4}) {
        int side = 0;
        const std::vector<std::uint32_t> indices = ProjectedGridOpenGL::MakeCoarseStripIndices(n, side);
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
TEST(ProjectedGridOpenGLStrip, RowRunsDrawTheirBandsWhole)
{
    const int band = ProjectedGridOpenGL::kStripBand;
    const int quadsPerBand = band - 1;
    struct Run {
        double low, high;
    };
    for (int n : {5, band + 1, 3 * band + 7}) {
        const std::vector<std::uint32_t> indices = ProjectedGridOpenGL::MakeStripIndices(n);
        const int quads = n - 1;
        for (const Run& run : {Run{-1.0, 0.001}, Run{-0.3, 0.2}, Run{0.9, 1.0}, Run{-1.0, -1.0}, Run{0.5, 3.0}}) {
            SCOPED_TRACE(testing::Message() << n << " points, rows " << run.low << " to " << run.high);
            const ProjectedGridOpenGL::IndexRange range =
                ProjectedGridOpenGL::StripIndicesForRows(n, run.low, run.high);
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
        EXPECT_EQ(ProjectedGridOpenGL::StripIndicesForRows(n, 0.5, 0.4).count, 0);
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
TEST(ProjectedGridOpenGLStrip, TheGridsOwnStripLeavesOutLandAndLiesCoarseWhereFlatOrFine)
{
    const int band = ProjectedGridOpenGL::kStripBand;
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
        const int calm = ProjectedGridOpenGL::MakeGridStrip(c.n, c.low, c.high, tiles, strip);
        ASSERT_EQ(calm % 2, 0);
        ASSERT_LE(calm, static_cast<int>(strip.size()));
        const std::vector<std::uint32_t> full = ProjectedGridOpenGL::MakeStripIndices(c.n);
        const ProjectedGridOpenGL::IndexRange run = ProjectedGridOpenGL::StripIndicesForRows(c.n, c.low, c.high);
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

class ProjectedGridDrawTest : public testing::TestWithParam<RendererType> {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
    }
    OceanScene scene_;
};

TEST_P(ProjectedGridDrawTest, LowerHalfIsWaterUpperHalfUntouched)
{
    ASSERT_TRUE(scene_.InitializeEnvironment(GetParam()));
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.DrawFrame(1.0);
    const std::vector<std::uint8_t> pixels = scene_.Pixels();

    // Rows are bottom first; the horizon runs through the middle.
    int water = 0, untouchedAbove = 0;
    const int band = OceanScene::kHeight * 2 / 5;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < OceanScene::kWidth; ++x) water += IsBackground(pixels, x, y) ? 0 : 1;
    for (int y = OceanScene::kHeight - band; y < OceanScene::kHeight; ++y)
        for (int x = 0; x < OceanScene::kWidth; ++x) untouchedAbove += IsBackground(pixels, x, y) ? 1 : 0;
    EXPECT_EQ(water, band * OceanScene::kWidth);
    EXPECT_EQ(untouchedAbove, band * OceanScene::kWidth);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Seen from 300 m straight above a coast, with terrain said to hide the sea
// under it, the sea under the land is left out and the rest drawn as
// without: the ground stands 100 m high north of z = 0 (the upper half of
// the frame) and the sea floor lies 20 m down south of it.
TEST_P(ProjectedGridDrawTest, SeaUnderTheTerrainIsLeftOutAndTheRestDrawnAsBefore)
{
    OceanScene scene(160, 128);
    ASSERT_TRUE(scene.CreateContext());
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));
    ASSERT_TRUE(scene.CreateOcean());
    Ocean* ocean = scene.GetOcean();
    constexpr int kMap = 256; // 2 km a side: 8 m a sample
    std::vector<float> heights(kMap * kMap);
    for (int row = 0; row < kMap; ++row)
        for (int column = 0; column < kMap; ++column)
            heights[row * kMap + column] = (row + 0.5) / kMap * 2000.0 - 1000.0 < 0.0 ? 100.0f : -20.0f;
    ocean->SetHidingTerrain(heights.data(), kMap, kMap,
                            Matrix4(1.0 / 2000, 0, 0, 0, 0, 0, 0, 0, 0, 1.0 / 2000, 0, 0, 0.5, 0.5, 0, 1));
    scene.LookDown(0.0, 0.0, 300.0);
    scene.DrawFrame(1.0);
    const std::vector<std::uint8_t> whole = scene.Pixels();
    ocean->SetTerrainHidesSeaWithin(5000.0);
    scene.DrawFrame(1.0);
    const std::vector<std::uint8_t> offLand = scene.Pixels();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Rows are bottom first: the sea's rows up to near the coast in the
    // middle, the land's from a tile of the grid and a sample beyond it.
    const int width = scene.Width(), height = scene.Height();
    for (int y = 0; y < height / 2 - 4; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
            ASSERT_TRUE(std::equal(&whole[i], &whole[i] + 4, &offLand[i])) << "sea pixel " << x << ", " << y;
        }
    }
    int hidden = 0, land = 0;
    for (int y = height * 4 / 5; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            EXPECT_FALSE(IsBackground(whole, x, y, width)) << "without the terrain, sea at " << x << ", " << y;
            hidden += IsBackground(offLand, x, y, width) ? 1 : 0;
            ++land;
        }
    }
    EXPECT_EQ(hidden, land);
}

// A frame of the scene as the grid lays it against the one it draws vertex
// by vertex (host vertex hooks, named after the program was built, keep it
// from laying a strip of its own): the pixels on the sea, those that differ
// and the largest difference. tiles, when given, takes the first frame's.
struct PictureDifference {
    int sea = 0;
    int differing = 0;
    int largest = 0;
};

PictureDifference AgainstVertexByVertex(OceanScene& scene, double time, GridTiles* tiles = nullptr)
{
    scene.DrawFrame(time);
    const std::vector<std::uint8_t> laid = scene.Pixels();
    if (tiles) *tiles = GridOf(scene.GetOcean())->GetStripTiles();
    Configuration::Set("user-vert-shader-functions-filename", "host-vertex-hooks.glsl");
    scene.DrawFrame(time);
    const std::vector<std::uint8_t> fine = scene.Pixels();
    Configuration::Set("user-vert-shader-functions-filename", "user-vert-functions.glsl");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    PictureDifference result;
    for (std::size_t i = 0; i < laid.size(); i += 4) {
        const int x = static_cast<int>(i / 4) % scene.Width(), y = static_cast<int>(i / 4) / scene.Width();
        result.sea += IsBackground(fine, x, y, scene.Width()) ? 0 : 1;
        int difference = 0;
        for (int c = 0; c < 3; ++c) difference = std::max(difference, std::abs(laid[i + c] - fine[i + c]));
        result.differing += difference > 0 ? 1 : 0;
        result.largest = std::max(result.largest, difference);
    }
    return result;
}

// Past the waves' damping distance the sea lies flat and the grid lays it on
// the coarse lattice: the picture is the one the grid draws vertex by vertex
// (which it does where the host's vertex hooks, named here after the
// program was built, might move the flat sea), to within a level, with
// waves in the near sea. The scene looks across a fresh breeze from 20 m,
// the waves damped out 50 m off.
TEST_P(ProjectedGridDrawTest, FlatFarSeaOnTheCoarseLatticeLooksAsVertexByVertex)
{
    OceanScene scene(192, 128);
    ASSERT_TRUE(scene.CreateContext());
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));
    scene.SetWind(8.0);
    ASSERT_TRUE(scene.CreateOcean());
    scene.GetOcean()->SetDisplacementDampingDistance(50.0);
    const PictureDifference difference = AgainstVertexByVertex(scene, 2.0);
    EXPECT_GT(difference.sea, scene.Width() * scene.Height() / 3);
    EXPECT_LE(difference.largest, 1) << difference.differing << " pixels differ";
}

// Where the vertices sample a height map for the water's depth, the flat far
// sea is drawn on the coarse lattice tile by tile, where the water is so
// deep that neither its opacity nor the breakers' foam shows its depth: the
// picture is the one the grid draws vertex by vertex, to a level. The floor
// lies 300 m down but for a shelf 4 m down 200 to 300 m ahead, where the
// water shows the floor and the breakers foam; seen from 40 m, 35 degrees
// down, the waves damped out 50 m off.
TEST_P(ProjectedGridDrawTest, FlatSeaOverDeepWaterOnTheCoarseLatticeLooksAsVertexByVertex)
{
    OceanScene scene(192, 128);
    ASSERT_TRUE(scene.CreateContext());
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));
    // Tiles small enough to lie between the camera and the shelf.
    Configuration::Set("default-grid-resolution", "129");
    scene.SetWind(8.0);
    ASSERT_TRUE(scene.CreateOcean(true, true));
    scene.GetOcean()->SetDisplacementDampingDistance(50.0);
    Environment& environment = *scene.GetEnvironment();
    BreakingWavesParameters breakers = environment.GetBreakingWavesParameters();
    breakers.surgeDepth = 1.0f;
    breakers.amplitude = 10.0f;
    breakers.ComputeDerivedValues();
    environment.SetBreakingWavesParameters(breakers);
    // The map spans 4 km across and ahead, a texel to 15.6 m.
    constexpr int kMap = 256;
    std::vector<float> floor(kMap * kMap);
    for (int row = 0; row < kMap; ++row) {
        const double z = (row + 0.5) / kMap * 4000.0 - 4000.0;
        for (int column = 0; column < kMap; ++column)
            floor[static_cast<std::size_t>(row) * kMap + column] = z > -300.0 && z < -200.0 ? -4.0f : -300.0f;
    }
    GLuint heightMap = 0;
    glGenTextures(1, &heightMap);
    glBindTexture(GL_TEXTURE_2D, heightMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, kMap, kMap, 0, GL_RED, GL_FLOAT, floor.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const Matrix4 worldToTexture(1.0 / 4000, 0, 0, 0, 0, 0, 0, 0, 0, 1.0 / 4000, 0, 0, 0.5, 1.0, 0, 1);
    environment.SetHeightMap(heightMap, &worldToTexture, nullptr, nullptr);
    const double down = 35.0 * 3.14159265358979 / 180.0;
    scene.SetView(Vector3(0.0, 40.0, 0.0), Vector3(0.0, -std::sin(down), -std::cos(down)),
                  Vector3(0.0, std::cos(down), -std::sin(down)));

    GridTiles tiles;
    const PictureDifference difference = AgainstVertexByVertex(scene, 2.0, &tiles);
    glDeleteTextures(1, &heightMap);
    const auto flat = std::count(tiles.flatTile.begin(), tiles.flatTile.end(), 1);
    EXPECT_GT(flat, tiles.across * 4);
    EXPECT_GT(difference.sea, scene.Width() * scene.Height() / 3);
    EXPECT_LE(difference.largest, 1) << difference.differing << " pixels differ";
}

// Where the grid's cells span less than a wave texel and the waves rise less
// than a column and a half on screen, the grid lays the sea on every second
// vertex: the picture is the one the grid draws vertex by vertex, to two
// levels. The scene looks down on a light breeze from 30 m.
TEST_P(ProjectedGridDrawTest, NearSeaOnEverySecondVertexLooksAsVertexByVertex)
{
    OceanScene scene(192, 128);
    ASSERT_TRUE(scene.CreateContext());
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));
    scene.SetWind(3.0);
    ASSERT_TRUE(scene.CreateOcean());
    scene.LookDown(0.0, 0.0, 30.0);
    GridTiles tiles;
    const PictureDifference difference = AgainstVertexByVertex(scene, 2.0, &tiles);
    EXPECT_EQ(std::count(tiles.everySecond.begin(), tiles.everySecond.end(), 1), tiles.along);
    EXPECT_EQ(difference.sea, scene.Width() * scene.Height());
    EXPECT_LE(difference.largest, 2) << difference.differing << " pixels differ";
}

// Where the cells are coarser than a wave texel but no wake reaches and
// the waves, damped with the distance, rise less than half a column on
// screen, the grid lays the sea on every second vertex too: the picture is
// the one the grid draws vertex by vertex, to a few levels. The scene looks
// across a light breeze from 150 m, 8 degrees down, the waves damped out
// 2 km off.
TEST_P(ProjectedGridDrawTest, FarSeaOfLowDampedWavesOnEverySecondVertexLooksAsVertexByVertex)
{
    OceanScene scene(192, 128);
    ASSERT_TRUE(scene.CreateContext());
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));
    scene.SetWind(3.0);
    ASSERT_TRUE(scene.CreateOcean());
    scene.GetOcean()->SetDisplacementDampingDistance(2000.0);
    const double pitch = -8.0 * 3.14159265358979 / 180.0;
    scene.SetView(Vector3(0.0, 150.0, 0.0), Vector3(0.0, std::sin(pitch), -std::cos(pitch)),
                  Vector3(0.0, std::cos(pitch), std::sin(pitch)), 30.0);
    GridTiles tiles;
    const PictureDifference difference = AgainstVertexByVertex(scene, 2.0, &tiles);
    EXPECT_GT(std::count(tiles.everySecond.begin(), tiles.everySecond.end(), 1), 0);
    EXPECT_GT(difference.sea, scene.Width() * scene.Height() / 2);
    EXPECT_LE(difference.largest, 3) << difference.differing << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(RendererTypes, ProjectedGridDrawTest, testing::Values(OPENGL_LEGACY, OPENGL_CORE_A));

class ProjectedGridLegacyTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
    }

    bool Logged(const std::string& text) const { return messages_.DebugHas("MAROVA: " + text + "\n"); }
    ProjectedGridOpenGL* Grid() { return GridOf(scene_.GetOcean()); }
    Camera* DefaultCamera() { return scene_.GetEnvironment()->GetDefaultCamera(); }

    OceanScene scene_;
    TestSupport::MessageCapture messages_;
};

TEST_F(ProjectedGridLegacyTest, HostStateIsRestoredAfterTheOceanDraws)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    MarovaTest::HostGLState host;
    host.Set();

    scene_.GetOcean()->Draw(1.0, true, true, false, nullptr, nullptr);

    host.ExpectRestored();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProjectedGridLegacyTest, PushAndPopStateSequences)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    EnvironmentGL* environmentGL = EnvironmentGL::Get(scene_.GetEnvironment());
    MarovaTest::RecordingStream stream(environmentGL);
    const int units = std::min(environmentGL->GetCapabilities()->maxCombinedTextureImageUnits, 32);

    ASSERT_TRUE(Grid()->PushState(&stream));
    EXPECT_EQ(stream.commands, (std::vector<std::string>{"PushClientAttrib " + std::to_string(GL_CLIENT_ALL_ATTRIB_BITS),
                                                         "PushAttrib " + std::to_string(0xFFFFF)}));
    stream.Clear();
    ASSERT_TRUE(Grid()->PopState(&stream));
    ASSERT_EQ(stream.commands.size(), static_cast<std::size_t>(units * 3 + 3));
    EXPECT_EQ(stream.commands[0], "ActiveTexture " + std::to_string(GL_TEXTURE0));
    EXPECT_EQ(stream.commands[units * 3 - 3], "ActiveTexture " + std::to_string(GL_TEXTURE0 + units - 1));
    EXPECT_EQ(stream.commands[units * 3 - 1], "BindTexture " + std::to_string(GL_TEXTURE_CUBE_MAP) + " 0");
    EXPECT_EQ(stream.commands[units * 3], "UseProgram 0");
    EXPECT_EQ(stream.commands[units * 3 + 1], "PopAttrib");
    EXPECT_EQ(stream.commands[units * 3 + 2], "PopClientAttrib");
}

TEST_F(ProjectedGridLegacyTest, AvoidingStallsSavesNoProgram)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    Configuration::Set("avoid-opengl-stalls", "yes");
    ASSERT_TRUE(scene_.CreateOcean());
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    Grid()->PushState(&stream);
    Grid()->PopState(&stream);
    EXPECT_TRUE(stream.With("UseProgram").empty());
    EXPECT_EQ(stream.Count("PopAttrib"), 1u);
}

// The scene's level view shows the sea in the lower half: one strip of the
// bands that hold the rows up to the horizon, not the whole grid, or fewer
// indices where the grid lays a strip of its own. (Waves that reach the
// horizon keep the sea before it from lying flat; its near rows may take
// every second vertex.)
TEST_F(ProjectedGridLegacyTest, DrawIssuesOneStripOfTheSeasRows)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.GetOcean()->SetDisplacementDampingDistance(1e9);
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    Grid()->Draw(1.0, true, true, false, &stream, DefaultCamera());

    const int n = Grid()->GetGridResolution();
    EXPECT_EQ(n, 48);
    // The container whose program drew (on a rasterizer on the host, one
    // for the parts of the sea in view, followed by the one that shades the
    // sea's surface buffer when the sea fills enough of the view).
    const std::vector<std::string> used = stream.With("UseProgram");
    ASSERT_GE(used.size(), 1u);
    ASSERT_LE(used.size(), 2u);
    ProjectedGridOpenGL::EffectContainerList containers;
    Grid()->GetEffectContainers(containers);
    const auto drew = std::find_if(containers.begin(), containers.end(), [&](EffectContainerGL* container) {
        return used[0] == "UseProgram " + std::to_string(container->GetProgram());
    });
    ASSERT_NE(drew, containers.end());
    const ProjectedGrid::GridRows& rows = (*drew)->GetGridRows();
    EXPECT_EQ(rows.low, -1.0);
    EXPECT_NEAR(rows.high, 0.0, 0.01);
    const ProjectedGridOpenGL::IndexRange drawn = ProjectedGridOpenGL::StripIndicesForRows(n, rows.low, rows.high);
    EXPECT_LT(static_cast<std::size_t>(drawn.count), ProjectedGridOpenGL::MakeStripIndices(n).size());
    const std::vector<std::string> draws = stream.With("DrawElements");
    ASSERT_EQ(draws.size(), 1u);
    unsigned mode = 0, type = 0;
    int count = 0;
    ASSERT_EQ(std::sscanf(draws[0].c_str(), "DrawElements %u %d %u", &mode, &count, &type), 3) << draws[0];
    EXPECT_EQ(mode, static_cast<unsigned>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(type, static_cast<unsigned>(GL_UNSIGNED_INT));
    EXPECT_GT(count, 0);
    EXPECT_LE(count, drawn.count);
    // Shaded through the surface buffer, a triangle over the view follows,
    // from vertices of its own, its depth written.
    const bool buffered = used.size() == 2;
    EXPECT_EQ(stream.With("VertexPointer"),
              std::vector<std::string>(buffered ? 2 : 1, "VertexPointer 2 " + std::to_string(GL_FLOAT) + " 0"));
    EXPECT_EQ(stream.With("FrontFace"), (std::vector<std::string>{"FrontFace " + std::to_string(GL_CW),
                                                                  "FrontFace " + std::to_string(GL_CCW)}));
    EXPECT_EQ(stream.With("BlendFunc"), (std::vector<std::string>{"BlendFunc " + std::to_string(GL_SRC_ALPHA) + " " +
                                                                  std::to_string(GL_ONE_MINUS_SRC_ALPHA)}));
    EXPECT_EQ(stream.With("DepthMask"), std::vector<std::string>(buffered ? 3 : 2, "DepthMask 1"));
}

TEST_F(ProjectedGridLegacyTest, LowCameraDrawsTheMeshWithThePatchProgram)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    Configuration::Set("use-mesh", "yes");
    Configuration::Set("mesh-grid-resolution", "24");
    ASSERT_TRUE(scene_.CreateOcean());
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    Grid()->Draw(1.0, true, true, false, &stream, DefaultCamera());

    EXPECT_EQ(Grid()->GetMeshIndexCount(), 23 * 25 * 2);
    EXPECT_EQ(stream.With("DrawElements"),
              (std::vector<std::string>{"DrawElements " + std::to_string(GL_TRIANGLE_STRIP) + " " +
                                        std::to_string(23 * 25 * 2) + " " + std::to_string(GL_UNSIGNED_INT)}));
    EXPECT_EQ(stream.With("VertexPointer"),
              (std::vector<std::string>{"VertexPointer 4 " + std::to_string(GL_FLOAT) + " 0"}));
    EXPECT_EQ(stream.With("UseProgram"),
              (std::vector<std::string>{
                  "UseProgram " + std::to_string(Grid()->GetPatchShader(&stream, DefaultCamera())), "UseProgram 0"}));
    EXPECT_TRUE(stream.With("FrontFace").empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProjectedGridLegacyTest, PatchShaderForDepthPassWithoutDecalsChangesNothing)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    const Matrix4 identity;
    EXPECT_FALSE(Grid()->SetPatchShader(1.0, 12, 0, false, &identity, true, true, false, &stream, DefaultCamera()));
    EXPECT_TRUE(Grid()->UnsetPatchShader(true, false, &stream, DefaultCamera()));
    EXPECT_TRUE(stream.commands.empty());

    EXPECT_TRUE(Grid()->SetPatchShader(1.0, 12, 0, false, &identity, true, false, false, &stream, DefaultCamera()));
    EXPECT_EQ(stream.With("UseProgram"), (std::vector<std::string>{
                                             "UseProgram " + std::to_string(Grid()->GetPatchShader(&stream, DefaultCamera()))}));
    EXPECT_TRUE(Grid()->UnsetPatchShader(false, false, &stream, DefaultCamera()));
    EXPECT_EQ(stream.With("UseProgram").back(), "UseProgram 0");
}

// A host reading from another framebuffer than it draws into: both must be
// bound as before once the depth texture is made or drawn into.
class HostReadFramebuffer {
public:
    HostReadFramebuffer()
    {
        glGenFramebuffers(1, &name_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, name_);
    }
    ~HostReadFramebuffer() { glDeleteFramebuffers(1, &name_); }

    void ExpectBoundBeside(GLuint drawFramebuffer) const
    {
        GLint value = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &value);
        EXPECT_EQ(static_cast<GLuint>(value), name_);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
        EXPECT_EQ(static_cast<GLuint>(value), drawFramebuffer);
    }

private:
    GLuint name_ = 0;
};

TEST_F(ProjectedGridLegacyTest, DepthTextureFollowsItsCamera)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    Camera* camera = scene_.GetEnvironment()->CreateCamera();
    const HostReadFramebuffer hostRead;
    const std::uint64_t texture = Grid()->GetDepthTexture(nullptr, camera);
    EXPECT_NE(texture, 0u);
    EXPECT_EQ(Grid()->GetDepthTexture(nullptr, camera), texture);
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(texture)));
    hostRead.ExpectBoundBeside(scene_.Context().Framebuffer());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProjectedGridLegacyTest, DepthPassRendersTheSeaIntoTheDepthTexture)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    Configuration::Set("depth-texture-size", "64");
    ASSERT_TRUE(scene_.CreateOcean());
    glViewport(0, 0, OceanScene::kWidth, OceanScene::kHeight);
    const HostReadFramebuffer hostRead;
    Grid()->Draw(1.0, true, true, true, nullptr, DefaultCamera());

    hostRead.ExpectBoundBeside(scene_.Context().Framebuffer());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], OceanScene::kWidth);
    EXPECT_EQ(viewport[3], OceanScene::kHeight);

    const GLuint texture = static_cast<GLuint>(Grid()->GetDepthTexture(nullptr, DefaultCamera()));
    ASSERT_NE(texture, 0u);
    std::vector<float> depths(64 * 64, -1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    // Sea below the horizon, the cleared far depth above it.
    EXPECT_LT(depths[5 * 64 + 32], 1.0f);
    EXPECT_FLOAT_EQ(depths[60 * 64 + 32], 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The depth pass draws a coarser lattice than the sea itself: it must still
// reach every edge of the sea and lie where the sea's own depth lies, away
// from the horizon, where a texel spans more depth than a coarse cell bends.
TEST_F(ProjectedGridLegacyTest, DepthPassMatchesTheSeasOwnDepth)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    constexpr int kSize = 64;
    Configuration::Set("depth-texture-size", std::to_string(kSize).c_str());
    ASSERT_TRUE(scene_.CreateOcean());
    glViewport(0, 0, OceanScene::kWidth, OceanScene::kHeight);
    glClear(GL_DEPTH_BUFFER_BIT);
    Grid()->Draw(1.0, true, true, true, nullptr, DefaultCamera());

    std::vector<float> screen(static_cast<std::size_t>(OceanScene::kWidth) * OceanScene::kHeight, -1.0f);
    glReadPixels(0, 0, OceanScene::kWidth, OceanScene::kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, screen.data());
    std::vector<float> depths(kSize * kSize, -1.0f);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(Grid()->GetDepthTexture(nullptr, DefaultCamera())));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());

    int sea = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int px = (2 * x + 1) * OceanScene::kWidth / (2 * kSize);
            const int py = (2 * y + 1) * OceanScene::kHeight / (2 * kSize);
            const float own = screen[static_cast<std::size_t>(py) * OceanScene::kWidth + px];
            const float pass = depths[static_cast<std::size_t>(y) * kSize + x];
            if (own > 0.999f) continue; // at or near the horizon
            ++sea;
            ASSERT_NEAR(pass, own, 2e-4f) << "texel " << x << ", " << y;
        }
    }
    EXPECT_GT(sea, kSize * kSize / 4);
}

// A depth-texture size beyond what any device takes (2^28 reached
// glTexImage2D and broke the driver) is refused with one line, and the
// default made.
TEST_F(ProjectedGridLegacyTest, DepthTexturesKeepToTheLargestTextureSide)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    Configuration::Set("depth-texture-size", "268435456");
    ASSERT_TRUE(scene_.CreateOcean());
    EXPECT_TRUE(Logged("depth-texture-size must be from 1 to 16384 (got 268435456); using 512.")) << messages_.DebugText();
    const GLuint texture = static_cast<GLuint>(Grid()->GetDepthTexture(nullptr, DefaultCamera()));
    ASSERT_NE(texture, 0u);
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProjectedGridLegacyTest, ReloadRebuildsEveryContainerAndTheModelsRecords)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    Camera* second = scene_.GetEnvironment()->CreateCamera();
    Grid()->SetupContext(nullptr, DefaultCamera());
    Grid()->SetupContext(nullptr, second);
    ProjectedGridOpenGL::EffectContainerList before;
    Grid()->GetEffectContainers(before);
    ASSERT_EQ(before.size(), 2u);

    EXPECT_TRUE(Grid()->ReloadShaders(UserShaderList(), true));
    ProjectedGridOpenGL::EffectContainerList after;
    Grid()->GetEffectContainers(after);
    EXPECT_EQ(after.size(), 2u);
    for (EffectContainerGL* container : after) EXPECT_NE(container->GetProgram(), 0u);
}

struct MissingShaderCase {
    const char* file;
    const char* message;
    bool waterDrawn;
};

class MissingShaderTest : public ProjectedGridLegacyTest, public testing::WithParamInterface<MissingShaderCase> {};

TEST_P(MissingShaderTest, IsReportedWithoutACrash)
{
    ASSERT_TRUE(scene_.InitializeEnvironment(OPENGL_LEGACY, {GetParam().file}));
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.DrawFrame(1.0);
    EXPECT_TRUE(Logged(GetParam().message));
    EXPECT_EQ(Grid()->GetShader(nullptr, DefaultCamera()) != 0, GetParam().waterDrawn);
    const std::vector<std::uint8_t> pixels = scene_.Pixels();
    EXPECT_EQ(!IsBackground(pixels, OceanScene::kWidth / 2, 4), GetParam().waterDrawn);
    EXPECT_TRUE(IsBackground(pixels, OceanScene::kWidth / 2, OceanScene::kHeight - 4));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MissingShaderTest,
    testing::Values(MissingShaderCase{"projgrid-flat-fft.glsl", "One or more ProjectedGrid shaders failed to load/compile", false},
                    MissingShaderCase{"ocean-frag-flat-fft.glsl", "One or more ProjectedGrid shaders failed to load/compile", false},
                    MissingShaderCase{"projgrid-flat-common.glsl", "One or more ProjectedGrid shaders failed to load/compile", false},
                    MissingShaderCase{"projgrid-flat-fft-patch.glsl", "One or more ProjectedGrid patch shaders failed to load/compile", true},
                    MissingShaderCase{"user-functions.glsl", "One or more ProjectedGrid user shaders failed to load/compile", false},
                    // An include that cannot be read fails its includer, with the reason.
                    MissingShaderCase{"projgrid-shared.glsl", "projgrid-flat-common.glsl line 6: included file \"projgrid-shared.glsl\" cannot be read", false},
                    MissingShaderCase{"projgrid-vertex-outputs.glsl", "One or more ProjectedGrid shaders failed to load/compile", false}));

} // namespace
