// The grid's geometry: bands of rows that fit 16-bit indices and together
// cover the whole grid, joined strips, the patch mesh's uniform inner square
// and stretched ring; and the buffers and draws of a real grid.
#include "d3d9/grid/GridGeometryDirectX9.h"
#include "d3d9/grid/ProjectedGridDirectX9.h"
#include "support/DX9OceanScene.h"

#include <Marova/Configuration.h>

#include <cmath>

using namespace Marova;

// Rows per band are 32767 / (2 * resolution + 2), rounded down: 513 gives 32767 / 1028 = 31.
// Neighbouring bands share a row, so each adds rows - 1 new ones, and the band count is
// (resolution - 1) / (rows - 1) rounded up: 512 / 30 gives 18.
TEST(GridBandsDX9, BandsFitSixteenBitIndicesAndCoverEveryRow)
{
    struct Case {
        int resolution;
        int rows;
        int bands;
    };
    for (const Case& c : {Case{513, 31, 18}, Case{1026, 15, 74}, Case{2052, 7, 342}, Case{128, 127, 2}}) {
        SCOPED_TRACE(c.resolution);
        GridBandsDX9 bands;
        ASSERT_TRUE(LayOutGridBands(c.resolution, bands));
        EXPECT_EQ(bands.rowsPerBand, c.rows);
        EXPECT_EQ(bands.bandCount, c.bands);
        EXPECT_EQ(bands.indexCount, (2 * c.resolution + 2) * (c.rows - 1));
        EXPECT_LE(bands.verticesPerBand, 65536);
        // The last band reaches row R - 1: its last real row lies at y = 1.
        const int last = bands.bandCount - 1;
        const int lastRows = bands.RowsOf(last);
        // Band b starts at grid row b * (rows - 1). For 513 the last band is 17: it starts at row
        // 510 and has 3 real rows, so 510 + 3 - 1 = 512, the grid's last row.
        EXPECT_EQ(last * (c.rows - 1) + lastRows - 1, c.resolution - 1);
        std::vector<float> points(static_cast<std::size_t>(bands.verticesPerBand) * 2);
        FillGridBand(bands, last, points.data());
        EXPECT_FLOAT_EQ(points[static_cast<std::size_t>((lastRows - 1) * c.resolution) * 2 + 1], 1.0f);
        FillGridBand(bands, 0, points.data());
        EXPECT_FLOAT_EQ(points[0], -1.0f);
        EXPECT_FLOAT_EQ(points[1], -1.0f);
        EXPECT_FLOAT_EQ(points[static_cast<std::size_t>(c.resolution - 1) * 2], 1.0f);
    }
    GridBandsDX9 bands;
    // 32767 / (2 * 8191 + 2) is 1, and a single row has no second one to form triangles with. For
    // 8190 the divisor is 16382, which still leaves two rows, so the pair pins the largest
    // resolution.
    EXPECT_FALSE(LayOutGridBands(8191, bands)) << "bands of a single row";
    EXPECT_TRUE(LayOutGridBands(8190, bands));
}

TEST(GridBandsDX9, StripsRepeatTheirFirstAndLastIndex)
{
    GridBandsDX9 bands;
    ASSERT_TRUE(LayOutGridBands(4, bands));  // rows per band 32767 / 10
    // Each row pair takes 2 * 4 + 2 = 10 indices. The doubled ends make zero-area triangles that
    // join the pairs into one strip, and the even count keeps the winding the same from pair to
    // pair.
    const std::vector<std::uint16_t> indices = GridBandIndices(bands);
    ASSERT_EQ(static_cast<int>(indices.size()), bands.indexCount);
    // Row pair 0: 0, then (0, 4) (1, 5) (2, 6) (3, 7), then 7; row pair 1 starts at 4.
    EXPECT_THAT(std::vector<std::uint16_t>(indices.begin(), indices.begin() + 11),
                ::testing::ElementsAre(0, 0, 4, 1, 5, 2, 6, 3, 7, 7, 4));
    // Three by three vertices give two row pairs of 2 * (3 + 1) = 8 indices, doubled at the ends
    // like the grid bands but stored in 32 bits.
    const std::vector<std::uint32_t> patch = PatchMeshIndices(3);
    EXPECT_EQ(patch.size(), 2u * 2 * 4);
    EXPECT_THAT(patch, ::testing::ElementsAre(0, 0, 3, 1, 4, 2, 5, 5, 3, 3, 6, 4, 7, 5, 8, 8));
}

TEST(PatchMeshDX9, AnInnerSquareOfEqualCellsAndARingStretchedToTheMeshSize)
{
    const int M = 512;
    const double tile = 1000.0, meshSize = 50000.0;
    const std::vector<float> flat = PatchMeshVertices(M, tile, meshSize, 6371009.0, false);
    ASSERT_EQ(flat.size(), static_cast<std::size_t>(M) * M * 4);
    auto x = [&](const std::vector<float>& v, int i, int k) { return v[(static_cast<std::size_t>(i) * M + k) * 4]; };
    // The inner square is 448 - 64 = 384 cells wide and spans four tiles: 4000 / 384 is about
    // 10.42 a cell, which puts column 64 at -2000.
    const double cell = 4.0 * tile / 384.0;
    // Inside (64 to 448) the cells are even; beyond, the ring stretches:
    // 32 cells out t = 0.5, so f = 1 + g / 64.
    EXPECT_NEAR(x(flat, 256, 64), (64 - 256) * cell, 1e-3);
    EXPECT_NEAR(x(flat, 256, 448) - x(flat, 256, 447), cell, 1e-3);
    // Ratio of the wanted size to that of a mesh with even cells throughout: 50000 / (512 * 10.42)
    // = 9.375. Column 480 thus moves from 2333 out to about 2675.
    const double g = meshSize / (M * cell);
    EXPECT_NEAR(x(flat, 256, 480), (480 - 256) * cell * (1.0 + g / 64.0), 1e-2);
    // At the border t = 2 * 63 / 128, near 1: the ring reaches about the mesh size.
    const double t = 2.0 * 63 / 128;
    EXPECT_NEAR(x(flat, 256, 511), (511 - 256) * cell * (g * std::pow(t, 6.0) + 1.0), 1.0);
    EXPECT_GT(x(flat, 256, 511), 0.4 * meshSize);
    for (std::size_t i = 2; i < flat.size(); i += 4) ASSERT_EQ(flat[i], 0.0f) << "flat worlds stay flat";
    EXPECT_EQ(flat[3], 1.0f);

    const std::vector<float> round = PatchMeshVertices(M, tile, meshSize, 6371009.0, true);
    const float drop = round[(static_cast<std::size_t>(256) * M + 511) * 4 + 2];
    // The expected drop is the distance from the sphere's centre to a point on the tangent plane,
    // less the radius. At r near 25,300 that is about 50, so one percent allows about half a unit.
    const double r = std::hypot(x(round, 256, 511), round[(static_cast<std::size_t>(256) * M + 511) * 4 + 1]);
    EXPECT_NEAR(-drop, std::sqrt(r * r + 6371009.0 * 6371009.0) - 6371009.0, 0.01 * -drop) << "below the tangent plane";
}

using DX9GridGeometryTest = MarovaTest::DX9OceanScene;

TEST_F(DX9GridGeometryTest, BandsAreBuffersOfTheGridAndTheLastDrawsOnlyItsRealRows)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    auto* grid = static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid());
    const GridBandsDX9& bands = grid->GetBands();
    ASSERT_EQ(bands.bandCount, 2);
    std::vector<float> expected(static_cast<std::size_t>(bands.verticesPerBand) * 2);
    // The last band's buffer is as large as a full band; it is the draw below that is cut to the
    // real rows.
    FillGridBand(bands, 1, expected.data());
    EXPECT_EQ(D3D9Test::ReadAs<float>(grid->GetBandBuffer(1)), expected);
    const std::vector<std::uint16_t> indices = D3D9Test::ReadAs<std::uint16_t>(grid->GetGridIndices());
    EXPECT_EQ(indices, GridBandIndices(bands));

    DrawFrame(1.0);
    const std::vector<D3D9Test::DrawCall> draws = DrawsWith(grid->GetGridEffect());
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draws[0].numVertices, 127u * 128);
    // A strip of n indices makes n - 2 triangles, zero-area ones included; 127 rows give 126 pairs
    // of 258 indices.
    EXPECT_EQ(draws[0].primitiveCount, 258u * 126 - 2);
    EXPECT_EQ(draws[0].state.streams[0].buffer, grid->GetBandBuffer(0));
    EXPECT_EQ(draws[0].state.streams[0].stride, 8u);
    // Band 1 holds rows 126 and 127 of the grid: one strip, not 126 rows past y = 1.
    EXPECT_EQ(draws[1].numVertices, 2u * 128);
    EXPECT_EQ(draws[1].primitiveCount, 258u - 2);
    EXPECT_EQ(draws[1].state.streams[0].buffer, grid->GetBandBuffer(1));
}

TEST_F(DX9GridGeometryTest, TheMeshPathDrawsThePatchMeshWithThePatchEffect)
{
    ASSERT_TRUE(InitializeEnvironment());
    Configuration::Set("use-mesh", "yes");
    ASSERT_TRUE(CreateOcean());
    auto* grid = static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid());
    DrawFrame(1.0);
    EXPECT_TRUE(DrawsWith(grid->GetGridEffect()).empty());
    const std::vector<D3D9Test::DrawCall> draws = DrawsWith(grid->GetPatchEffect());
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].numVertices, 16u * 16);
    // The mesh is 16 by 16: 15 row pairs of 2 * 17 = 34 indices make 510 in one strip, so 508
    // triangles.
    EXPECT_EQ(draws[0].primitiveCount, 2u * 15 * 17 - 2);
    EXPECT_EQ(draws[0].state.streams[0].stride, 16u);
    // The mesh's model matrix places it at whole tiles under the camera.
    Matrix4 mesh;
    grid->ComputeMeshMatrix(mesh, camera);
    const std::vector<float> model = draws[0].effect->Values("modelMatrix");
    // Element 13 is row 3, column 1: values run row by row, with the translation in the last row.
    EXPECT_FLOAT_EQ(model[13], static_cast<float>(mesh.elem[3][1]));
    EXPECT_EQ(D3D9Test::ReadAs<float>(grid->GetPatchBuffer()).size(), 16u * 16 * 4);
}
