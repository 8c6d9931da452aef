// Height, normal and depth queries, height-map copies, breaking waves and
// spray points of the FFT water model on the CPU path.
#include "support/WaterModelFixture.h"

#include <Marova/Allocator.h>
#include <Marova/Configuration.h>

#include "grid/ProjectedGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Marova;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Makes a height-map copy from host samples, as the renderers do from the
// host's texture.
class HeightMapModel : public FFTWaterModel {
public:
    using FFTWaterModel::FFTWaterModel;

    void SetCopy(Camera* camera, const std::vector<float>& samples, int width, int height,
                 const Matrix4& worldToTexture)
    {
        auto* copy = new HeightMapCopy();
        copy->data = static_cast<float*>(GetAllocator()->Allocate(samples.size() * sizeof(float)));
        std::copy(samples.begin(), samples.end(), copy->data);
        copy->width = width;
        copy->height = height;
        copy->worldToTexture = worldToTexture;
        MutexLock lock(heightMapMutex_);
        FreeHeightMapCopy(heightMapCopies_[camera]);
        heightMapCopies_[camera] = copy;
        camera->AddDestructionListener(OnCameraDestroyed, this);
    }
};

// World (x, y) in [0, size) to texture (u, v) on a flat Z-up world.
Matrix4 SquareMap(double size)
{
    Matrix4 m;
    m.elem[0][0] = 1.0 / size;
    m.elem[1][1] = 1.0 / size;
    return m;
}

class QueriesTest : public WaterModelFixture {
protected:
    void SetUp() override
    {
        WaterModelFixture::SetUp();
        grid = new ProjectedGrid(false);
        ASSERT_TRUE(grid->Initialize(environment, PIERSON_MOSKOWITZ, 128, 128));
        heightMapModel = new HeightMapModel(environment, PIERSON_MOSKOWITZ, 0);
        model = heightMapModel;
        ASSERT_TRUE(model->Initialize(WaterModelInitRecord{false, false, grid}, false));
        camera = environment->GetDefaultCamera();
    }

    void TearDown() override
    {
        delete grid;
        WaterModelFixture::TearDown();
    }

    // A swell of ten waves per tile along x (or as many as given), on a still
    // sea, in place of any before; with choppiness its crests also carry the
    // water sideways.
    void MakeSwellSea(double time, float choppiness = 0.0f, int waves = 10)
    {
        model->SetChoppiness(choppiness);
        swellWaves = waves;
        environment->ClearSwells();
        environment->AddSwell(1024.0f / waves, 2.0f, float(kPi / 2), 0.0f, false);
        model->OnSwellsChanged();
        ASSERT_TRUE(model->Update(time, Frame()));
    }

    float Cell(int row, int column, int channel) const
    {
        return model->GetDisplacementArray()[3 * (column + row * 128) + channel];
    }
    float CellHeight(int row, int column) const { return Cell(row, column, 2); }

    // A channel of the swell sea at x: the swell's wave that the cells of
    // row 0 sample, wherever x falls between them.
    double AlongRow(double x, int channel) const
    {
        const double k = 2.0 * kPi * swellWaves / 1024.0;
        double mean = 0.0, a = 0.0, b = 0.0;
        for (int c = 0; c < 128; ++c) {
            const double value = Cell(0, c, channel);
            mean += value / 128.0;
            a += value * std::cos(k * 8.0 * c) / 64.0;
            b += value * std::sin(k * 8.0 * c) / 64.0;
        }
        return mean + a * std::cos(k * x) + b * std::sin(k * x);
    }

    // The same channel at x, linear between the cells (8 units apart).
    double LinearAlongRow(double x, int channel) const
    {
        const double cells = std::fmod(std::fmod(x / 8.0, 128.0) + 128.0, 128.0);
        const int c = static_cast<int>(cells) % 128;
        const double f = cells - std::floor(cells);
        return (1.0 - f) * Cell(0, c, channel) + f * Cell(0, (c + 1) % 128, channel);
    }

    ProjectedGrid* grid = nullptr;
    HeightMapModel* heightMapModel = nullptr;
    Camera* camera = nullptr;
    int swellWaves = 10;
};

TEST_F(QueriesTest, HeightAtGridNodesIsTheCellHeight)
{
    MakeSwellSea(2.0);
    Vector3 normal;
    for (int r : {0, 17, 64, 127}) {
        for (int c : {0, 9, 100, 127}) {
            // Cell (r, c) lies at x = 8c, y = 8r on the flat Z-up world, and
            // in every copy of the tile.
            for (double shift : {0.0, 1024.0, -3072.0}) {
                const Vector3 point(8.0 * c + shift + 0.001, 8.0 * r - shift + 0.001, 0.0);
                EXPECT_NEAR(model->GetHeight(point, grid, normal, false, camera), CellHeight(r, c), 1e-6)
                    << r << "," << c << " shift " << shift;
            }
        }
    }
}

// Between the cells the query gives the waves the field holds: the swell's
// own height, a long swell's and one of a few cells, where the cell
// triangle's weights miss the long one's crests by 3 cm and the short one's
// by 40 cm.
TEST_F(QueriesTest, HighResolutionGivesTheWavesBetweenTheCells)
{
    struct Swell {
        int waves; // along the 128-cell tile
        double triangleMisses;
    };
    for (const Swell swell : {Swell{10, 0.025}, Swell{40, 0.4}}) {
        SCOPED_TRACE(testing::Message() << 128.0 / swell.waves << " cells a wave");
        MakeSwellSea(3.0, 0.0f, swell.waves);
        Vector3 normal;
        double largestLinearError = 0.0;
        for (double x = 0.5; x < 1024.0; x += 5.3) {
            for (double y : {0.0, 333.3}) {
                const double answer = model->GetHeight(Vector3(x, y, 0.0), grid, normal, true, camera);
                EXPECT_NEAR(answer, AlongRow(x, 2), 1e-4) << x << ", " << y;
            }
            largestLinearError = std::max(largestLinearError, std::fabs(LinearAlongRow(x, 2) - AlongRow(x, 2)));
        }
        EXPECT_GT(largestLinearError, swell.triangleMisses) << "the cell triangle would miss it";
        // On a node, the node.
        EXPECT_NEAR(model->GetHeight(Vector3(8.0 * 70, 8.0 * 40, 0.0), grid, normal, true, camera), CellHeight(40, 70),
                    1e-6);
    }
}

// The water at x on a choppy swell is the water that the waves carried
// sideways onto x, from p with p + dx(p) = x: the query reads the height one
// displacement back, as the GPU modules' queries do, not the height of the
// cell under x.
TEST_F(QueriesTest, HeightIsThatOfTheWaterCarriedSidewaysOntoThePoint)
{
    MakeSwellSea(2.0, 1.5);
    Vector3 normal;
    double largestDisplacement = 0.0, largestError = 0.0, largestUncorrected = 0.0;
    for (double x = 0.5; x < 1024.0; x += 3.7) {
        EXPECT_NEAR(AlongRow(x, 1), 0.0, 1e-3) << "the swell runs along x";
        double p = x;
        for (int i = 0; i < 50; ++i) p = x - AlongRow(p, 0);
        const double water = AlongRow(p, 2);
        const double answer = model->GetHeight(Vector3(x, 0.0, 0.0), grid, normal, true, camera);
        largestDisplacement = std::max(largestDisplacement, std::fabs(AlongRow(x, 0)));
        largestError = std::max(largestError, std::fabs(answer - water));
        largestUncorrected = std::max(largestUncorrected, std::fabs(AlongRow(x, 2) - water));
    }
    EXPECT_GT(largestDisplacement, 1.5) << "a choppy sea";
    EXPECT_GT(largestUncorrected, 0.1) << "the cell under the point holds other water";
    EXPECT_LT(largestError, 0.02);
}

TEST_F(QueriesTest, NormalLeansAwayFromTheRisingSlope)
{
    MakeSwellSea(0.5);
    // The swell runs along x: find a rising and a falling stretch of row 0.
    Vector3 normal;
    for (int c = 1; c < 127; c += 3) {
        const double rise = CellHeight(0, c + 1) - CellHeight(0, c - 1);
        if (std::fabs(rise) < 0.7) continue; // steep stretches: the slope is taken at the displaced point
        model->GetHeight(Vector3(8.0 * c, 0.0, 0.0), grid, normal, false, camera);
        EXPECT_NEAR(normal.Length(), 1.0, 1e-9);
        EXPECT_GT(normal.z, 0.0);
        EXPECT_LT(normal.x * rise, 0.0) << c;
        EXPECT_NEAR(normal.y, 0.0, 1e-6);
    }
}

// A point a hair below a tile edge wraps to exactly the tile length in float:
// the query must stay inside the grid rather than read past it. The height is
// read where the displaced surface comes from, wrapped again, so the edge
// reads as the next tile's first cell.
TEST_F(QueriesTest, PointsJustBelowATileEdgeStayInsideTheGrid)
{
    MakeSwellSea(1.0);
    Vector3 normal;
    EXPECT_NEAR(model->GetHeight(Vector3(-1e-5, 8.0 * 5, 0.0), grid, normal, false, camera), CellHeight(5, 0), 1e-6);
    EXPECT_NEAR(model->GetHeight(Vector3(8.0 * 9, -1e-5, 0.0), grid, normal, false, camera), CellHeight(0, 9), 1e-6);
    // Tiny negatives count as 0.
    EXPECT_NEAR(model->GetHeight(Vector3(-1e-7, -1e-7, 0.0), grid, normal, false, camera), CellHeight(0, 0), 1e-6);
    // With high resolution the edge interpolates to the wrapped neighbour.
    EXPECT_NEAR(model->GetHeight(Vector3(-1e-5, 8.0 * 5, 0.0), grid, normal, true, camera), CellHeight(5, 0), 1e-3);
}

TEST_F(QueriesTest, MissingGridOrTileGivesZero)
{
    MakeSwellSea(1.0);
    Vector3 normal(7, 7, 7);
    EXPECT_EQ(model->GetHeight(Vector3(3, 4, 0), nullptr, normal, true, camera), 0.0f);
    EXPECT_EQ(normal.x, 7.0);
}

TEST_F(QueriesTest, HeightMapSamplesAndEdges)
{
    const std::vector<float> samples = {1, 2, 3, 4, 5, 6}; // 3 wide, 2 high
    EXPECT_FALSE(model->HasHeightMap(camera));
    EXPECT_EQ(model->SampleHeightMap(Vector3(10, 10, 0), 50.0f, camera), -50.0f);
    heightMapModel->SetCopy(camera, samples, 3, 2, SquareMap(300.0));
    EXPECT_TRUE(model->HasHeightMap(camera));
    EXPECT_EQ(model->SampleHeightMap(Vector3(10, 10, 0), 50.0f, camera), 1.0f);
    EXPECT_EQ(model->SampleHeightMap(Vector3(250, 200, 0), 50.0f, camera), 6.0f);
    EXPECT_EQ(model->SampleHeightMap(Vector3(150, 10, 0), 50.0f, camera), 2.0f);
    // Texture coordinate exactly 1 is outside.
    EXPECT_EQ(model->SampleHeightMap(Vector3(300, 10, 0), 50.0f, camera), -50.0f);
    EXPECT_EQ(model->SampleHeightMap(Vector3(-1, 10, 0), 50.0f, camera), -50.0f);
    // Another camera has no copy.
    Camera* other = environment->CreateCamera();
    EXPECT_FALSE(model->HasHeightMap(other));

    model->RemoveCamera(camera);
    EXPECT_FALSE(model->HasHeightMap(camera));
    EXPECT_EQ(model->SampleHeightMap(Vector3(10, 10, 0), 50.0f, camera), -50.0f);
}

TEST_F(QueriesTest, DepthComesFromTheHeightMapOrTheGrid)
{
    grid->SetWaterModel(model); // the grid's depth is the model's (1000)
    heightMapModel->SetCopy(camera, {-30.0f, -4.0f}, 2, 1, SquareMap(200.0));
    EXPECT_FLOAT_EQ(model->GetDepth(Vector3(50, 50, 0), grid, camera), 30.0f);
    EXPECT_FLOAT_EQ(model->GetDepth(Vector3(150, 50, 0), grid, camera), 4.0f);
    // Off the map: sea level plus the grid's depth.
    EXPECT_FLOAT_EQ(model->GetDepth(Vector3(200, 50, 0), grid, camera), 1000.0f);
    EXPECT_FLOAT_EQ(model->GetDepth(Vector3(200, 50, 0), nullptr, camera), 1000.0f);
    grid->SetWaterModel(nullptr);
}

TEST_F(QueriesTest, ShallowWaterDampsTheWavesBelowTheSurgeDepth)
{
    ProjectedGrid breakingGrid(true);
    ASSERT_TRUE(breakingGrid.Initialize(environment, PIERSON_MOSKOWITZ, 128, 128));
    BreakingWavesParameters parameters;
    parameters.amplitude = 0.0f; // no breakers, only the damping
    parameters.ComputeDerivedValues();
    environment->SetBreakingWavesParameters(parameters);
    MakeSwellSea(2.0);
    // Deep (500) on the left half, 4 units on the right; surge depth 8.
    heightMapModel->SetCopy(camera, {-500.0f, -4.0f}, 2, 1, SquareMap(1024.0));
    Vector3 normal;
    const Vector3 deep(8.0 * 20, 8.0 * 3, 0.0), shallow(8.0 * 100, 8.0 * 3, 0.0);
    EXPECT_FLOAT_EQ(model->GetHeight(deep, &breakingGrid, normal, false, camera), CellHeight(3, 20));
    EXPECT_FLOAT_EQ(model->GetHeight(shallow, &breakingGrid, normal, false, camera), 0.5f * CellHeight(3, 100));
}

TEST_F(QueriesTest, BreakingWaveDirectionFromParametersOrTerrain)
{
    Vector3 direction;
    model->GetBreakingWaveDirection(direction, environment, camera);
    EXPECT_EQ(direction.x, 1.0);
    model->GetBreakingWaveDirection(direction, nullptr, camera);
    EXPECT_EQ(direction.Length(), 0.0);

    BreakingWavesParameters parameters;
    parameters.directionFromHeightMap = true;
    environment->SetBreakingWavesParameters(parameters);
    model->GetBreakingWaveDirection(direction, environment, camera);
    EXPECT_EQ(direction.Length(), 0.0); // no copy for the camera

    // Terrain rising towards +x: 10 units over the 100-unit map.
    std::vector<float> samples;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) samples.push_back(-20.0f + 10.0f * column / 4.0f);
    heightMapModel->SetCopy(camera, samples, 4, 4, SquareMap(100.0));
    model->GetBreakingWaveDirection(direction, environment, camera);
    EXPECT_NEAR(direction.Length(), 1.0, 1e-9);
    EXPECT_GT(direction.x, 0.0);      // towards the shore
    EXPECT_NEAR(direction.y, 0.0, 1e-9);
    EXPECT_GT(direction.z, 0.0);      // up minus the terrain normal: mostly shoreward
    EXPECT_GT(direction.x, 5.0 * direction.z);
}

TEST_F(QueriesTest, BreakingWaveHeightNeedsAmplitudeWavelengthAndKexp)
{
    heightMapModel->SetCopy(camera, {-3.0f}, 1, 1, SquareMap(1000.0));
    BreakingWavesParameters parameters;
    parameters.wavelength = 50.0f;
    parameters.wavelengthVariance = 10.0f; // keeps the local wavelength positive at depth 3
    parameters.ComputeDerivedValues();
    environment->SetBreakingWavesParameters(parameters);
    const Vector3 point(10, 20, 0);
    float largest = 0.0f;
    for (float t = 0.0f; t < 10.0f; t += 0.37f) {
        const float h = model->GetBreakingWaveHeight(point, grid, 3.0f, t, camera);
        ASSERT_GE(h, 0.0f);
        ASSERT_LE(h, parameters.amplitude);
        largest = std::max(largest, h);
    }
    EXPECT_GT(largest, 0.0f);

    for (int variant = 0; variant < 3; ++variant) {
        BreakingWavesParameters off = parameters;
        if (variant == 0) off.amplitude = 0.0f;
        if (variant == 1) off.wavelength = 1.0f;
        if (variant == 2) off.kexp = 0.0f;
        environment->SetBreakingWavesParameters(off);
        EXPECT_EQ(model->GetBreakingWaveHeight(point, grid, 3.0f, 1.0f, camera), 0.0f) << variant;
    }
    // No surge depth: no division by zero.
    BreakingWavesParameters noSurge = parameters;
    noSurge.surgeDepth = 0.0f;
    environment->SetBreakingWavesParameters(noSurge);
    EXPECT_TRUE(std::isfinite(model->GetBreakingWaveHeight(point, grid, 3.0f, 1.0f, camera)));
    model->RemoveCamera(camera);
    EXPECT_EQ(model->GetBreakingWaveHeight(point, grid, 3.0f, 1.0f, camera), 0.0f);
}

TEST_F(QueriesTest, RoundWorldHeightsAreFinite)
{
    ProjectedGrid roundGrid(false);
    Environment round;
    ASSERT_EQ(round.Initialize(WGS84_ZUP, NO_RENDERER, loader, nullptr, false), SUCCEEDED);
    ASSERT_TRUE(roundGrid.Initialize(&round, PIERSON_MOSKOWITZ, 128, 128));
    FFTWaterModel roundModel(&round, PIERSON_MOSKOWITZ, 0);
    ASSERT_TRUE(roundModel.Initialize(WaterModelInitRecord{false, false, &roundGrid}, false));
    round.AddSwell(102.4f, 2.0f, 0.3f, 0.0f, false);
    // A camera 50 m above the sea at 45 degrees north.
    const double r = 6378137.0 + 50.0, s = r / std::sqrt(2.0);
    const double view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -s, 0, -s, 1};
    round.SetCameraMatrix(view);
    ASSERT_TRUE(roundModel.Update(1.0, SeaFrameAt(round, nullptr)));
    Vector3 normal;
    for (double d : {0.0, 10.0, 333.0}) {
        const float h = roundModel.GetHeight(Vector3(s / 1.0000001 + d, d, s / 1.0000001), &roundGrid, normal, true,
                                             round.GetDefaultCamera());
        EXPECT_TRUE(std::isfinite(h));
        EXPECT_LT(std::fabs(h), 2.0f);
        EXPECT_NEAR(normal.Length(), 1.0, 1e-9);
    }
}

TEST_F(QueriesTest, SprayPointsOnlyWhereFoamExceedsTheThreshold)
{
    MakeSwellSea(1.0);
    SprayPointVector points(5, SprayPoint{1, 2, 3});
    model->GetSprayPoints(points, false);
    EXPECT_TRUE(points.empty()); // exact normals: no foam, so no spray

    Configuration::Set("fft-exact-normals", "no");
    delete model;
    heightMapModel = new HeightMapModel(environment, PIERSON_MOSKOWITZ, 0);
    model = heightMapModel;
    ASSERT_TRUE(model->Initialize(WaterModelInitRecord{false, false, grid}, false));
    MakeSwellSea(1.0, 3.0f);
    Configuration::Set("fft-spray-threshold", "0.05");
    model->GetSprayPoints(points, false);
    ASSERT_FALSE(points.empty());
    int expected = 0;
    const float* cells = model->GetDisplacementArray();
    for (int u = 0; u < 128 * 128; ++u) expected += model->GetSlopeFoamArray()[4 * u + 3] > 0.05f;
    EXPECT_EQ(int(points.size()), expected);
    // Each point: tile position plus the displacement of its cell.
    for (const SprayPoint& point : points) {
        const int c = int(std::lround((point.x - 0.0) / 8.0)) & 127;
        bool found = false;
        for (int r = 0; r < 128 && !found; ++r) {
            const int u = c + r * 128;
            found = std::fabs(point.x - (8.0 * c + cells[3 * u])) < 1e-4
                    && std::fabs(point.y - (8.0 * r + cells[3 * u + 1])) < 1e-4 && point.height == cells[3 * u + 2];
        }
        ASSERT_TRUE(found) << point.x << "," << point.y;
    }

    model->SetSprayEnabled(0);
    model->GetSprayPoints(points, false);
    EXPECT_TRUE(points.empty());
}

} // namespace
