// Growing a volumetric stratocumulus deck over the recording back-end: the
// automaton's step, the cloud ellipsoids and their coverage, trimming, and
// seeding from end to end.
#include "support/StratocumulusFixture.h"

#include "stratocumulus/StratocumulusCloud.h"

#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/MathFunctions.h>
#include <Welkara/RandomNumberGenerator.h>

#include <algorithm>
#include <random>

namespace StratocumulusTest {
namespace {

using Cell = Welkara::StratocumulusCloudLayer::Cell;
using Welkara::StratocumulusCloud;
using Welkara::StratocumulusCloudLayer;
using Welkara::Vector3;

class StratocumulusGrowth : public StratocumulusFixture {};

TEST_F(StratocumulusGrowth, TheFactoryMakesBothDecksAndTheSizeStaysWithinTheMaximum)
{
    StratocumulusCloudLayer* deck = MakeVolumetric(9000.0, 4000.0);
    ASSERT_NE(deck, nullptr);
    EXPECT_DOUBLE_EQ(deck->GetBaseLength(), 5000.0) << "stratocumulus-max-size";
    EXPECT_DOUBLE_EQ(deck->GetBaseWidth(), 4000.0);
    deck->SetBaseWidth(5000.5);
    EXPECT_DOUBLE_EQ(deck->GetBaseWidth(), 5000.0);
    EXPECT_NE(MakeParticles(1000.0, 1000.0), nullptr);
}

TEST_F(StratocumulusGrowth, AStepUpdatesCellsInPlaceAndLeavesTheBottomLayer)
{
    StratocumulusCloudLayer* deck = MakeVolumetric();
    ASSERT_TRUE(deck->AllocateGrid(5, 5, 4));
    auto cell = [&](int x, int z, int y) -> Cell& { return *deck->GetCell(x, z, y); };
    // An active cell with humid neighbours: the one visited before it (z
    // first) sees it still active, those visited after see it spent.
    cell(2, 2, 1).flags = Cell::kActivation;
    cell(2, 2, 1).extinction = 0.0f;
    cell(2, 1, 1).flags = Cell::kHumidity;
    cell(3, 2, 1).flags = Cell::kHumidity;
    cell(2, 2, 2).flags = Cell::kHumidity;
    // A cloud more likely to vanish than the draw.
    cell(0, 0, 3).flags = Cell::kCloud;
    cell(0, 0, 3).extinction = 0.7f;
    // The bottom layer would turn active by chance, but never changes.
    cell(4, 4, 0).flags = Cell::kHumidity;
    cell(4, 4, 0).activation = 1.0f;

    WelkaraTest::ScriptedGenerator random(0.5);
    deck->EvolveStep(&random);

    EXPECT_EQ(random.draws, 3 * 5 * 5 * 3) << "three draws for every cell above the bottom";
    EXPECT_EQ(cell(2, 2, 1).flags, Cell::kCloud) << "an active cell turns to cloud and is spent";
    EXPECT_EQ(cell(2, 1, 1).flags, Cell::kActivation | Cell::kHumidity);
    EXPECT_EQ(cell(3, 2, 1).flags, Cell::kHumidity);
    EXPECT_EQ(cell(2, 2, 2).flags, Cell::kHumidity);
    EXPECT_EQ(cell(0, 0, 3).flags, 0);
    EXPECT_EQ(cell(4, 4, 0).flags, Cell::kHumidity);
}

TEST_F(StratocumulusGrowth, TheLibrarysOwnGeneratorGrowsWhatItsSequenceGrowsThroughAnyGenerator)
{
    // The library's generator is drawn from directly; any other generator
    // through its interface. Fed the same sequence, both grow the same cells
    // and use up the same number of draws.
    constexpr int kSize = 12, kSteps = 2;
    StratocumulusCloudLayer* direct = MakeVolumetric();
    StratocumulusCloudLayer* general = MakeVolumetric();
    ASSERT_TRUE(direct->AllocateGrid(kSize, kSize, kSize));
    ASSERT_TRUE(general->AllocateGrid(kSize, kSize, kSize));
    std::minstd_rand pattern(3);
    std::uniform_real_distribution<float> chance(0.0f, 1.0f);
    for (int x = 0; x < kSize; ++x)
        for (int z = 0; z < kSize; ++z)
            for (int y = 0; y < kSize; ++y) {
                Cell cell;
                cell.flags = static_cast<std::uint8_t>(pattern() % 8);
                cell.activation = chance(pattern) * 0.3f;
                cell.humidity = chance(pattern);
                cell.extinction = chance(pattern);
                *direct->GetCell(x, z, y) = cell;
                *general->GetCell(x, z, y) = cell;
            }

    Welkara::DefaultRandomNumberGenerator own, sequence;
    own.Seed(7);
    sequence.Seed(7);
    WelkaraTest::ScriptedGenerator scripted;
    for (int i = 0; i < kSteps * 3 * kSize * kSize * (kSize - 1); ++i)
        scripted.script.push_back(sequence.UniformRandomDouble());
    for (int step = 0; step < kSteps; ++step) {
        direct->EvolveStep(&own);
        general->EvolveStep(&scripted);
    }

    EXPECT_TRUE(scripted.script.empty());
    EXPECT_EQ(own.UniformRandomDouble(), sequence.UniformRandomDouble()) << "the same number of draws";
    int differing = 0, clouds = 0;
    for (int x = 0; x < kSize; ++x)
        for (int z = 0; z < kSize; ++z)
            for (int y = 0; y < kSize; ++y) {
                differing += direct->GetCell(x, z, y)->flags != general->GetCell(x, z, y)->flags;
                clouds += (direct->GetCell(x, z, y)->flags & Cell::kCloud) != 0;
            }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(clouds, 0);
}

TEST_F(StratocumulusGrowth, TrimmingCutsTheGridToTwoLayersAboveTheHighestCloud)
{
    StratocumulusCloudLayer* deck = MakeVolumetric();
    ASSERT_TRUE(deck->AllocateGrid(3, 3, 10));
    deck->GetCell(1, 1, 2)->flags = Cell::kCloud;
    deck->GetCell(2, 0, 1)->flags = Cell::kCloud;
    deck->TrimGrid();
    int x = 0, z = 0, y = 0;
    deck->GetGridSize(&x, &z, &y);
    EXPECT_EQ(y, 4);
    EXPECT_DOUBLE_EQ(deck->GetThickness(), 400.0);
    ASSERT_NE(deck->GetCell(1, 1, 2), nullptr);
    EXPECT_EQ(deck->GetCell(1, 1, 2)->flags, Cell::kCloud) << "the cells keep their places";
    EXPECT_EQ(deck->GetCell(2, 0, 1)->flags, Cell::kCloud);
    EXPECT_EQ(deck->GetCell(1, 1, 4), nullptr);

    // A cloud near the top leaves the grid as it is.
    ASSERT_TRUE(deck->AllocateGrid(3, 3, 10));
    deck->GetCell(0, 0, 8)->flags = Cell::kCloud;
    deck->TrimGrid();
    deck->GetGridSize(&x, &z, &y);
    EXPECT_EQ(y, 10);
}

TEST_F(StratocumulusGrowth, ACloudStampsAnEllipsoidOfChancesAndMarksItsFootprint)
{
    StratocumulusCloudLayer* deck = MakeVolumetric(2000.0, 2000.0, 500.0);
    ASSERT_TRUE(deck->AllocateGrid(20, 20, 6));
    deck->ResetCoverage();
    const Vector3 deckPoint(0.0, 1500.0, 0.0);
    // Less than a voxel along any axis: nothing.
    deck->StampCloud(800.0, 100.0, 300.0, deckPoint, &atmosphere_, Stream());
    EXPECT_TRUE(deck->GetStreamData(Stream())->clouds.empty());

    deck->StampCloud(800.0, 600.0, 300.0, deckPoint, &atmosphere_, Stream());
    const auto& clouds = deck->GetStreamData(Stream())->clouds;
    ASSERT_EQ(clouds.size(), 1u);
    const Vector3 offset = clouds[0]->layerOffset;
    const int cx = static_cast<int>(std::lround((offset.x + 1000.0) / 100.0));
    const int cz = static_cast<int>(std::lround((offset.z + 1000.0) / 100.0));
    // Half sizes 4 and 3 cells, 3 layers: the centre keeps the ellipsoid inside.
    EXPECT_GE(cx, 5);
    EXPECT_LE(cx, 15);
    EXPECT_GE(cz, 4);
    EXPECT_LE(cz, 16);
    EXPECT_DOUBLE_EQ(offset.y, 100.0);
    double sx = 0.0, sz = 0.0, sy = 0.0;
    clouds[0]->GetSize(&sx, &sz, &sy);
    EXPECT_EQ(Vector3(sx, sz, sy), Vector3(800.0, 600.0, 300.0));

    const Cell& centre = *deck->GetCell(cx, cz, 1);
    EXPECT_FLOAT_EQ(centre.humidity, 0.6f);
    EXPECT_FLOAT_EQ(centre.activation, 0.2f);
    EXPECT_FLOAT_EQ(centre.extinction, 0.0f);
    const Cell& higher = *deck->GetCell(cx, cz, 3);
    EXPECT_NEAR(higher.humidity, 0.6 * (1.0 - 4.0 / 9.0), 1e-6);
    EXPECT_NEAR(higher.extinction, 0.1 * (4.0 / 9.0), 1e-6);
    EXPECT_FLOAT_EQ(deck->GetCell(cx + 4, cz, 1)->extinction, 1.0f) << "the range ends before cx + hx";
    EXPECT_FLOAT_EQ(deck->GetCell(cx, cz, 4)->extinction, 1.0f);
    EXPECT_FLOAT_EQ(deck->GetCell(cx, cz, 0)->humidity, 0.0f);

    EXPECT_EQ(deck->GetCoverageCells(), 400);
    EXPECT_EQ(deck->GetCoveredCells(), 8 * 6);
    EXPECT_DOUBLE_EQ(deck->GetCoverage(), 48.0 / 400.0);
}

TEST_F(StratocumulusGrowth, AFootprintOverTheEdgeMarksNothingOnTheNextRow)
{
    StratocumulusCloudLayer* deck = MakeVolumetric(2000.0, 2000.0, 500.0);
    deck->ResetCoverage();
    // One column from the west edge, 8 columns wide and 6 rows deep.
    auto* cloud = new StratocumulusCloud(deck, 0.5);
    cloud->SetSize(800.0, 600.0, 300.0);
    cloud->SetWorldPosition(Vector3(-900.0, 1600.0, 0.0));
    ASSERT_TRUE(deck->AddCloud(cloud, Stream()));
    deck->MarkCoverage(cloud, Stream());
    EXPECT_EQ(deck->GetCoveredCells(), 5 * 6) << "columns 0 to 4 of six rows";
}

TEST_F(StratocumulusGrowth, SeedingGrowsCloudsUpToTheCoverageAndTrimsTheVolumeToThem)
{
    StratocumulusCloudLayer* deck = MakeVolumetric(3000.0, 2000.0, 1000.0, 0.4);
    deck->SetRandomSeed(11);
    const std::size_t uploads = Control()->textureUploads.size();
    ASSERT_TRUE(deck->SeedClouds(&atmosphere_, nullptr));

    const auto& clouds = deck->GetStreamData(Stream())->clouds;
    ASSERT_FALSE(clouds.empty());
    // Footprints of 3 to 6 cells a side cover 40 % of the 30 x 20 cells.
    double footprint = 0.0;
    for (const auto* cloud : clouds) {
        double sx = 0.0, sz = 0.0, sy = 0.0;
        cloud->GetSize(&sx, &sz, &sy);
        footprint += (static_cast<int>(sx / 100.0) / 2 * 2) * (static_cast<int>(sz / 100.0) / 2 * 2);
    }
    EXPECT_GE(footprint, 0.4 * 600.0 * 0.95);

    int x = 0, z = 0, y = 0;
    deck->GetGridSize(&x, &z, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(z, 20);
    // Clouds at most 2 layers high over the clear bottom layer: the grid of
    // 11 layers is cut to two above the highest cloud.
    Welkara::StratocumulusCloudLayerTcsUserData* record = deck->FindStreamRecord(Stream());
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->volume.size(), static_cast<std::size_t>(x * z * y * 2));
    int top = -1;
    for (std::size_t i = 0; i < record->volume.size() / 2; ++i) {
        ASSERT_TRUE(record->volume[2 * i] == 0 || record->volume[2 * i] == 255);
        if (record->volume[2 * i] == 255) top = std::max(top, static_cast<int>(i / (x * z)));
    }
    EXPECT_GE(top, 1) << "clouds grew";
    EXPECT_EQ(y, top + 2);
    EXPECT_DOUBLE_EQ(deck->GetThickness(), y * 100.0 * 1.5) << "times stratocumulus-thickness-multiplier";
    EXPECT_TRUE(std::all_of(record->lightModulation.begin(), record->lightModulation.end(),
                            [](float m) { return m >= 0.9f && m <= 1.0f; }));

    ASSERT_EQ(Control()->textureUploads.size(), uploads + 1);
    EXPECT_EQ(Control()->textureUploads.back(), std::vector<unsigned char>(record->volume.begin(), record->volume.end()));
    EXPECT_EQ(CountCalls("Load3DTextureLA(ptr,30,20," + std::to_string(y) + ",ptr,false,false,false"), 1);
    EXPECT_EQ(CountCalls("LoadShaderFromFile(Shaders/Stratocumulus.cg,"), 1);
    EXPECT_EQ(CountCalls("LoadShaderFromFile(Shaders/StratocumulusHDR.cg,"), 1);
}

TEST_F(StratocumulusGrowth, SeedingNeedsTheRendererAndAVoxelSize)
{
    StratocumulusCloudLayer* deck = MakeVolumetric();
    Welkara::Atmosphere uninitialised;
    EXPECT_FALSE(deck->SeedClouds(&uninitialised, nullptr));
    atmosphere_.SetConfigOption("stratocumulus-voxel-dimension", "0");
    auto* noVoxel = dynamic_cast<StratocumulusCloudLayer*>(
        Welkara::CloudLayerFactory::Create(Welkara::CloudType::Stratocumulus, &atmosphere_));
    ASSERT_NE(noVoxel, nullptr);
    atmosphere_.GetConditions()->AddCloudLayer(noVoxel);
    EXPECT_FALSE(noVoxel->SeedClouds(&atmosphere_, nullptr));
}

} // namespace
} // namespace StratocumulusTest
