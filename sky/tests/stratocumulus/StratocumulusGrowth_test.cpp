// Growing a volumetric stratocumulus deck over the recording back-end: the
// automaton's step, the cloud ellipsoids and their coverage, trimming, and
// seeding from end to end.
#include "support/StratocumulusFixture.h"

#include "clouds/stratocumulus/StratocumulusAutomaton.h"
#include "clouds/stratocumulus/StratocumulusCloud.h"

#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/RandomNumberGenerator.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace StratocumulusTest {
namespace {

using State = Welkara::StratocumulusAutomaton::State;
using Bytes = std::vector<std::uint8_t>;
using Welkara::StratocumulusAutomaton;
using Welkara::StratocumulusCloudLayer;
using Welkara::Vector3;

class StratocumulusGrowth : public StratocumulusFixture {};

// Two limits apply to a side. A size beyond the one common to every deck is refused: the setter
// returns false and the old value stays. A size within that limit but above this deck's own
// maximum is accepted and cut, so 5000.5 returns true and reads back as 5000.
TEST_F(StratocumulusGrowth, TheFactoryMakesBothDecksAndTheSizeStaysWithinTheMaximum)
{
    StratocumulusCloudLayer* deck = MakeVolumetric(9000.0, 4000.0);
    ASSERT_NE(deck, nullptr);
    EXPECT_DOUBLE_EQ(deck->GetBaseLength(), 5000.0) << "stratocumulus-max-size";
    EXPECT_DOUBLE_EQ(deck->GetBaseWidth(), 4000.0);
    EXPECT_TRUE(deck->SetBaseWidth(5000.5));
    EXPECT_DOUBLE_EQ(deck->GetBaseWidth(), 5000.0);
    // What every deck refuses is refused here too, not taken as the maximum.
    for (double size : {1e9, 250000.0, HUGE_VAL, std::nan(""), -1.0}) {
        // Starting again from 4000 tells a refusal from a cut: a refused size leaves 4000, while
        // one taken as the maximum would read back as 5000.
        deck->SetBaseWidth(4000.0);
        EXPECT_FALSE(deck->SetBaseLength(size)) << size;
        EXPECT_FALSE(deck->SetBaseWidth(size)) << size;
        EXPECT_DOUBLE_EQ(deck->GetBaseWidth(), 4000.0) << size;
    }
    // The largest size the common limit allows is still accepted, so a true result does not
    // promise that the size is stored as given.
    EXPECT_TRUE(deck->SetBaseLength(Welkara::CloudLayer::kMaxBaseSize));
    EXPECT_DOUBLE_EQ(deck->GetBaseLength(), 5000.0);
    EXPECT_NE(MakeParticles(1000.0, 1000.0), nullptr);
}

// Cells are visited with x outermost, then z, then y, and each is rewritten before the next is
// looked at. A neighbour's state therefore depends on whether it came earlier or later in that
// order, and the expectations below hold for this order alone.
TEST_F(StratocumulusGrowth, AStepUpdatesCellsInPlaceAndLeavesTheBottomLayer)
{
    // No chance of vapour or activation: only spreading, and a cloud that
    // stays where the weight is whole and goes where there is none.
    StratocumulusAutomaton grid;
    // Four layers with three held above the bottom, so layer 3, where the lone cloud is set, can
    // still carry a cell.
    ASSERT_TRUE(grid.Allocate(5, 5, 4, 3, 1000));
    // An active cell with humid neighbours: the one visited before it (z
    // first) sees it still active, those visited after see it spent.
    grid.Set(2, 2, 1, State::kActivation, 1.0);
    // (2, 1, 1) comes before the active cell and catches its activation. (3, 2, 1) and (2, 2, 2)
    // come after it and stay merely humid; the newly active (2, 1, 1) is diagonal to both, and
    // diagonals do not count as neighbours.
    grid.Set(2, 1, 1, State::kHumidity, 0.0);
    grid.Set(3, 2, 1, State::kHumidity, 0.0);
    grid.Set(2, 2, 2, State::kHumidity, 0.0);
    grid.Set(0, 0, 3, State::kCloud, 0.0);
    // The bottom layer would lose its cloud, but never changes.
    grid.Set(4, 4, 0, State::kCloud, 0.0);

    Welkara::DefaultRandomNumberGenerator random, drawnThrough;
    random.Seed(3);
    drawnThrough.Seed(3);
    // With extinction at 1, a cloud survives a draw above 1 - weight: above 0 for the active cell
    // of weight 1, and above 1, which no draw reaches, for the cloud of weight 0 at (0, 0, 3).
    grid.Step({0.0, 0.0, 1.0}, random);

    // Three draws for each of 5 x 5 columns and 3 layers make 225. The second generator skips as
    // many, so the two agree on the next value only if the step used exactly that number, whatever
    // it did with clear cells.
    drawnThrough.Discard(3 * 5 * 5 * 3);
    EXPECT_EQ(random.NextValue(), drawnThrough.NextValue()) << "three draws for every cell above the bottom";
    EXPECT_EQ(grid.GetStates(2, 2, 1), State::kCloud) << "an active cell turns to cloud and is spent";
    EXPECT_EQ(grid.GetStates(2, 1, 1), State::kActivation | State::kHumidity);
    EXPECT_EQ(grid.GetStates(3, 2, 1), State::kHumidity);
    EXPECT_EQ(grid.GetStates(2, 2, 2), State::kHumidity);
    EXPECT_EQ(grid.GetStates(0, 0, 3), 0);
    EXPECT_EQ(grid.GetStates(4, 4, 0), State::kCloud);
}

// A cell without state and of weight 0 cannot change: both its chances of gaining a state are 0,
// and it has neither cloud nor activation to turn into cloud. The step may pass over it, but must
// still move the generator on by three draws, or every later cell would be decided by the wrong
// numbers.
TEST_F(StratocumulusGrowth, SkippingCellsThatCannotChangeGrowsWhatDrawingThroughThemWould)
{
    // Scattered cells of random states and weights in a grid that is mostly
    // clear, its upper layers not held; stepped against the rules written
    // out plainly, drawing three numbers for every cell.
    constexpr int kX = 14, kZ = 11, kY = 9, kHeld = 5, kSteps = 3;
    const StratocumulusAutomaton::Probabilities chances{0.6, 0.2, 0.1};
    StratocumulusAutomaton grid;
    ASSERT_TRUE(grid.Allocate(kX, kZ, kY, kHeld, 100000));
    std::minstd_rand pattern(3);
    for (int x = 0; x < kX; ++x)
        for (int z = 0; z < kZ; ++z) {
            // About a third of the columns stay wholly clear, and the others are filled from the
            // bottom up to a random layer no higher than kHeld. This leaves long runs of cells to
            // skip next to cells that do change.
            if (pattern() % 3 == 0) continue;
            const int top = static_cast<int>(pattern() % (kHeld + 1));
            for (int y = 0; y <= top; ++y)
                grid.Set(x, z, y, static_cast<std::uint8_t>(pattern() % 8), (pattern() % 1000) / 999.0);
        }
    std::vector<std::uint8_t> states(kX * kZ * kY);
    std::vector<double> weights(kX * kZ * kY);
    // The model's own layout, with y running fastest, then z, then x, which is also the order in
    // which the loops visit the cells.
    auto at = [](int x, int z, int y) { return (static_cast<std::size_t>(x) * kZ + z) * kY + y; };
    for (int x = 0; x < kX; ++x)
        for (int z = 0; z < kZ; ++z)
            for (int y = 0; y < kY; ++y) {
                // The model starts from what the grid gives back, not from the values passed to
                // Set, so any rounding of a stored weight is the same on both sides.
                states[at(x, z, y)] = grid.GetStates(x, z, y);
                weights[at(x, z, y)] = grid.GetWeight(x, z, y);
            }
    // Cells outside the grid count as inactive, so nothing wraps round. The states are read as
    // they stand, so a cell already visited in this step answers with its new state.
    auto active = [&](int x, int z, int y) {
        return x >= 0 && z >= 0 && y >= 0 && x < kX && z < kZ && y < kY &&
               (states[at(x, z, y)] & State::kActivation) != 0;
    };

    Welkara::DefaultRandomNumberGenerator skipping, drawing;
    skipping.Seed(17);
    drawing.Seed(17);
    int clouds = 0;
    for (int step = 0; step < kSteps; ++step) {
        grid.Step(chances, skipping);
        for (int x = 0; x < kX; ++x)
            for (int z = 0; z < kZ; ++z)
                for (int y = 1; y < kY; ++y) {
                    // A reference, so the result is written in place and the cells visited later
                    // in the same step see it.
                    std::uint8_t& s = states[at(x, z, y)];
                    const double w = weights[at(x, z, y)];
                    // Eleven neighbours: one and two cells away on each axis, except two layers
                    // above. Activation thus climbs faster than it sinks: an active cell in layer
                    // 5 reaches layers 6 and 7 but, below, only layer 4.
                    const bool f = active(x + 1, z, y) || active(x, z + 1, y) || active(x, z, y + 1) ||
                                   active(x - 1, z, y) || active(x, z - 1, y) || active(x, z, y - 1) ||
                                   active(x - 2, z, y) || active(x + 2, z, y) || active(x, z - 2, y) ||
                                   active(x, z + 2, y) || active(x, z, y - 2);
                    const bool a = s & State::kActivation, h = s & State::kHumidity, c = s & State::kCloud;
                    // All three numbers are drawn in this order even where the state makes one
                    // needless. That is 3 x 14 x 11 x 8 = 3696 draws a step, the count the grid
                    // must match while skipping.
                    const double r1 = drawing.UniformRandomDouble();
                    const double r2 = drawing.UniformRandomDouble();
                    const double r3 = drawing.UniformRandomDouble();
                    // An active cell loses its activation unless r1 lights it again. The
                    // thresholds are rounded to float and then compared with a double: a chance of
                    // 0.6 at weight 1 becomes about 0.60000002, so a draw of 0.60000001 passes.
                    // Comparing in double would decide such draws differently.
                    const bool nextA = (!a && h && f) || r1 < static_cast<float>(w * chances.transition);
                    const bool nextH = (h && !a) || r2 < static_cast<float>(w * chances.vapor);
                    // Existing cloud and cells turning to cloud face the same draw. At weight 1
                    // the threshold is 0; at weight 0 it is the full chance of extinction, here
                    // 0.1.
                    const bool nextC = (c || a) && r3 > static_cast<float>((1.0 - w) * chances.extinction);
                    s = static_cast<std::uint8_t>((nextC ? State::kCloud : 0) | (nextA ? State::kActivation : 0) |
                                                  (nextH ? State::kHumidity : 0));
                }
        int differing = 0;
        for (int x = 0; x < kX; ++x)
            for (int z = 0; z < kZ; ++z)
                for (int y = 0; y < kY; ++y) {
                    // The bottom layer is compared too, although the model never updates it, so a
                    // step that touched it would show here.
                    differing += grid.GetStates(x, z, y) != states[at(x, z, y)];
                    clouds += (states[at(x, z, y)] & State::kCloud) != 0;
                }
        EXPECT_EQ(differing, 0) << "step " << step;
        // This check takes one more value from each generator, so both stay level for the next
        // step.
        EXPECT_EQ(skipping.NextValue(), drawing.NextValue()) << "the same place in the sequence, step " << step;
    }
    // Two empty grids would also agree; this makes sure the comparison had clouds in it.
    EXPECT_GT(clouds, 0);
}

TEST_F(StratocumulusGrowth, TrimmingCutsTheGridToTwoLayersAboveTheHighestCloud)
{
    StratocumulusCloudLayer* deck = MakeVolumetric();
    ASSERT_TRUE(deck->AllocateGrid(3, 3, 10, 9));
    // Layer 2 holds the highest cloud, so the grid keeps 2 + 2 = 4 layers, 0 to 3, the last of
    // them clear. At 100 m a layer the thickness becomes 400 m.
    deck->GetAutomaton().Set(1, 1, 2, State::kCloud, 0.5);
    deck->GetAutomaton().Set(2, 0, 1, State::kCloud, 0.5);
    deck->TrimGrid();
    int x = 0, z = 0, y = 0;
    deck->GetGridSize(&x, &z, &y);
    EXPECT_EQ(y, 4);
    EXPECT_DOUBLE_EQ(deck->GetThickness(), 400.0);
    EXPECT_EQ(deck->GetAutomaton().GetStates(1, 1, 2), State::kCloud) << "the cells keep their places";
    EXPECT_EQ(deck->GetAutomaton().GetStates(2, 0, 1), State::kCloud);

    // A cloud near the top leaves the grid as it is.
    ASSERT_TRUE(deck->AllocateGrid(3, 3, 10, 9));
    // Layer 8 asks for 8 + 2 = 10 layers, just what the grid has.
    deck->GetAutomaton().Set(0, 0, 8, State::kCloud, 0.5);
    deck->TrimGrid();
    deck->GetGridSize(&x, &z, &y);
    EXPECT_EQ(y, 10);
}

// A weight is 1 less the sum of the squared offsets, each divided by its squared half size, with
// height counted from layer 1. At (12, 9, 2) the offsets are 2, 1 and 1, giving 1 - (4/16 + 1/9 +
// 1/9), about 0.53.
TEST_F(StratocumulusGrowth, ACloudStampsAnEllipsoidOfWeightsAndMarksItsFootprint)
{
    // Half sizes 4 and 3 cells and 3 layers around column (10, 8).
    StratocumulusAutomaton grid;
    ASSERT_TRUE(grid.Allocate(20, 20, 6, 3, 10000));
    grid.Stamp(10, 8, 4, 3, 3);
    EXPECT_DOUBLE_EQ(grid.GetWeight(10, 8, 1), 1.0);
    EXPECT_NEAR(grid.GetWeight(10, 8, 3), 1.0 - 4.0 / 9.0, 1.0 / StratocumulusAutomaton::kWeightSteps);
    EXPECT_NEAR(grid.GetWeight(12, 9, 2), 1.0 - (4.0 / 16.0 + 1.0 / 9.0 + 1.0 / 9.0),
                1.0 / StratocumulusAutomaton::kWeightSteps);
    EXPECT_EQ(grid.GetWeight(14, 8, 1), 0.0) << "the range ends before cx + hx";
    EXPECT_EQ(grid.GetWeight(10, 8, 4), 0.0) << "above the layers held";
    EXPECT_EQ(grid.GetWeight(10, 8, 0), 0.0) << "the bottom layer is not stamped";
    // A later cloud overwrites.
    grid.Stamp(10, 8, 1, 1, 1);
    EXPECT_DOUBLE_EQ(grid.GetWeight(10, 8, 1), 1.0);
    // The first cloud left 1 - 1/16 here. The smaller one covers this column at its very edge,
    // where its own weight is 0, and that 0 replaces the old value: the larger of the two is not
    // kept.
    EXPECT_EQ(grid.GetWeight(9, 8, 1), 0.0);

    StratocumulusCloudLayer* deck = MakeVolumetric(2000.0, 2000.0, 500.0);
    deck->ResetCoverage();
    deck->MarkCoverage(10, 8, 4, 3);
    EXPECT_EQ(deck->GetCoverageCells(), 400);
    // The footprint is half open like the stamp: columns 6 to 13 and rows 5 to 10, 8 x 6 = 48 of
    // the 20 x 20 columns.
    EXPECT_EQ(deck->GetCoveredCells(), 8 * 6);
    EXPECT_DOUBLE_EQ(deck->GetCoverage(), 48.0 / 400.0);
    deck->MarkCoverage(10, 8, 4, 3);
    EXPECT_EQ(deck->GetCoveredCells(), 8 * 6) << "a column counts once";
    // One column from the west edge: columns 0 to 4 of six rows, nothing on
    // the row before.
    deck->ResetCoverage();
    // Columns -3 to 4 are asked for, and the negative ones are dropped. In a row-by-row array they
    // would otherwise fall at the end of the row before.
    deck->MarkCoverage(1, 10, 4, 3);
    EXPECT_EQ(deck->GetCoveredCells(), 5 * 6);
}

TEST_F(StratocumulusGrowth, SeedingGrowsCloudsUpToTheCoverageAndTrimsTheVolumeToThem)
{
    StratocumulusCloudLayer* deck = MakeVolumetric(3000.0, 2000.0, 1000.0, 0.4);
    deck->SetRandomSeed(11);
    const std::size_t uploads = Control()->textureUploads.size();
    ASSERT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));

    const auto& clouds = deck->GetStreamData(Stream())->clouds;
    ASSERT_FALSE(clouds.empty());
    // Footprints of 3 to 6 cells a side cover 40 % of the 30 x 20 cells,
    // each centred a cell beyond its half size from the edges.
    double footprint = 0.0;
    for (const auto* cloud : clouds) {
        double sx = 0.0, sz = 0.0, sy = 0.0;
        cloud->GetSize(&sx, &sz, &sy);
        // Halving in whole cells matches the footprint that is marked: a side of 500 m is 5 cells,
        // half size 2, and covers 4.
        const int hx = static_cast<int>(sx / 100.0) / 2, hz = static_cast<int>(sz / 100.0) / 2;
        // Overlapping clouds are counted twice here, so the sum can exceed the columns really
        // covered; it is only tested from below, against 95 % of the 240 cells wanted.
        footprint += (2 * hx) * (2 * hz);
        // Offsets are measured from the middle of the deck, so adding half its side gives a place
        // in cells from the edge: offset 0 along x is cell 15 of 30.
        const double cx = (cloud->layerOffset.x + 1500.0) / 100.0, cz = (cloud->layerOffset.z + 1000.0) / 100.0;
        EXPECT_GE(cx, hx + 1 - 1e-9);
        EXPECT_LE(cx, 30 - hx - 1 + 1e-9);
        EXPECT_GE(cz, hz + 1 - 1e-9);
        EXPECT_LE(cz, 20 - hz - 1 + 1e-9);
        EXPECT_DOUBLE_EQ(cloud->layerOffset.y, 100.0);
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
    // Each voxel takes two bytes, the first of them 255 in cloud and 0 in clear air.
    ASSERT_EQ(record->volume.size(), static_cast<std::size_t>(x * z * y * 2));
    int top = -1;
    for (std::size_t i = 0; i < record->volume.size() / 2; ++i) {
        ASSERT_TRUE(record->volume[2 * i] == 0 || record->volume[2 * i] == 255);
        // The volume is stored layer by layer, unlike the model of the automaton above: with 30 x
        // 20 = 600 voxels a layer, voxel 1300 lies in layer 2.
        if (record->volume[2 * i] == 255) top = std::max(top, static_cast<int>(i / (x * z)));
    }
    EXPECT_GE(top, 1) << "clouds grew";
    EXPECT_EQ(y, top + 2);
    EXPECT_DOUBLE_EQ(deck->GetThickness(), y * 100.0 * 1.5) << "times stratocumulus-thickness-multiplier";
    ASSERT_EQ(record->lightModulation.size(), record->volume.size() / 2);
    EXPECT_NE(*std::min_element(record->lightModulation.begin(), record->lightModulation.end()),
              *std::max_element(record->lightModulation.begin(), record->lightModulation.end()))
        << "the light varies from voxel to voxel";

    // The volume, then its clearance, 0 exactly at cloud, with the
    // smoothed cloud: some wherever there is cloud, none far from it.
    ASSERT_EQ(Control()->textureUploads.size(), uploads + 2);
    EXPECT_EQ(Control()->textureUploads[uploads], std::vector<unsigned char>(record->volume.begin(), record->volume.end()));
    const std::vector<unsigned char>& clearance = Control()->textureUploads.back();
    ASSERT_EQ(clearance.size(), record->volume.size());
    for (std::size_t i = 0; i < clearance.size() / 2; ++i) {
        ASSERT_EQ(clearance[2 * i] == 0, record->volume[2 * i] == 255);
        if (clearance[2 * i] == 0) {
            ASSERT_GT(clearance[2 * i + 1], 0);
        }
        // Voxels 1 or 2 away from cloud may hold some smoothed cloud or none, so nothing is asked
        // of them.
        if (clearance[2 * i] > 2) {
            ASSERT_EQ(clearance[2 * i + 1], 0);
        }
    }
    EXPECT_EQ(CountCalls("Load3DTextureLA(ptr,30,20," + std::to_string(y) + ",ptr,false,false,false"), 2);
    EXPECT_EQ(CountCalls("LoadShaderFromFile(Shaders/Stratocumulus.cg,"), 1);
    EXPECT_EQ(CountCalls("LoadShaderFromFile(Shaders/StratocumulusHDR.cg,"), 1);
}

// Growth has three stages: BeginGrowth and FinishGrowth run on the drawing thread, and only Grow
// runs on the worker. The stream's clouds and the textures appear in the last stage, so drawing
// never meets a half-grown deck.
TEST_F(StratocumulusGrowth, GrownOnAnotherThreadADeckHasTheCloudsSeedingGivesItAndUploadsOnlyWhenFinished)
{
    // Both decks get the same sizes, density and seed, so any difference between their volumes
    // comes from the way they were grown. Neither joins the conditions until it has its clouds.
    auto make = [this] {
        auto* deck = dynamic_cast<StratocumulusCloudLayer*>(
            Welkara::CloudLayerFactory::Create(Welkara::CloudType::Stratocumulus, &atmosphere_));
        deck->SetBaseLength(3000.0);
        deck->SetBaseWidth(2000.0);
        deck->SetThickness(1000.0);
        deck->SetDensity(0.4);
        deck->SetBaseAltitude(1500.0, true, nullptr);
        deck->SetRandomSeed(11);
        return deck;
    };
    StratocumulusCloudLayer* seeded = make();
    ASSERT_TRUE(seeded->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    const Bytes expected(seeded->FindStreamRecord(Stream())->volume.begin(),
                                 seeded->FindStreamRecord(Stream())->volume.end());
    atmosphere_.GetConditions()->AddCloudLayer(seeded);

    StratocumulusCloudLayer* deck = make();
    ASSERT_TRUE(deck->BeginGrowth(&atmosphere_, nullptr));
    const std::size_t uploads = Control()->textureUploads.size();
    std::thread worker([deck] { deck->Grow(); });
    // The drawing thread draws on meanwhile.
    while (!deck->IsGrown()) {
        // Draws from the atmosphere's shared generator while the worker is busy. Had growth taken
        // its numbers from there, these draws would shift its sequence and the volume would no
        // longer equal the seeded one.
        atmosphere_.GetRandomNumberGenerator()->UniformRandomDouble();
        Welkara::Camera* camera = Camera();
        camera->LookAt(Vector3(0, 10, 0), Vector3(1, 10, -1), Vector3(0, 1, 0));
    }
    // Joined before the checks, so nothing the worker does can still change what they read, and
    // because destroying a joinable std::thread ends the program.
    worker.join();
    EXPECT_EQ(Control()->textureUploads.size(), uploads) << "nothing uploaded while growing";
    EXPECT_EQ(deck->FindStreamData(Stream()) ? deck->FindStreamData(Stream())->clouds.size() : 0u, 0u);
    ASSERT_TRUE(deck->FinishGrowth());
    atmosphere_.GetConditions()->AddCloudLayer(deck);
    EXPECT_EQ(Control()->textureUploads.size(), uploads + 2) << "the volume and its clearance";
    EXPECT_EQ(deck->GetStreamData(Stream())->clouds.size(), seeded->GetStreamData(Stream())->clouds.size());
    EXPECT_EQ(Bytes(deck->FindStreamRecord(Stream())->volume.begin(),
                            deck->FindStreamRecord(Stream())->volume.end()),
              expected);
}

TEST_F(StratocumulusGrowth, AVolumeLongerThanTheRenderersTexturesIsNotSeededAndSaysWhy)
{
    // 10 m voxels over a deck 30 km wide made a volume 3000 voxels long,
    // where llvmpipe's 3D textures take 2048: seeding said it succeeded and
    // left GL_INVALID_VALUE in the host's context.
    const auto seed = [&](StratocumulusCloudLayer* deck, int largest) {
        Control()->results["GetMax3DTextureSize"] = largest;
        return deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr);
    };
    const auto grid = [](StratocumulusCloudLayer* deck) {
        int x = 0, z = 0, y = 0;
        deck->GetGridSize(&x, &z, &y);
        return std::vector<int>{x, z, y};
    };

    // Along the ground the sides are known before growing: the deck is
    // refused as it is, its clouds and volume kept.
    StratocumulusCloudLayer* wide = MakeVolumetric(3000.0, 2000.0, 1000.0, 0.4);
    wide->SetRandomSeed(11);
    ASSERT_TRUE(seed(wide, 0)) << "a renderer that does not say takes any volume";
    const Welkara::StratocumulusCloudLayerTcsUserData* record = wide->FindStreamRecord(Stream());
    // A copy, since the record itself is read again after the refusal to show that its bytes are
    // unchanged.
    const Bytes volume(record->volume.begin(), record->volume.end());
    const std::vector<int> seeded = grid(wide);
    const std::size_t clouds = wide->GetStreamData(Stream())->clouds.size();
    EXPECT_EQ(wide->GetSeedingShortfall(), nullptr);
    const std::size_t uploads = Control()->textureUploads.size();
    // The side of 30 voxels exceeds 25, so this fails before anything is grown. At the 124 m the
    // message advises, 3000 m makes 24.2 voxels, which fits.
    EXPECT_FALSE(seed(wide, 25));
    ASSERT_NE(wide->GetSeedingShortfall(), nullptr);
    EXPECT_EQ(std::string(wide->GetSeedingShortfall()),
              "The stratocumulus deck of 3.0 x 2.0 km at voxels of 100 m would be a volume of 30 x 20 voxels across, "
              "longer than the renderer's 3D textures (25 a side): it is not seeded. Voxels of 124 m or more "
              "(\"stratocumulus-voxel-dimension\") or a smaller deck would fit it.");
    EXPECT_EQ(Control()->textureUploads.size(), uploads);
    EXPECT_EQ(grid(wide), seeded);
    EXPECT_EQ(wide->GetStreamData(Stream())->clouds.size(), clouds);
    EXPECT_EQ(Bytes(record->volume.begin(), record->volume.end()), volume);
    ASSERT_TRUE(seed(wide, 30)) << "sides of the renderer's length are taken";
    // A successful seeding clears the reason left by the refusal before it.
    EXPECT_EQ(wide->GetSeedingShortfall(), nullptr);

    // In height, the volume is known once the grid is trimmed to its
    // clouds: the grown volume is dropped, and with it the stream's.
    // Each growth of a new deck from the same seed grows the same clouds.
    Welkara::Configuration::Set("stratocumulus-generation-nu", "3");
    const auto makeTall = [&] {
        StratocumulusCloudLayer* deck = MakeVolumetric(800.0, 800.0, 2500.0, 0.4);
        deck->SetRandomSeed(11);
        return deck;
    };
    StratocumulusCloudLayer* tall = makeTall();
    // Grown without a limit first, to learn the height this seed gives; the limits below are set
    // from it.
    ASSERT_TRUE(seed(tall, 0));
    const int height = grid(tall)[2];
    // The limit used next, height - 1, must leave room for the 8 voxels along the ground, or the
    // deck would be refused for its sides before growing and the check in height would go
    // untested.
    ASSERT_GT(height - 1, 8) << "taller than the deck is wide";
    // A deck with a volume already, grown again.
    tall = makeTall();
    // Gives the deck a small volume beforehand, so that finding none after the refusal shows it
    // was dropped and not merely never made.
    ASSERT_TRUE(tall->AllocateGrid(4, 4, 2, 1));
    ASSERT_TRUE(tall->BuildVolumeTexture(Stream()));
    ASSERT_FALSE(tall->FindStreamRecord(Stream())->volume.empty());
    // Unlike the wide deck, this one has already replaced its grid by the time its height is
    // known, so there is no earlier state to keep.
    EXPECT_FALSE(seed(tall, height - 1));
    ASSERT_NE(tall->GetSeedingShortfall(), nullptr);
    const std::string said = tall->GetSeedingShortfall();
    EXPECT_NE(said.find("a volume of 8 x 8 x " + std::to_string(height) + " voxels, longer than the renderer's 3D "
                        "textures (" + std::to_string(height - 1) + " a side)"),
              std::string::npos)
        << said;
    EXPECT_TRUE(tall->GetStreamData(Stream())->clouds.empty());
    EXPECT_TRUE(tall->FindStreamRecord(Stream())->volume.empty());
    EXPECT_EQ(tall->FindStreamRecord(Stream())->volumeTexture, nullptr);
    tall = makeTall();
    // A height equal to the limit fits, as the sides did.
    ASSERT_TRUE(seed(tall, height));
    EXPECT_EQ(grid(tall)[2], height);
    EXPECT_NE(tall->FindStreamRecord(Stream())->volumeTexture, nullptr);
}

// Making a deck succeeds in both cases; it is seeding that refuses and returns false.
TEST_F(StratocumulusGrowth, SeedingNeedsTheRendererAndAVoxelSize)
{
    StratocumulusCloudLayer* deck = MakeVolumetric();
    Welkara::Atmosphere uninitialised;
    EXPECT_FALSE(deck->SeedClouds(uninitialised.GetFrameContext(), nullptr));
    // The voxel size divides the deck's sides into cells, 3000 m at 100 m giving 30, so a size of
    // 0 allows no grid.
    atmosphere_.SetConfigOption("stratocumulus-voxel-dimension", "0");
    auto* noVoxel = dynamic_cast<StratocumulusCloudLayer*>(
        Welkara::CloudLayerFactory::Create(Welkara::CloudType::Stratocumulus, &atmosphere_));
    ASSERT_NE(noVoxel, nullptr);
    atmosphere_.GetConditions()->AddCloudLayer(noVoxel);
    EXPECT_FALSE(noVoxel->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
}

} // namespace
} // namespace StratocumulusTest
