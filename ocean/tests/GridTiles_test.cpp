// The grid's tiles: the lowest and highest ground over regions of a height
// map, the tiles marked under land for a camera looking across a coast, the
// rows of tiles far enough off for the sea to lie flat, the tiles over deep
// water that lie flat on their own, the tiles no wake stirs, and the rows
// whose cells are so fine, and waves so low on screen, or past the wakes so
// damped, that every second vertex draws it; and the steps that tell them,
// each alone.
#include <Marova/Camera.h>

#include "environment/SeaFrameAt.h"
#include "water/FFTWaterModel.h"
#include "grid/GridFrame.h"
#include "grid/GridTileClassifier.h"
#include "grid/GridWakeBounds.h"
#include "grid/LandHeights.h"
#include "grid/ProjectedGrid.h"
#include "support/InitializedEnvironment.h"
#include "support/ViewMatrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Marova;

namespace {

// A map with u = x / 100 and v = z / 100 on 10 x 10 samples.
const Matrix4 kTenByTen(0.01, 0, 0, 0, 0, 0, 0, 0, 0, 0.01, 0, 0, 0, 0, 0, 1);

// Over a level map with one low sample, the lowest ground is the low
// sample's wherever the box comes within a sample of it, also for boxes at
// a coarse level; a box that leaves the map reaches the open sea.
TEST(LandHeightsTest, LowestGroundIsTheLowestSampleWithinASampleOfTheBox)
{
    std::vector<float> heights(100, 50.0f);
    heights[6 * 10 + 3] = -4.0f; // row 6 (v 0.6), column 3 (u 0.3)
    LandHeights land;
    land.Build(heights.data(), 10, 10, kTenByTen);
    const Vector3 map = land.ToMap(Vector3(35.0, 7.0, 65.0));
    EXPECT_NEAR(map.x, 0.35, 1e-12);
    EXPECT_NEAR(map.y, 0.65, 1e-12);
    struct Box {
        double u0, v0, u1, v1;
        double lowest;
    };
    const double sea = -std::numeric_limits<double>::infinity();
    for (const Box& box : {Box{0.31, 0.61, 0.32, 0.62, -4.0}, Box{0.45, 0.61, 0.48, 0.68, -4.0},
                           Box{0.01, 0.01, 0.98, 0.98, -4.0}, Box{0.65, 0.05, 0.95, 0.35, 50.0},
                           Box{0.51, 0.62, 0.58, 0.68, 50.0}, Box{-0.01, 0.2, 0.1, 0.3, sea},
                           Box{0.5, 0.5, 1.0, 0.6, sea}}) {
        EXPECT_EQ(land.LowestGround(box.u0, box.v0, box.u1, box.v1), box.lowest)
            << box.u0 << ", " << box.v0 << " to " << box.u1 << ", " << box.v1;
    }
    LandHeights none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.LowestGround(0.1, 0.1, 0.2, 0.2), sea);
}

// The highest ground likewise: the high sample's within a sample of the box,
// also at a coarse level, and the ground given for beyond the map where the
// box reaches past it, higher or lower than the map's.
TEST(LandHeightsTest, HighestGroundIsTheHighestSampleWithinASampleOfTheBoxOrBeyondIt)
{
    std::vector<float> heights(100, -50.0f);
    heights[2 * 10 + 7] = 120.0f; // row 2 (v 0.2), column 7 (u 0.7)
    LandHeights land;
    land.Build(heights.data(), 10, 10, kTenByTen);
    struct Box {
        double u0, v0, u1, v1;
        double beyond, highest;
    };
    for (const Box& box : {Box{0.71, 0.21, 0.72, 0.22, -900.0, 120.0}, Box{0.61, 0.11, 0.68, 0.18, -900.0, 120.0},
                           Box{0.01, 0.01, 0.98, 0.98, -900.0, 120.0}, Box{0.05, 0.55, 0.35, 0.95, -900.0, -50.0},
                           Box{0.31, 0.41, 0.38, 0.48, -900.0, -50.0}, Box{-0.2, 0.5, 0.1, 0.6, -900.0, -50.0},
                           Box{-0.2, 0.5, 0.1, 0.6, 400.0, 400.0}, Box{1.2, 0.5, 1.4, 0.6, -900.0, -900.0}}) {
        EXPECT_EQ(land.HighestGround(box.u0, box.v0, box.u1, box.v1, box.beyond), box.highest)
            << box.u0 << ", " << box.v0 << " to " << box.u1 << ", " << box.v1;
    }
}

// A tile touches a wake when it comes within the margin of the wake's
// outline: a Kelvin wedge widening from 2 m at the ship to 35 m 100 m
// back, seen from a camera 10 m east and 5 m north of the ship, east along
// x and north along -z (a Y-up world). Squares of 2 m: inside the wedge
// near either end, beside it within and beyond the margin, beyond its
// ends, and where a box round the wedge would hold them but the wedge
// does not.
TEST(GridWakeBoundsTest, TilesTouchTheWidenedOutlineWithinTheMargin)
{
    GridWakeBounds wakes;
    EXPECT_TRUE(wakes.IsEmpty());
    const Vector3 camera(-10.0, 0.0, 5.0), east(1.0, 0.0, 0.0), north(0.0, 0.0, -1.0);
    wakes.Add(Vector3(0.0, 0.0, 0.0), Vector3(100.0, 0.0, 0.0), 2.0, 35.0);
    EXPECT_FALSE(wakes.IsEmpty());
    struct Case {
        double x, y;  // the square's centre from the ship, east and north
        double margin;
        bool touches;
    };
    for (const Case& c : {Case{1.0, 0.0, 0.0, true}, Case{95.0, 30.0, 0.0, true}, Case{50.0, -17.0, 0.0, true},
                          Case{50.0, 22.0, 0.0, false}, Case{50.0, 22.0, 5.0, true}, Case{-6.0, 0.0, 0.0, false},
                          Case{-6.0, 0.0, 4.0, true}, Case{140.0, 0.0, 0.0, false}, Case{10.0, 30.0, 0.0, false},
                          Case{10.0, -30.0, 3.0, false}}) {
        const double x = c.x + 10.0, y = c.y + 5.0;  // from the camera
        const double quad[4][2] = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}};
        EXPECT_EQ(wakes.Touches(quad, c.margin, camera, east, north), c.touches)
            << c.x << ", " << c.y << " within " << c.margin;
    }
    // The same wedge from its wide end, and a ring, which has no length.
    GridWakeBounds reversed;
    reversed.Add(Vector3(100.0, 0.0, 0.0), Vector3(0.0, 0.0, 0.0), 35.0, 2.0);
    reversed.Add(Vector3(-50.0, 0.0, 0.0), Vector3(-50.0, 0.0, 0.0), 5.0, 5.0);
    for (const Case& c : {Case{95.0, 30.0, 0.0, true}, Case{10.0, 30.0, 0.0, false}, Case{-50.0, 5.5, 0.0, true},
                          Case{-50.0, 8.0, 0.0, false}}) {
        const double x = c.x + 10.0, y = c.y + 5.0;
        const double quad[4][2] = {{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}};
        EXPECT_EQ(reversed.Touches(quad, c.margin, camera, east, north), c.touches) << c.x << ", " << c.y;
    }
}

// A grid of 129 x 129 vertices, a 16:9 view 40 degrees high, 1 km over a
// calm sea looking north, 10 degrees down, across a coast 3 km off: north
// of it the ground
// stands 200 m high, south of it the sea floor lies 20 m down. The map
// spans x from -20 to 20 km and z from -40 km to 0.
class GridOverCoast : public testing::Test {
protected:
    static constexpr int kSide = 129;
    static constexpr int kMap = 256;
    static constexpr double kCoast = -3000.0;

    GridOverCoast() : environment_(FLAT_YUP), grid_(false)
    {
        grid_.Initialize(environment_.Get(), JONSWAP, kSide, 16);
        grid_.SetWaterModel(new FFTWaterModel(environment_.Get(), JONSWAP, 0));
        std::vector<float> heights(kMap * kMap);
        for (int row = 0; row < kMap; ++row)
            for (int column = 0; column < kMap; ++column)
                heights[row * kMap + column] = MapZ(row + 0.5) < kCoast ? 200.0f : -20.0f;
        grid_.SetHidingTerrain(heights.data(), kMap, kMap,
                               Matrix4(1.0 / 40000, 0, 0, 0, 0, 0, 0, 0, 0, 1.0 / 40000, 0, 0, 0.5, 1.0, 0, 1));
    }

    static double MapZ(double row) { return row / kMap * 40000.0 - 40000.0; }

    Camera* CameraAt(double height, double pitchDegrees = -10.0)
    {
        const double pitch = pitchDegrees * 3.14159265358979 / 180.0;
        const Vector3 forward(0, std::sin(pitch), -std::cos(pitch));
        const Vector3 up(0, std::cos(pitch), std::sin(pitch));
        return environment_.SetDefaultCamera(MarovaTest::LookAlong(Vector3(0, height, 0), forward, up),
                                             MarovaTest::Perspective(40.0 * 3.14159265358979 / 180.0, 16.0 / 9.0,
                                                                     2.0, 100000.0));
    }

    // The sea state, handed to the grid as its ocean hands it the sea.
    void RaiseSea(double beaufort, Camera* camera)
    {
        environment_.Get()->SimulateSeaState(beaufort, 0.0, false);
        grid_.SetSeaFrame(SeaFrameAt(*environment_.Get(), camera));
    }

    // The projector the grid draws with for the camera, and its rows' warp.
    GridRowWarp Project(const Camera* camera, Matrix4& projector)
    {
        const GridFrame frame = ComputeGridFrame(grid_, camera, true);
        projector = frame.projector;
        return frame.warp;
    }

    // What the grid tells its tiles of cells a side from, for the camera, the
    // projector and its warp, asking for the rows beyond flatBeyond.
    GridTileInputs Inputs(const Matrix4& projector, const GridRowWarp& warp, const Camera* camera, int cells,
                          double flatBeyond = HUGE_VAL) const
    {
        GridFrame frame;
        frame.projector = projector;
        frame.warp = warp;
        GridTileInputs inputs = grid_.GetTileInputs(frame, camera, cells);
        inputs.flatBeyond = flatBeyond;
        return inputs;
    }
    static bool Classify(const GridTileInputs& inputs, GridTiles& tiles)
    {
        return GridTileClassifier(inputs).Classify(tiles);
    }

    // Where grid vertex (first, second) meets the sea; false past the horizon.
    bool SeaUnder(const Matrix4& projector, const GridRowWarp& warp, const Camera* camera, int first, int second,
                  Vector3& hit)
    {
        const double x = first / double(kSide - 1) * 2 - 1, y = warp.Warp(second / double(kSide - 1) * 2 - 1);
        const Vector4 screen = Vector4(x, y, 0, 1).MultiplyMatrix(projector);
        Matrix4 inverse;
        camera->GetModelviewMatrix().Multiply(camera->GetProjectionMatrix()).Inverse(inverse, 1e-12);
        const Vector4 far = Vector4(screen.x / screen.w, screen.y / screen.w, 1, 1).MultiplyMatrix(inverse);
        Vector3 direction = far.XYZ() / far.w - camera->GetPosition();
        direction.Normalize();
        return direction.y < 0.0 && grid_.GetIntersection(camera->GetPosition(), direction, hit);
    }

    // The tiles marked for the camera, each checked against where its
    // corners meet the sea: a marked tile lies wholly on land within the
    // distance, and a tile that lies well inside the land and the distance
    // is marked; likewise each quarter of a tile (of a side that divides by
    // 4), marked with its tile or on its own. The count of marked tiles, and
    // of quarters marked on their own.
    int CheckedTiles(Camera* camera, int cells, int* quarters = nullptr)
    {
        Matrix4 projector;
        const GridRowWarp warp = Project(camera, projector);
        GridTiles tiles;
        const bool any = Classify(Inputs(projector, warp, camera, cells), tiles);
        const double within = grid_.GetTerrainHidesSeaWithin();
        // The ground steps up within a sample of the coast, and the ground
        // under a tile is read a sample round it: well inside is three
        // samples in.
        const double margin = 3.0 * 40000.0 / kMap + grid_.GetDisplacementMargin();
        // Whether the square of grid cells from (first, second) lies on
        // land, and well inside it.
        auto onLand = [&](int first, int second, int side, bool& deepInLand) {
            bool land = true;
            deepInLand = true;
            for (int corner = 0; corner < 4; ++corner) {
                Vector3 hit;
                const int x = std::min(first + corner / 2 * side, kSide - 1);
                const int y = std::min(second + corner % 2 * side, kSide - 1);
                const bool sea = SeaUnder(projector, warp, camera, x, y, hit);
                const double across = std::hypot(hit.x - camera->GetPosition().x, hit.z - camera->GetPosition().z);
                land = land && sea && hit.z < kCoast && across <= within * 1.001;
                deepInLand = deepInLand && sea && hit.z < kCoast - margin && hit.z > -40000.0 + margin &&
                             std::fabs(hit.x) < 20000.0 - margin && across < within * 0.999;
            }
            return land;
        };
        int marked = 0, markedQuarters = 0;
        for (int a = 0; a < tiles.across; ++a) {
            for (int b = 0; b < tiles.along; ++b) {
                bool deepInLand = false;
                const bool land = onLand(a * cells, b * cells, cells, deepInLand);
                const bool isMarked = tiles.IsUnderLand(a, b);
                EXPECT_TRUE(!isMarked || land) << "tile " << a << ", " << b << " marked off land";
                EXPECT_TRUE(isMarked || !deepInLand) << "tile " << a << ", " << b << " left on land";
                marked += isMarked ? 1 : 0;
                // Quarters of whole tiles drawn finer than a cell to a tile.
                const bool whole = (a + 1) * cells <= kSide - 1 && (b + 1) * cells <= kSide - 1;
                if (cells % 4 != 0 || isMarked || !whole || tiles.IsFlatRow(b)) continue;
                for (int quarter = 0; quarter < 4; ++quarter) {
                    const int first = a * cells + quarter / 2 * cells / 2, second = b * cells + quarter % 2 * cells / 2;
                    const bool quarterLand = onLand(first, second, cells / 2, deepInLand);
                    const bool quarterMarked = tiles.IsCellUnderLand(first, second);
                    EXPECT_TRUE(!quarterMarked || quarterLand) << "quarter " << quarter << " of tile " << a << ", " << b
                                                               << " marked off land";
                    EXPECT_TRUE(quarterMarked || !deepInLand) << "quarter " << quarter << " of tile " << a << ", "
                                                              << b << " left on land";
                    markedQuarters += quarterMarked ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(any, marked + markedQuarters > 0);
        if (quarters) *quarters = markedQuarters;
        return marked;
    }

    MarovaTest::InitializedEnvironment environment_;
    ProjectedGrid grid_;
};

// The rows of tiles from the first whose every tile lies beyond a distance
// across the sea: the row below has a tile nearer, and none above is.
TEST_F(GridOverCoast, RowsOfTilesBeyondADistanceLieFlat)
{
    Camera* camera = CameraAt(1000.0);
    Matrix4 projector;
    const GridRowWarp warp = Project(camera, projector);
    GridTiles tiles;
    EXPECT_FALSE(Classify(Inputs(projector, warp, camera, 8), tiles));
    EXPECT_EQ(tiles.flatFrom, tiles.along);
    for (double beyond : {4000.0, 9000.0}) {
        SCOPED_TRACE(beyond);
        ASSERT_TRUE(Classify(Inputs(projector, warp, camera, 8, beyond), tiles));
        ASSERT_GT(tiles.flatFrom, 0);
        ASSERT_LT(tiles.flatFrom, tiles.along);
        // The nearest of a row's corners across the sea.
        auto nearest = [&](int b) {
            double least = HUGE_VAL;
            for (int a = 0; a <= tiles.across; ++a) {
                Vector3 hit;
                if (SeaUnder(projector, warp, camera, std::min(a * 8, kSide - 1), std::min(b * 8, kSide - 1), hit))
                    least = std::min(least, std::hypot(hit.x, hit.z));
            }
            return least;
        };
        for (int b = tiles.flatFrom; b < tiles.along; ++b) EXPECT_GE(nearest(b), beyond * 0.999) << b;
        EXPECT_LT(nearest(tiles.flatFrom - 1), beyond);
    }
    // Under the sea nothing lies flat.
    EXPECT_FALSE(Classify(Inputs(projector, warp, CameraAt(-5.0, 2.0), 8, 100.0), tiles));
}

// The rows of tiles the far plane crosses, 20 km out, are marked (the grid
// program keeps the sea just inside the plane, some way inside it in
// distance): each has corners nearer than the plane and corners beyond a
// little less; a row wholly nearer than that or wholly beyond is not.
TEST_F(GridOverCoast, RowsTheFarPlaneCrossesAreMarked)
{
    const double far = 20000.0;
    const double pitch = -10.0 * 3.14159265358979 / 180.0;
    const Vector3 forward(0, std::sin(pitch), -std::cos(pitch));
    Camera* camera = environment_.SetDefaultCamera(
        MarovaTest::LookAlong(Vector3(0, 1000, 0), forward, Vector3(0, std::cos(pitch), std::sin(pitch))),
        MarovaTest::Perspective(40.0 * 3.14159265358979 / 180.0, 16.0 / 9.0, 2.0, far));
    Matrix4 projector;
    const GridRowWarp warp = Project(camera, projector);
    GridTiles tiles;
    ASSERT_TRUE(Classify(Inputs(projector, warp, camera, 8, 1000.0), tiles));
    int marked = 0;
    for (int b = tiles.flatFrom; b < tiles.along; ++b) {
        double nearest = HUGE_VAL, furthest = 0.0;
        for (int a = 0; a <= tiles.across; ++a) {
            for (int edge : {b, b + 1}) {
                Vector3 hit;
                const bool sea = SeaUnder(projector, warp, camera, std::min(a * 8, kSide - 1),
                                          std::min(edge * 8, kSide - 1), hit);
                const double depth = sea ? (hit - camera->GetPosition()).Dot(forward) : HUGE_VAL;
                nearest = std::min(nearest, depth);
                furthest = std::max(furthest, depth);
            }
        }
        const bool crossed = tiles.acrossFarPlane[static_cast<std::size_t>(b)] != 0;
        marked += crossed ? 1 : 0;
        if (crossed) {
            EXPECT_LT(nearest, far) << b;
            EXPECT_GT(furthest, far * 0.9) << b;
        }
        if (furthest < far * 0.9 || nearest > far) {
            EXPECT_FALSE(crossed) << b;
        }
        EXPECT_EQ(tiles.IsFlatRow(b), !crossed) << b;
    }
    EXPECT_GT(marked, 0);
}

// The rows of tiles before the flat ones whose every cell spans less than a
// length across the sea, where the waves rise less than a number of the
// grid's columns on screen, take every second vertex: by the length alone,
// just the rows whose tiles' edges all span less than the length per cell;
// by the waves alone, one run of rows, more of them the more the waves may
// rise, the waves rising most near the camera. Seen from 20 m, 10 degrees down.
TEST_F(GridOverCoast, RowsOfTilesWithFineCellsAndLowWavesTakeEverySecondVertex)
{
    Camera* camera = CameraAt(20.0);
    Matrix4 projector;
    const GridRowWarp warp = Project(camera, projector);
    const int cells = 8;
    auto sea = [&](int a, int b, Vector3& hit) {
        return SeaUnder(projector, warp, camera, std::min(a * cells, kSide - 1), std::min(b * cells, kSide - 1), hit);
    };
    // The widest cell along a tile's edges, or along those across the rows
    // alone (HUGE_VAL off the sea).
    auto widestInTile = [&](int a, int b, bool acrossOnly) {
        const int spanA = std::min(cells, kSide - 1 - a * cells), spanB = std::min(cells, kSide - 1 - b * cells);
        const int edges[4][5] = {{a, b, a + 1, b, spanA}, {a, b + 1, a + 1, b + 1, spanA},
                                 {a, b, a, b + 1, spanB}, {a + 1, b, a + 1, b + 1, spanB}};
        double widest = 0.0;
        for (int i = 0; i < (acrossOnly ? 2 : 4); ++i) {
            const auto& e = edges[i];
            Vector3 p, q;
            if (!sea(e[0], e[1], p) || !sea(e[2], e[3], q)) return HUGE_VAL;
            widest = std::max(widest, (q - p).Length() / e[4]);
        }
        return widest;
    };
    // The widest cell along a row of tiles' edges.
    auto widestCell = [&](int b) {
        double widest = 0.0;
        for (int a = 0; a < 16 * cells && a * cells < kSide - 1; ++a) widest = std::max(widest, widestInTile(a, b, false));
        return widest;
    };
    auto marked = [](const GridTiles& tiles) {
        return static_cast<int>(std::count(tiles.everySecond.begin(), tiles.everySecond.end(), 1));
    };
    // Asking for the rows and tiles of cells shorter than a length where the
    // waves rise less than a number of columns.
    auto fine = [&](double halfCellBelow, double halfRiseBelow) {
        GridTileInputs inputs = Inputs(projector, warp, camera, cells);
        inputs.halfCellBelow = halfCellBelow;
        inputs.halfRiseBelow = halfRiseBelow;
        return inputs;
    };
    GridTiles tiles;
    EXPECT_FALSE(Classify(fine(0.0, HUGE_VAL), tiles));
    EXPECT_EQ(marked(tiles), 0);
    EXPECT_FALSE(Classify(fine(1.0e6, 0.0), tiles));
    EXPECT_EQ(marked(tiles), 0);

    // Where only the sides across the rows are that short, the tiles take
    // every second column (the rows spread out further toward the horizon),
    // but for those a wake stirs.
    int between = 0, columnsOnly = 0;
    auto columnTiles = [](const GridTiles& tiles) {
        return static_cast<int>(std::count(tiles.everySecondColumn.begin(), tiles.everySecondColumn.end(), 1));
    };
    for (double length : {0.05, 0.5, 1.0, 2.0}) {
        SCOPED_TRACE(length);
        const bool any = Classify(fine(length, HUGE_VAL), tiles);
        EXPECT_EQ(any, marked(tiles) + columnTiles(tiles) > 0);
        for (int b = 0; b < tiles.along; ++b) {
            const double widest = widestCell(b);
            const bool second = tiles.everySecond[static_cast<std::size_t>(b)] != 0;
            if (b < tiles.flatFrom && std::fabs(widest - length) > length * 0.001) {
                EXPECT_EQ(second, widest < length) << b;
            }
            // (The rows past the horizon lie flat.)
            EXPECT_EQ(tiles.RowStep(b), tiles.IsFlatRow(b) ? cells : second ? 2 : 1) << b;
            for (int a = 0; a < tiles.across; ++a) {
                const double across = widestInTile(a, b, true);
                const bool column = tiles.everySecondColumn[static_cast<std::size_t>(a) * tiles.along + b] != 0;
                if (b < tiles.flatFrom && !second && std::fabs(across - length) > length * 0.001) {
                    EXPECT_EQ(column, across < length) << a << ", " << b;
                }
                EXPECT_FALSE(column && second) << a << ", " << b;
                EXPECT_EQ(tiles.ColumnStep(a, b), column ? 2 : tiles.RowStep(b)) << a << ", " << b;
            }
        }
        between += marked(tiles) > 0 && marked(tiles) < tiles.flatFrom ? 1 : 0;
        columnsOnly += columnTiles(tiles);
    }
    EXPECT_GE(between, 2);
    ASSERT_GT(columnsOnly, 0);

    // A wake across the sea under one such tile: the tiles it comes within
    // reach of keep every column, the others are as without it.
    Classify(fine(2.0, HUGE_VAL), tiles);
    const auto tile = std::find(tiles.everySecondColumn.begin(), tiles.everySecondColumn.end(), 1);
    ASSERT_NE(tile, tiles.everySecondColumn.end());
    const int wakeA = static_cast<int>(tile - tiles.everySecondColumn.begin()) / tiles.along;
    const int wakeB = static_cast<int>(tile - tiles.everySecondColumn.begin()) % tiles.along;
    Vector3 middle, side;
    ASSERT_TRUE(sea(wakeA, wakeB, middle));
    ASSERT_TRUE(sea(wakeA + 1, wakeB + 1, side));
    middle = (middle + side) * 0.5;
    GridWakeBounds wakes;
    wakes.Add(middle, middle + Vector3(0.5, 0.0, 0.0), 0.1, 0.1);
    GridTiles stirred;
    GridTileInputs nearWake = fine(2.0, HUGE_VAL);
    nearWake.wakes = &wakes;
    Classify(nearWake, stirred);
    const double reach = grid_.GetDisplacementMargin() + 0.6;
    for (int a = 0; a < tiles.across; ++a) {
        for (int b = 0; b < tiles.along; ++b) {
            const std::size_t i = static_cast<std::size_t>(a) * tiles.along + b;
            Vector3 corners[4];
            bool near = false, onSea = true;
            for (int k = 0; k < 4; ++k) {
                onSea = onSea && sea(a + k / 2, b + k % 2, corners[k]);
                near = near || (corners[k] - middle).Length() < reach;
            }
            if (a == wakeA && b == wakeB) {
                EXPECT_EQ(stirred.everySecondColumn[i], 0);
            } else if (onSea && !near && std::max(std::abs(a - wakeA), std::abs(b - wakeB)) > 1) {
                EXPECT_EQ(stirred.everySecondColumn[i], tiles.everySecondColumn[i]) << a << ", " << b;
            }
            EXPECT_LE(stirred.everySecondColumn[i], tiles.everySecondColumn[i]) << a << ", " << b;
        }
    }

    // Waves of a sea state 4.
    RaiseSea(4.0, camera);
    ASSERT_GT(grid_.GetDisplacementMargin(), 1.0);
    int before = 0, partly = 0;
    for (double rise : {1.0, 3.0, 10.0, 30.0}) {
        SCOPED_TRACE(rise);
        Classify(fine(1.0e6, rise), tiles);
        // One run of rows.
        const auto first = std::find(tiles.everySecond.begin(), tiles.everySecond.end(), 1);
        const int from = static_cast<int>(first - tiles.everySecond.begin());
        for (int b = from; b < from + marked(tiles); ++b) EXPECT_EQ(tiles.everySecond[static_cast<std::size_t>(b)], 1) << b;
        EXPECT_GE(marked(tiles), before);
        before = marked(tiles);
        partly += from > 0 && from < tiles.flatFrom ? 1 : 0;
    }
    EXPECT_GE(partly, 2);

    // Rows that lie flat take the tiles' corners, also where their cells
    // are fine.
    GridTileInputs flatBeyond = fine(1.0e6, HUGE_VAL);
    flatBeyond.flatBeyond = 60.0;
    ASSERT_TRUE(Classify(flatBeyond, tiles));
    EXPECT_GT(tiles.flatFrom, 0);
    EXPECT_EQ(marked(tiles), tiles.flatFrom);
    for (int b = 0; b < tiles.along; ++b)
        EXPECT_EQ(tiles.RowStep(b), b < tiles.flatFrom ? 2 : tiles.IsFlatRow(b) ? cells : 1) << b;
}

// Over a sea floor whose depths the vertices sample, no row lies flat as a
// whole; a tile lies flat on its own where it lies beyond the distance, clear
// of the wakes, and the floor under it, within a sample, lies deeper than the
// least depth and than the depth straight down times the sine of the view's
// slope at its nearest point. The floor lies 300 m down but for a shelf 10 m
// down 7 to 9 km north; the sea beyond the floor's map is deep. A wake runs
// 1 km wide from 14 to 16 km north.
TEST_F(GridOverCoast, TilesOverDeepWaterBeyondADistanceLieFlatOnTheirOwn)
{
    constexpr double kShelfNear = -7000.0, kShelfFar = -9000.0, kSample = 40000.0 / kMap;
    std::vector<float> floorHeights(kMap * kMap);
    for (int row = 0; row < kMap; ++row)
        for (int column = 0; column < kMap; ++column)
            floorHeights[row * kMap + column] = MapZ(row + 0.5) < kShelfNear && MapZ(row + 0.5) > kShelfFar ? -10.0f : -300.0f;
    LandHeights floorMap;
    floorMap.Build(floorHeights.data(), kMap, kMap,
                   Matrix4(1.0 / 40000, 0, 0, 0, 0, 0, 0, 0, 0, 1.0 / 40000, 0, 0, 0.5, 1.0, 0, 1));
    Camera* camera = CameraAt(1000.0);
    const double height = camera->GetPosition().y;
    Matrix4 projector;
    const GridRowWarp warp = Project(camera, projector);
    const double beyond = 4000.0;
    GridWakeBounds wakes;
    wakes.Add(Vector3(0, 0, -14000), Vector3(0, 0, -16000), 500.0, 500.0);
    const double wakesReach = 17000.0;
    GridTileInputs::SeaFloor floor;
    floor.flatBeyond = beyond;
    floor.beyond = -1000.0;
    floor.depth = 30.0;
    GridTiles tiles;
    GridTileInputs inputs = Inputs(projector, warp, camera, 8, beyond);
    inputs.floor = &floor;
    // Without the floor's heights nothing lies flat.
    EXPECT_FALSE(Classify(inputs, tiles));
    inputs.wakesReach = wakesReach;
    inputs.wakes = &wakes;

    floor.heights = &floorMap;
    // Straight down 600 m of water shows through everywhere past the
    // distance; 2000 m from 6.6 km on (a slope of 0.15).
    auto slopeFrom = [&](double straightDown) { return height * std::sqrt(std::pow(straightDown / 300.0, 2.0) - 1.0); };
    for (double straightDown : {600.0, 2000.0}) {
        SCOPED_TRACE(straightDown);
        floor.depthStraightDown = straightDown;
        const double from = std::max(beyond, slopeFrom(straightDown));
        ASSERT_TRUE(Classify(inputs, tiles));
        EXPECT_EQ(tiles.flatFrom, tiles.along);
        int flat = 0, nearer = 0;
        for (int a = 0; a < tiles.across; ++a) {
            for (int b = 0; b < tiles.along; ++b) {
                // The tile's corners and the vertices along its edges.
                bool onSea = true;
                double nearest = HUGE_VAL, z0 = HUGE_VAL, z1 = -HUGE_VAL, x0 = HUGE_VAL, x1 = -HUGE_VAL;
                for (int i = 0; i <= 8 && onSea; ++i) {
                    for (const auto& [first, second] : {std::pair(a * 8 + i, b * 8), std::pair(a * 8 + i, b * 8 + 8),
                                                        std::pair(a * 8, b * 8 + i), std::pair(a * 8 + 8, b * 8 + i)}) {
                        Vector3 hit;
                        onSea = onSea && SeaUnder(projector, warp, camera, std::min(first, kSide - 1),
                                                  std::min(second, kSide - 1), hit);
                        nearest = std::min(nearest, std::hypot(hit.x, hit.z));
                        z0 = std::min(z0, hit.z);
                        z1 = std::max(z1, hit.z);
                        x0 = std::min(x0, hit.x);
                        x1 = std::max(x1, hit.x);
                    }
                }
                const bool isFlat = tiles.IsFlatTile(a, b);
                const bool offShelf = z1 < kShelfFar || z0 > kShelfNear;
                // The tile's box apart from the wake's, and well apart.
                auto offWake = [&](double margin) {
                    return z1 < -16500.0 - margin || z0 > -13500.0 + margin || x1 < -500.0 - margin ||
                           x0 > 500.0 + margin;
                };
                if (isFlat) {
                    EXPECT_TRUE(onSea && nearest >= from * 0.99 && offShelf && offWake(0.0)) << "tile " << a << ", " << b;
                } else if (onSea && nearest > from * 1.01 && offWake(std::max(x1 - x0, z1 - z0)) &&
                           (z1 < kShelfFar - 2 * kSample || z0 > kShelfNear + 2 * kSample)) {
                    ADD_FAILURE() << "tile " << a << ", " << b << " over deep water not flat";
                }
                flat += isFlat ? 1 : 0;
                nearer += isFlat && nearest < slopeFrom(2000.0) ? 1 : 0;
            }
        }
        EXPECT_GT(flat, 0);
        EXPECT_EQ(nearer > 0, straightDown < 2000.0);
    }
}

// Where the cells are coarser, the rows of tiles no wake reaches whose
// waves, damped with the distance as the grid program damps them, rise less
// than a number of columns take every second vertex too. Undamped, they are
// the rows the waves' rise alone would mark; damped out 500 m off, every row
// beyond 500 m, however little the waves may rise, and none nearer; with
// wakes reaching 2 km, only the rows beyond that. Seen from 200 m, 5
// degrees down, over a sea state 4.
TEST_F(GridOverCoast, RowsOfTilesNoWakeReachesWhereTheDampedWavesRiseLittleTakeEverySecondVertex)
{
    Camera* camera = CameraAt(200.0, -5.0);
    Matrix4 projector;
    const GridRowWarp warp = Project(camera, projector);
    const int cells = 8;
    RaiseSea(4.0, camera);
    ASSERT_GT(grid_.GetDisplacementMargin(), 1.0);
    // The nearest of a row's corners across the sea (HUGE_VAL when one lies
    // past the horizon).
    auto nearest = [&](int b) {
        double least = HUGE_VAL;
        for (int a = 0; a * cells < kSide - 1 + cells; ++a) {
            Vector3 hit;
            if (!SeaUnder(projector, warp, camera, std::min(a * cells, kSide - 1), std::min(b * cells, kSide - 1), hit))
                return HUGE_VAL;
            least = std::min(least, std::hypot(hit.x, hit.z));
        }
        return least;
    };
    // Asking for the rows where the damped waves rise less than a number of
    // columns beyond the wakes' reach.
    auto dampedBelow = [&](double rise, double wakesReach) {
        GridTileInputs inputs = Inputs(projector, warp, camera, cells);
        inputs.dampedRiseBelow = rise;
        inputs.wakesReach = wakesReach;
        return inputs;
    };
    GridTiles undamped, damped;
    grid_.GetWaterModel()->SetDisplacementDampingDistance(1.0e9f);
    for (double rise : {1.0, 3.0}) {
        SCOPED_TRACE(rise);
        GridTileInputs fine = Inputs(projector, warp, camera, cells);
        fine.halfCellBelow = 1.0e6;
        fine.halfRiseBelow = rise;
        Classify(fine, undamped);
        Classify(dampedBelow(rise, 0.0), damped);
        EXPECT_EQ(damped.everySecond, undamped.everySecond);
        EXPECT_GT(std::count(damped.everySecond.begin(), damped.everySecond.end(), 1), 0);
    }

    grid_.GetWaterModel()->SetDisplacementDampingDistance(500.0f);
    for (double wakes : {0.0, 2000.0}) {
        SCOPED_TRACE(wakes);
        ASSERT_TRUE(Classify(dampedBelow(1.0e-3, wakes), damped));
        const double beyond = std::max(500.0, wakes);
        int marked = 0;
        for (int b = 0; b < damped.along; ++b) {
            const double distance = nearest(b);
            // (A row that reaches past the horizon is not wholly the sea's.)
            if (nearest(b + 1) < HUGE_VAL && std::fabs(distance - beyond) > beyond * 0.01) {
                EXPECT_EQ(damped.everySecond[static_cast<std::size_t>(b)] != 0, distance > beyond) << b;
            }
            marked += damped.everySecond[static_cast<std::size_t>(b)];
        }
        EXPECT_GT(marked, 0);
    }
}

// The calm tiles alone: a tile within the waves' reach of a ring 50 m wide
// on the sea is stirred, a tile well clear of it calm, and a tile past the
// horizon never calm; without wakes no tile is told calm. Seen from 20 m.
TEST_F(GridOverCoast, TilesClearOfTheWakesAreCalm)
{
    Camera* camera = CameraAt(20.0);
    Matrix4 projector;
    const GridRowWarp warp = Project(camera, projector);
    const int cells = 8;
    Vector3 centre;
    ASSERT_TRUE(SeaUnder(projector, warp, camera, 64, 40, centre));
    GridWakeBounds wakes;
    wakes.Add(centre, centre, 50.0, 50.0);
    // (Asking for the flat rows too, so that there is something to tell.)
    GridTileInputs inputs = Inputs(projector, warp, camera, cells, 1000.0);
    GridTiles tiles;
    GridTileClassifier without(inputs);
    ASSERT_TRUE(without.IsUsable());
    without.Begin(tiles);
    EXPECT_FALSE(without.MarkCalmTiles(tiles));
    EXPECT_TRUE(tiles.calm.empty());

    inputs.wakes = &wakes;
    GridTileClassifier classifier(inputs);
    classifier.Begin(tiles);
    ASSERT_TRUE(classifier.MarkCalmTiles(tiles));
    const double reach = grid_.GetDisplacementMargin() + 50.0;
    int calm = 0, stirred = 0;
    for (int a = 0; a < tiles.across; ++a) {
        for (int b = 0; b < tiles.along; ++b) {
            bool onSea = true;
            double x0 = HUGE_VAL, x1 = -HUGE_VAL, z0 = HUGE_VAL, z1 = -HUGE_VAL;
            for (int k = 0; k < 4; ++k) {
                Vector3 hit;
                onSea = onSea && SeaUnder(projector, warp, camera, std::min((a + k / 2) * cells, kSide - 1),
                                          std::min((b + k % 2) * cells, kSide - 1), hit);
                x0 = std::min(x0, hit.x), x1 = std::max(x1, hit.x), z0 = std::min(z0, hit.z), z1 = std::max(z1, hit.z);
            }
            // How far the ring's centre lies from the box round the tile.
            const double apart = std::hypot(std::max({x0 - centre.x, centre.x - x1, 0.0}),
                                            std::max({z0 - centre.z, centre.z - z1, 0.0}));
            const bool isCalm = tiles.IsCalm(a, b);
            if (!onSea || apart < reach) {
                EXPECT_FALSE(isCalm) << "tile " << a << ", " << b;
            } else if (apart > 2.0 * reach) {
                EXPECT_TRUE(isCalm) << "tile " << a << ", " << b;
            }
            calm += isCalm ? 1 : 0;
            stirred += onSea && !isCalm ? 1 : 0;
        }
    }
    EXPECT_GT(calm, 0);
    EXPECT_GT(stirred, 0);
}

// The tiles over deep water alone read the rows' and the wakes' marks: a
// row drawn on every second vertex, or lying flat as a whole, holds no tile
// flat on its own, nor does a tile a wake stirs.
TEST_F(GridOverCoast, TilesLieFlatOnTheirOwnOnlyInRowsDrawnVertexByVertexAndCalm)
{
    std::vector<float> deep(kMap * kMap, -300.0f);
    LandHeights floorMap;
    floorMap.Build(deep.data(), kMap, kMap, Matrix4(1.0 / 40000, 0, 0, 0, 0, 0, 0, 0, 0, 1.0 / 40000, 0, 0, 0.5, 1.0, 0, 1));
    GridTileInputs::SeaFloor floor;
    floor.flatBeyond = 4000.0;
    floor.heights = &floorMap;
    floor.beyond = -1000.0;
    floor.depth = 30.0;
    floor.depthStraightDown = 600.0;
    GridWakeBounds noWake;
    Camera* camera = CameraAt(1000.0);
    Matrix4 projector;
    const GridRowWarp warp = Project(camera, projector);
    GridTileInputs inputs = Inputs(projector, warp, camera, 8, floor.flatBeyond);
    inputs.floor = &floor;
    inputs.wakes = &noWake;
    const GridTileClassifier classifier(inputs);
    GridTiles tiles;
    classifier.Begin(tiles);
    tiles.calm.assign(static_cast<std::size_t>(tiles.across) * tiles.along, 1);
    ASSERT_TRUE(classifier.MarkFlatTiles(tiles));
    const std::vector<std::uint8_t> flat = tiles.flatTile;
    const auto firstFlat = std::find(flat.begin(), flat.end(), 1);
    const int row = static_cast<int>(firstFlat - flat.begin()) % tiles.along;
    auto flatIn = [&](int b) {
        int count = 0;
        for (int a = 0; a < tiles.across; ++a) count += tiles.IsFlatTile(a, b) ? 1 : 0;
        return count;
    };

    tiles.everySecond.assign(static_cast<std::size_t>(tiles.along), 0);
    tiles.everySecond[static_cast<std::size_t>(row)] = 1;
    classifier.MarkFlatTiles(tiles);
    EXPECT_EQ(flatIn(row), 0);
    for (std::size_t i = 0; i < flat.size(); ++i) {
        if (static_cast<int>(i) % tiles.along != row) {
            EXPECT_EQ(tiles.flatTile[i], flat[i]) << i;
        }
    }

    tiles.everySecond.clear();
    tiles.flatFrom = row;
    classifier.MarkFlatTiles(tiles);
    for (int b = row; b < tiles.along; ++b) EXPECT_EQ(flatIn(b), 0) << b;

    tiles.flatFrom = tiles.along;
    const std::size_t stirred = static_cast<std::size_t>(firstFlat - flat.begin());
    tiles.calm[stirred] = 0;
    classifier.MarkFlatTiles(tiles);
    std::vector<std::uint8_t> expected = flat;
    expected[stirred] = 0;
    EXPECT_EQ(tiles.flatTile, expected);
}

// The coast's quarters alone read the marks before them: a tile under land
// takes none, nor does a row drawn a cell to a tile or a tile flat on its
// own, while a row on every second vertex keeps them; tiles of a side that
// does not divide by 4 have none.
TEST_F(GridOverCoast, QuartersAlongTheCoastAreMarkedInRowsDrawnFinerThanATile)
{
    grid_.SetTerrainHidesSeaWithin(30000.0);
    Camera* camera = CameraAt(1000.0);
    Matrix4 projector;
    const GridRowWarp warp = Project(camera, projector);
    const GridTileClassifier classifier(Inputs(projector, warp, camera, 8));
    GridTiles tiles;
    classifier.Begin(tiles);
    ASSERT_TRUE(classifier.MarkUnderLand(tiles));
    ASSERT_TRUE(classifier.MarkCoastQuarters(tiles));
    const std::vector<std::uint8_t> quarters = tiles.underLandQuarters;
    for (std::size_t i = 0; i < quarters.size(); ++i) {
        if (tiles.underLand[i]) {
            EXPECT_EQ(quarters[i], 0) << i;
        }
    }
    const std::size_t quartered = static_cast<std::size_t>(
        std::find_if(quarters.begin(), quarters.end(), [](std::uint8_t q) { return q != 0; }) - quarters.begin());
    ASSERT_LT(quartered, quarters.size());
    auto none = [](const std::vector<std::uint8_t>& marks) {
        return std::all_of(marks.begin(), marks.end(), [](std::uint8_t q) { return q == 0; });
    };

    tiles.everySecond.assign(static_cast<std::size_t>(tiles.along), 1);
    EXPECT_TRUE(classifier.MarkCoastQuarters(tiles));
    EXPECT_EQ(tiles.underLandQuarters, quarters);

    tiles.flatFrom = 0;
    EXPECT_FALSE(classifier.MarkCoastQuarters(tiles));
    EXPECT_TRUE(none(tiles.underLandQuarters));

    tiles.flatFrom = tiles.along;
    tiles.flatTile.assign(quarters.size(), 0);
    tiles.flatTile[quartered] = 1;
    classifier.MarkCoastQuarters(tiles);
    std::vector<std::uint8_t> expected = quarters;
    expected[quartered] = 0;
    EXPECT_EQ(tiles.underLandQuarters, expected);

    const GridTileClassifier sixes(Inputs(projector, warp, camera, 6));
    sixes.Begin(tiles);
    EXPECT_TRUE(sixes.MarkUnderLand(tiles));
    EXPECT_FALSE(sixes.MarkCoastQuarters(tiles));
    EXPECT_TRUE(tiles.underLandQuarters.empty());
}

TEST_F(GridOverCoast, TilesAndQuartersOfTilesUnderTheLandWithinTheTerrainsReachAreMarked)
{
    Camera* camera = CameraAt(1000.0);
    GridTiles tiles;
    // Without a distance the terrain hides nothing.
    EXPECT_FALSE(Classify(Inputs(Matrix4(), GridRowWarp(), camera, 8), tiles));

    grid_.SetTerrainHidesSeaWithin(30000.0);
    int quarters = 0;
    const int far = CheckedTiles(camera, 8, &quarters);
    EXPECT_GT(far, 0);
    EXPECT_GT(quarters, 0) << "no quarter along the coast";
    grid_.SetTerrainHidesSeaWithin(6000.0);
    const int near = CheckedTiles(camera, 8);
    EXPECT_GT(near, 0);
    EXPECT_LT(near, far);
    EXPECT_GT(CheckedTiles(camera, 4), 0);

    // From under the sea, or with no terrain, nothing is.
    EXPECT_EQ(CheckedTiles(CameraAt(-5.0, 2.0), 8), 0);
    grid_.SetHidingTerrain(nullptr, 0, 0, Matrix4());
    EXPECT_FALSE(Classify(Inputs(Matrix4(), GridRowWarp(), CameraAt(1000.0), 8), tiles));
}

} // namespace
