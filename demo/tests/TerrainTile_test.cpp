// Terrain tiles on their own: reading, sea floor, refinement, heights,
// levels of detail and the shared strips (no OpenGL needed).
#include "support/TileFixture.h"
#include "terrain/Frustum.h"
#include "terrain/TerrainGL.h"
#include "terrain/TerrainMesh.h"
#include "terrain/TerrainTile.h"

#include <HalvanePlatform/CRandom.h>
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int kSide = TerrainMesh::kSide;

float At(const TerrainTile& tile, int r, int c)
{
    return tile.Heights()[static_cast<std::size_t>(r) * kSide + c];
}

class TerrainTileTest : public ::testing::Test {
protected:
    // Writes the fixture and loads it as a tile.
    bool Load(const TileFixture& fixture, TerrainTile& tile, std::string& error, std::size_t cutBytes = 0)
    {
        const std::string path = folder.Path() + "tile.til";
        fixture.Write(path, cutBytes);
        return tile.Load(path, error);
    }

    TestSupport::ScratchFolder folder;
};

TEST_F(TerrainTileTest, FullGridIsUsedAsReadAndSpacingFollowsTheExtent)
{
    TileFixture fixture = TileFixture::Flat(9, 0.0f);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            fixture.heights[r * kSide + c] = 1.0f + r + 0.5f * c;
    TerrainTile tile;
    std::string error;
    ASSERT_TRUE(Load(fixture, tile, error)) << error;
    EXPECT_EQ(tile.Heights(), fixture.heights);
    EXPECT_EQ(tile.Columns(), kSide);
    EXPECT_EQ(tile.Spacing(), 16384 / 512);
}

TEST_F(TerrainTileTest, CoarseGridIsRefinedKeepingItsSamplesWithSeamlessEdgesAndOnlyRisingNoise)
{
    // A 129 x 129 grid (two refinement passes) of ridges.
    TileFixture fixture = TileFixture::Flat(7, 0.0f);
    for (int r = 0; r < 129; ++r)
        for (int c = 0; c < 129; ++c)
            fixture.heights[r * 129 + c] = 50.0f + 40.0f * std::sin(r * 0.3f) + 3.0f * c;
    TerrainTile tile;
    std::string error;
    Platform::CSRand(1214756010);
    ASSERT_TRUE(Load(fixture, tile, error)) << error;

    for (int r = 0; r < 129; ++r)
        for (int c = 0; c < 129; ++c)
            ASSERT_EQ(At(tile, 4 * r, 4 * c), fixture.heights[r * 129 + c]) << r << "," << c;
    // Edges are plain means of their neighbours along the edge, so a
    // neighbouring tile with the same edge samples meets this one exactly.
    for (int c = 1; c < 512; c += 2)
        EXPECT_FLOAT_EQ(At(tile, 0, c), (At(tile, 0, c - 1) + At(tile, 0, c + 1)) / 2) << c;
    for (int r = 2; r < 512; r += 4)
        EXPECT_FLOAT_EQ(At(tile, r, 512), (At(tile, r - 2, 512) + At(tile, r + 2, 512)) / 2) << r;
    // Inside, the noise only adds height: each square centre of the first
    // pass lies at or above the mean of its corners, and some above it.
    int raised = 0;
    for (int r = 2; r < 512; r += 4)
        for (int c = 2; c < 512; c += 4) {
            const float mean = (At(tile, r - 2, c - 2) + At(tile, r - 2, c + 2) + At(tile, r + 2, c - 2) +
                                   At(tile, r + 2, c + 2)) / 4;
            ASSERT_GE(At(tile, r, c), mean - 1e-3f) << r << "," << c;
            raised += At(tile, r, c) > mean + 0.01f;
        }
    EXPECT_GT(raised, 1000);

    // The same seed gives the same terrain.
    TerrainTile again;
    Platform::CSRand(1214756010);
    ASSERT_TRUE(Load(fixture, again, error)) << error;
    EXPECT_EQ(again.Heights(), tile.Heights());
}

TEST_F(TerrainTileTest, SeaFloorFallsFromTheShoreTowardsTheNorth)
{
    TileFixture fixture = TileFixture::Flat(7, 20.0f);
    auto set = [&](int r, int c, float h) { fixture.heights[r * 129 + c] = h; };
    // Column 0 starts with water at exactly 0: its water lies at -1000 all
    // along, also north of the land it crosses.
    for (int r = 0; r < 129; ++r)
        set(r, 0, r >= 60 && r < 70 ? 10.0f : 0.0f);
    // Column 1: land up to row 100, water north of it.
    for (int r = 101; r < 129; ++r)
        set(r, 1, 0.0f);
    // Column 2 starts below 0 (no shore before it), land at row 50.
    for (int r = 0; r < 50; ++r)
        set(r, 2, -3.0f);
    for (int r = 51; r < 129; ++r)
        set(r, 2, 0.0f);
    TerrainTile tile;
    std::string error;
    ASSERT_TRUE(Load(fixture, tile, error)) << error;

    auto shaped = [&](int r, int c) { return At(tile, 4 * r, 4 * c); };
    EXPECT_EQ(shaped(0, 0), -1000.0f);
    EXPECT_EQ(shaped(65, 0), 10.0f);
    EXPECT_EQ(shaped(128, 0), -1000.0f);
    EXPECT_EQ(shaped(100, 1), 20.0f);
    EXPECT_EQ(shaped(101, 1), 0.0f);
    EXPECT_FLOAT_EQ(shaped(102, 1), -1000.0f * (1.0f / 29) * (1.0f / 29));
    EXPECT_FLOAT_EQ(shaped(128, 1), -1000.0f * (27.0f / 29) * (27.0f / 29));
    EXPECT_EQ(shaped(0, 2), -1000.0f);
    EXPECT_EQ(shaped(49, 2), -1000.0f);
    EXPECT_FLOAT_EQ(shaped(52, 2), -1000.0f * (1.0f / 79) * (1.0f / 79));
    for (float h : tile.Heights())
        ASSERT_TRUE(std::isfinite(h));
}

TEST_F(TerrainTileTest, UnusableFilesAreRefusedWithTheReason)
{
    struct Case {
        const char* what;
        TileFixture fixture;
        std::size_t cut;
        const char* reason;
    };
    TileFixture version = TileFixture::Flat(1, 5.0f);
    version.version = 2;
    TileFixture lying = TileFixture::Flat(1, 5.0f);
    lying.columns = lying.rows = 4097; // far more samples than the file holds
    TileFixture tooManyLevels = TileFixture::Flat(1, 5.0f);
    tooManyLevels.levels = 10;
    TileFixture tooFewSamples = TileFixture::Flat(2, 5.0f);
    tooFewSamples.levels = 3;
    TileFixture noExtent = TileFixture::Flat(1, 5.0f);
    noExtent.extentZ = 0;
    TileFixture tooDetailed = TileFixture::Flat(1, 5.0f);
    tooDetailed.lowestLevel = 10; // finer than the grid
    const Case cases[] = {
        {"version 2", version, 0, "is not of version 1"},
        {"cut short", TileFixture::Flat(1, 5.0f), 4, "is shorter than its header says"},
        {"header only", TileFixture::Flat(1, 5.0f), 9 * 16, "is shorter than its header says"},
        {"lying header", lying, 0, "is shorter than its header says"},
        {"ten levels", tooManyLevels, 0, "impossible header"},
        {"grid smaller than its levels", tooFewSamples, 0, "impossible header"},
        {"no extent", noExtent, 0, "impossible header"},
        {"lowest level past the grid", tooDetailed, 0, "impossible header"},
        {"shorter than a header", TileFixture::Flat(1, 5.0f), 9 * 16 + 30, "shorter than a tile header"},
    };
    for (const Case& c : cases) {
        TerrainTile tile;
        std::string error;
        EXPECT_FALSE(Load(c.fixture, tile, error, c.cut)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(tile.Heights().empty()) << c.what;
    }
    TerrainTile missing;
    std::string error;
    EXPECT_FALSE(missing.Load(folder.Path() + "no-such.til", error));
    EXPECT_EQ(error, "cannot be opened");
}

TEST_F(TerrainTileTest, HeightsComeFromTheGridCellUnderThePointAndZeroOutside)
{
    TileFixture fixture = TileFixture::Flat(9, 1.0f);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            fixture.heights[r * kSide + c] = static_cast<float>(1000 * r + c + 1);
    TerrainTile tile;
    std::string error;
    ASSERT_TRUE(Load(fixture, tile, error)) << error;
    // The tile's south-west corner is at x 50000, z -20000; 16384 m square,
    // divided by 513 (not 512).
    EXPECT_TRUE(tile.Contains(50000.0, -20000.0));
    EXPECT_FALSE(tile.Contains(50000.0 + 16384.0, -20000.0));
    EXPECT_FALSE(tile.Contains(50000.0, -20000.0 - 16384.0));
    EXPECT_FALSE(tile.Contains(49999.9, -25000.0));
    EXPECT_EQ(tile.GetHeight(50000.0, -20000.0), 1.0f);
    const double east = 1000.0, north = 5000.0;
    const int column = static_cast<int>(east / 16384.0 * 513), row = static_cast<int>(north / 16384.0 * 513);
    EXPECT_EQ(tile.GetHeight(50000.0 + east, -20000.0 - north), 1000.0f * row + column + 1);
    EXPECT_EQ(tile.GetHeight(50000.0 + east, -20000.0 + 1.0), 0.0f);   // just south of it
    EXPECT_EQ(tile.GetHeight(50000.0 - 1.0, -20000.0 - north), 0.0f);  // just west of it
}

TEST_F(TerrainTileTest, LevelOfDetailFallsWithDistanceDownToTheTilesLowest)
{
    TerrainTile tile;
    std::string error;
    ASSERT_TRUE(Load(TileFixture::Flat(1, 5.0f), tile, error)) << error;
    const double centreX = 50000.0 + 8192.0, centreZ = -20000.0 - 8192.0;
    struct Case {
        double distance, drawDistance;
        int expected;
    };
    const Case cases[] = {{5000, 40000, 8},  {15000, 40000, 7}, {25000, 40000, 6},     {39000, 40000, 5},
                          {45000, 40000, 0}, {75000, 100000, 1}, {85000, 100000, 0}, {200000, 300000, 0}};
    for (const Case& c : cases) {
        const double camera[3] = {centreX + c.distance * 0.6, c.distance * 0.8, centreZ};
        tile.SelectLOD(camera, c.drawDistance);
        EXPECT_EQ(tile.GetLOD(), c.expected) << c.distance;
    }
    TileFixture lowestTwo = TileFixture::Flat(1, 5.0f);
    lowestTwo.lowestLevel = 2;
    TerrainTile far;
    ASSERT_TRUE(Load(lowestTwo, far, error)) << error;
    const double camera[3] = {centreX + 85000.0, 0.0, centreZ};
    far.SelectLOD(camera, 100000);
    EXPECT_EQ(far.GetLOD(), 2);

    // The mesh holds the levels up to the nearest band's: 8 (every other
    // grid vertex), or the tile's lowest when that is finer.
    EXPECT_EQ(tile.TopLevel(), 8);
    TileFixture finest = TileFixture::Flat(1, 5.0f);
    finest.lowestLevel = 9;
    TerrainTile fine;
    ASSERT_TRUE(Load(finest, fine, error)) << error;
    EXPECT_EQ(fine.TopLevel(), 9);
}

TEST_F(TerrainTileTest, CornerPlanesFollowTheTileOnEachSideOfItsDiagonal)
{
    // Corners at 0 (south-west), 100 (south-east), 300 (north-west) and 1000
    // (north-east): two different planes.
    TileFixture fixture = TileFixture::Flat(1, 0.0f);
    fixture.heights = {1, 50, 100, 150, 200, 250, 300, 500, 1000};
    fixture.heights[0] = 0.5f;
    TerrainTile tile;
    std::string error;
    ASSERT_TRUE(Load(fixture, tile, error)) << error;
    ASSERT_TRUE(tile.BuildVertexBuffer());
    const float sw = At(tile, 0, 0), se = At(tile, 0, 512), nw = At(tile, 512, 0), ne = At(tile, 512, 512);
    const double x0 = 50000.0, z0 = -20000.0, side = 512.0 * 32.0;
    // East of the diagonal: the plane through the south-west, south-east and
    // north-west corners.
    EXPECT_NEAR(tile.GetPlaneHeight(x0 + side * 0.75, z0 - side * 0.25), sw + 0.75 * (se - sw) + 0.25 * (nw - sw), 1e-2);
    // West of it: the one through the north-east, north-west and south-east corners.
    EXPECT_NEAR(tile.GetPlaneHeight(x0 + side * 0.25, z0 - side * 0.75), ne + 0.75 * (nw - ne) + 0.25 * (se - ne), 1e-2);

    // Built once: the normals went into the mesh, the heights stay for the
    // height map; a tile never loaded has nothing to build.
    EXPECT_FALSE(tile.BuildVertexBuffer());
    EXPECT_EQ(tile.Heights().size(), static_cast<std::size_t>(TerrainMesh::kGridVertices));
    EXPECT_FLOAT_EQ(At(tile, 512, 512), ne);
    TerrainTile unloaded;
    EXPECT_FALSE(unloaded.BuildVertexBuffer());
}

TEST(TerrainStrips, EveryLevelCoversItsGridAndSkirtsWithValidIndices)
{
    // The whole layout, and the one of a tile whose levels reach 6 (every
    // eighth grid vertex): the same grid and skirt points at each level.
    for (int top : {9, 6}) {
        const TerrainMesh::MeshLayout layout{top};
        const std::uint32_t side = layout.Side();
        for (int level = 0; level <= top; ++level) {
            const std::uint32_t a = 1u << level;
            const std::uint32_t bands = a / std::min(a, kStripBandQuads);
            const std::vector<std::uint32_t> strip = BuildStripIndices(level, top);
            ASSERT_EQ(strip.size(), 2 * a * (a + 6) + 16 + 4 * a * (bands - 1)) << level;
            std::set<std::uint32_t> used(strip.begin(), strip.end());
            EXPECT_LT(*used.rbegin(), layout.VertexCount()) << level;
            const std::uint32_t step = (side - 1) / a;
            for (std::uint32_t r = 0; r < side; r += step)
                for (std::uint32_t c = 0; c < side; c += step)
                    ASSERT_TRUE(used.count(r * side + c)) << top << "/" << level << ": " << r << "," << c;
            for (std::uint32_t k = 0; k < side; k += step)
                for (std::uint32_t skirt :
                    {layout.SouthSkirt(), layout.NorthSkirt(), layout.WestSkirt(), layout.EastSkirt()})
                    ASSERT_TRUE(used.count(skirt + k)) << top << "/" << level << ": skirt " << skirt << " + " << k;
        }
    }
    EXPECT_EQ(TerrainMesh::MeshLayout{}.VertexCount(), TerrainMesh::kVertexCount);
    EXPECT_EQ(TerrainMesh::MeshLayout{6}.VertexCount(), 65u * 65u + 4u * 65u);
    EXPECT_EQ(BuildStripIndices(0).size(), 30u);
    EXPECT_EQ(BuildStripIndices(9).size(), 561168u);
}

// A strip's triangles that are not degenerate, each as its vertices in
// drawing order (odd ones of a strip swap their first two), turned to start
// at the smallest index: the winding stays in the order.
std::multiset<std::vector<std::uint32_t>> OrientedTriangles(const std::vector<std::uint32_t>& strip)
{
    std::multiset<std::vector<std::uint32_t>> triangles;
    for (std::size_t i = 0; i + 2 < strip.size(); ++i) {
        std::vector<std::uint32_t> t = {strip[i], strip[i + 1], strip[i + 2]};
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        if (i % 2)
            std::swap(t[0], t[1]);
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        triangles.insert(t);
    }
    return triangles;
}

TEST(TerrainStrips, BandsDrawTheRowByRowStripsTrianglesWithTheirWinding)
{
    for (int top : {9, 6}) {
        const TerrainMesh::MeshLayout layout{top};
        const std::uint32_t side = layout.Side();
        const std::uint32_t last = side - 1;
        for (int level = 0; level <= top; ++level) {
            // The grid row pair by row pair across all its columns, then the
            // skirts, as one strip.
            const std::uint32_t a = 1u << level;
            const std::uint32_t s = 1u << (top - level);
            std::vector<std::uint32_t> rows;
            auto pair = [&](std::uint32_t first, std::uint32_t second) {
                rows.push_back(first);
                rows.push_back(second);
            };
            for (std::uint32_t q = 0; q < a; ++q) {
                for (std::uint32_t j = 0; j <= a; ++j)
                    pair(q * s * side + j * s, (q + 1) * s * side + j * s);
                pair(rows.back(), (q + 1) * s * side);
            }
            pair(last * side, layout.SouthSkirt());
            for (std::uint32_t j = 0; j <= a; ++j)
                pair(layout.SouthSkirt() + j * s, j * s);
            pair(rows.back(), last * side);
            for (std::uint32_t j = 0; j <= a; ++j)
                pair(last * side + j * s, layout.NorthSkirt() + j * s);
            pair(rows.back(), 0);
            for (std::uint32_t j = 0; j <= a; ++j)
                pair(j * s * side, layout.WestSkirt() + j * s);
            pair(rows.back(), layout.EastSkirt());
            for (std::uint32_t j = 0; j <= a; ++j)
                pair(layout.EastSkirt() + j * s, last + j * s * side);
            const auto expected = OrientedTriangles(rows);
            ASSERT_EQ(expected.size(), 2 * a * a + 8 * a) << top << "/" << level;
            EXPECT_TRUE(OrientedTriangles(BuildStripIndices(level, top)) == expected) << top << "/" << level;
        }
    }
}

// Runs of a strip from a row pair's start to two indices before another's
// (and the skirts' run to the end) draw the triangles of the whole strip,
// each once and with its winding.
TEST(TerrainStrips, RunsFromRowPairStartsDrawTheStripsTrianglesWithTheirWinding)
{
    for (int level = 0; level <= 9; ++level) {
        const std::vector<std::uint32_t> strip = BuildStripIndices(level);
        const std::uint32_t rowPairs = (1u << level) * ((1u << level) / std::min(1u << level, kStripBandQuads));
        std::multiset<std::vector<std::uint32_t>> runs;
        for (std::uint32_t k = 0; k <= rowPairs; ++k) {
            const std::uint32_t first = k == rowPairs ? StripRowPairStart(level, k) - 2 : StripRowPairStart(level, k);
            const std::uint32_t end = k == rowPairs ? strip.size() : StripRowPairStart(level, k + 1) - 2;
            ASSERT_EQ(first % 2, 0u);
            ASSERT_LE(end, strip.size());
            const auto triangles = OrientedTriangles({strip.begin() + first, strip.begin() + end});
            runs.insert(triangles.begin(), triangles.end());
        }
        EXPECT_TRUE(runs == OrientedTriangles(strip)) << level;
    }
}

// The clip matrix (OpenGL's column order) of a perspective view from the
// eye toward the target, y up, as gluPerspective and gluLookAt make it.
void ClipMatrix(double fovy, double aspect, const double eye[3], const double target[3], double clip[16])
{
    const double nearPlane = 2.0, farPlane = 100000.0;
    const double f = 1.0 / std::tan(fovy * 3.14159265358979 / 360.0);
    double forward[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    auto normalise = [](double* v) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int k = 0; k < 3; ++k)
            v[k] /= length;
    };
    normalise(forward);
    double side[3] = {-forward[2], 0.0, forward[0]}; // forward x up
    normalise(side);
    const double up[3] = {side[1] * forward[2] - side[2] * forward[1], side[2] * forward[0] - side[0] * forward[2],
                          side[0] * forward[1] - side[1] * forward[0]};
    // Rows of the view matrix, then of the projection.
    double view[4][4] = {{side[0], side[1], side[2], 0}, {up[0], up[1], up[2], 0},
                         {-forward[0], -forward[1], -forward[2], 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        view[r][3] = -(view[r][0] * eye[0] + view[r][1] * eye[1] + view[r][2] * eye[2]);
    const double projection[4][4] = {{f / aspect, 0, 0, 0}, {0, f, 0, 0},
        {0, 0, (farPlane + nearPlane) / (nearPlane - farPlane), 2 * farPlane * nearPlane / (nearPlane - farPlane)},
        {0, 0, -1, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += projection[r][k] * view[k][c];
            clip[4 * c + r] = sum;
        }
}

// A tile's blocks out of the view are left out of its draw, and nothing in
// it is: every triangle of the grid with a corner inside the frustum is in
// one of the runs, with its winding, at every level; a view away from the
// tile draws only the skirts.
TEST_F(TerrainTileTest, ATileDrawsTheBlocksTheViewMaySeeAndEveryTriangleInIt)
{
    // Hills up to 600 m and a sea floor down to the lowest height.
    TileFixture fixture = TileFixture::Flat(3, 0.0f);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            fixture.heights[r * 9 + c] = r >= 7 ? -2000.0f : 75.0f * ((r * 7 + c * 3) % 9);
    TerrainTile tile;
    std::string error;
    ASSERT_TRUE(Load(fixture, tile, error)) << error;
    ASSERT_TRUE(tile.BuildVertexBuffer());
    // The tile spans x 50000..66384, z -20000..-36384 (32 m a grid quad).
    auto position = [&](std::uint32_t vertex, double* p) {
        const std::uint32_t r = vertex / kSide, c = vertex % kSide;
        p[0] = 50000.0 + 32.0 * c;
        p[1] = std::max(At(tile, r, c), TerrainMesh::kLowestHeight);
        p[2] = -20000.0 - 32.0 * r;
    };
    struct View {
        const char* name;
        double eye[3], target[3];
        double most; // the largest share of the finest strip drawn
    };
    const View views[] = {
        {"low over the south-west corner, looking north-east", {50500, 300, -20500}, {60000, 0, -30000}, 0.75},
        {"from the south toward the west edge", {48000, 800, -10000}, {50000, 0, -30000}, 0.65},
        {"high, straight down over the middle", {58192, 3000, -28191}, {58192, 0, -28192}, 0.05},
        {"away from the tile", {50000, 300, -19000}, {50000, 300, -10000}, 0.0},
    };
    for (const View& view : views) {
        double clip[16];
        ClipMatrix(30.0, 16.0 / 9.0, view.eye, view.target, clip);
        WelkaraDemo::Frustum frustum;
        frustum.SetFromClipMatrix(clip);
        auto inside = [&](const double* p) {
            for (const float* plane : frustum.planes)
                if (plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] < 0.0)
                    return false;
            return true;
        };
        for (int level : {9, 8, 6, 3}) {
            SCOPED_TRACE(testing::Message() << view.name << ", level " << level);
            const std::vector<std::uint32_t> strip = BuildStripIndices(level);
            const auto runs = tile.VisibleRanges(frustum, level, strip.size());
            std::multiset<std::vector<std::uint32_t>> drawn;
            std::uint32_t count = 0, end = 0;
            for (const auto& [first, length] : runs) {
                ASSERT_EQ(first % 2, 0u);
                ASSERT_GE(first, end);
                end = first + length;
                ASSERT_LE(end, strip.size());
                count += length;
                const auto triangles = OrientedTriangles({strip.begin() + first, strip.begin() + end});
                drawn.insert(triangles.begin(), triangles.end());
            }
            // The skirts always.
            EXPECT_EQ(end, strip.size());
            const std::uint32_t skirts = strip.size() - (StripRowPairStart(level, (1u << level) * ((1u << level) /
                                                        std::min(1u << level, kStripBandQuads))) - 2);
            if (view.most == 0.0) {
                EXPECT_EQ(count, skirts);
            } else if (level == 9) {
                EXPECT_LE(count, view.most * strip.size() + skirts);
            }
            std::size_t seen = 0;
            for (const auto& triangle : OrientedTriangles(strip)) {
                bool in = false;
                for (std::uint32_t vertex : triangle) {
                    double p[3];
                    if (vertex < TerrainMesh::kGridVertices) {
                        position(vertex, p);
                        in = in || inside(p);
                    }
                }
                if (!in)
                    continue;
                ++seen;
                ASSERT_EQ(drawn.count(triangle), 1u) << triangle[0] << " " << triangle[1] << " " << triangle[2];
            }
            EXPECT_EQ(seen > 0, view.most > 0.0);
        }
    }
}

TEST(TerrainStrips, AShortLayoutHasTheCoordinatesOfTheGridVerticesItKeeps)
{
    const std::vector<float> full = BuildTerrainTexCoords();
    for (int top : {6, 0}) {
        const TerrainMesh::MeshLayout layout{top};
        const std::vector<float> coords = BuildTerrainTexCoords(top);
        ASSERT_EQ(coords.size(), layout.VertexCount() * 4u);
        const std::uint32_t side = layout.Side(), stride = layout.Stride();
        auto same = [&](std::uint32_t vertex, std::uint32_t fullVertex) {
            for (int i = 0; i < 4; ++i)
                ASSERT_FLOAT_EQ(coords[vertex * 4 + i], full[fullVertex * 4 + i]) << top << ": " << vertex;
        };
        for (std::uint32_t r = 0; r < side; ++r)
            for (std::uint32_t c = 0; c < side; ++c)
                same(r * side + c, r * stride * kSide + c * stride);
        for (std::uint32_t k = 0; k < side; ++k) {
            same(layout.SouthSkirt() + k, TerrainMesh::kSouthSkirt + k * stride);
            same(layout.NorthSkirt() + k, TerrainMesh::kNorthSkirt + k * stride);
            same(layout.WestSkirt() + k, TerrainMesh::kWestSkirt + k * stride);
            same(layout.EastSkirt() + k, TerrainMesh::kEastSkirt + k * stride);
        }
    }
}

TEST(TerrainStrips, TextureCoordinatesSpreadThePictureOver513SpacingsAndRepeatTheDetail)
{
    const std::vector<float> coords = BuildTerrainTexCoords();
    ASSERT_EQ(coords.size() * sizeof(float), 4243536u);
    auto expect = [&](std::uint32_t vertex, float u, float v) {
        const float* t = &coords[vertex * 4];
        EXPECT_FLOAT_EQ(t[0], u) << vertex;
        EXPECT_FLOAT_EQ(t[1], v) << vertex;
        EXPECT_FLOAT_EQ(t[2], 16 * u) << vertex;
        EXPECT_FLOAT_EQ(t[3], 16 * v) << vertex;
    };
    expect(0, 0.0f, 1.0f);
    expect(512, 512.0f / 513, 1.0f);
    expect(512 * kSide, 0.0f, 1.0f - 512.0f / 513);
    expect(TerrainMesh::kSouthSkirt + 7, 7.0f / 513, 1.0f);
    expect(TerrainMesh::kNorthSkirt + 7, 7.0f / 513, 0.0f);
    expect(TerrainMesh::kWestSkirt + 7, 0.0f, 1.0f - 7.0f / 513);
    expect(TerrainMesh::kEastSkirt + 7, 1.0f, 1.0f - 7.0f / 513);
}

} // namespace
