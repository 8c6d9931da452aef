// The storm deck and its cloud: the factory's deck and its fixed settings,
// one storm as large as the deck with its rain shafts and bolts, the storm's
// shape in its automaton, and the light of its strikes on its voxels.
#include "cumulus/support/CumulusFixture.h"
#include "support/StormDeck.h"

#include "clouds/storm/Cumulonimbus.h"
#include "clouds/storm/Lightning.h"
#include "clouds/storm/Virga.h"

#include "clouds/LocalFrame.h"

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/LightningDischargeMode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Welkara::CumulonimbusCloud;
using Welkara::CumulonimbusCloudLayer;
using Welkara::Vector3;
using Welkara::Voxel;
namespace Mode = Welkara::LightningDischargeMode;

// Without "lightning-max-discharge-period": the storm draws its bolts by the
// same default period as they strike by.
std::string StormSettings()
{
    const std::string t = "cumulonimbus";
    return t + "-voxel-dimension = 100\n" + t + "-vapor-probability = 0.02\n" + t +
           "-transition-probability = 0.002\n" + t + "-extinction-probability = 0.02\n" + t +
           "-initial-vapor-probability = 0.95\n" + t + "-initial-evolve = 3\n" + t + "-time-step-interval = 10\n" +
           t + "-droplet-size = 0.00001\n" + t + "-water-content = 1\n" + t + "-albedo = 0.9\n" + t +
           "-droplets-per-cubic-cm = 1000\n" + t + "-shaft-constriction = 3\n" + t + "-anvil-height = 0.75\n" +
           "cumulonimbus-rain-texture = rain/rain-shaft.tga\n"
           "cumulonimbus-lightning-density = 1\nlightning-light = 250000\n";
}

class CumulonimbusTest : public CumulusTest::CumulusFixture {
protected:
    CumulonimbusTest() : CumulusFixture(StormSettings()) {}

    // A storm deck 1 km on a side and 1 km thick, its base 2 km up, seeded.
    CumulonimbusCloudLayer* Storm(int seed = 3)
    {
        auto* deck = dynamic_cast<CumulonimbusCloudLayer*>(
            Welkara::CloudLayerFactory::Create(Welkara::CloudType::Cumulonimbus, &atmosphere_));
        if (!deck) return nullptr;
        deck->SetBaseLength(1000.0);
        deck->SetBaseWidth(1000.0);
        deck->SetThickness(1000.0);
        deck->SetBaseAltitude(2000.0, true, nullptr);
        atmosphere_.GetConditions()->AddCloudLayer(deck);
        deck->SetRandomSeed(seed);
        EXPECT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
        return deck;
    }
    // A storm of the deck on a grid of 10 voxels a side, its automaton
    // started with the generator's draws.
    std::unique_ptr<CumulonimbusCloud> StartedStorm(CumulonimbusCloudLayer* deck,
                                                    Welkara::RandomNumberGenerator* random)
    {
        auto storm = std::make_unique<CumulonimbusCloud>(deck, 0.5, true, false, Stream());
        Welkara::CumulusCloudParameters parameters = deck->GetParameters();
        parameters.width = parameters.depth = parameters.height = 1000.0;
        storm->CreateVoxels(parameters, *atmosphere_.GetFrameContext(), Stream());
        storm->InitializeAutomaton(random, Stream());
        return storm;
    }
    CumulonimbusCloud* CloudOf(CumulonimbusCloudLayer* deck) const
    {
        return Clouds(deck).empty() ? nullptr : dynamic_cast<CumulonimbusCloud*>(Clouds(deck).front());
    }
    // Position of a voxel relative to the cloud's origin.
    static Vector3 At(const Voxel* voxel)
    {
        float p[3];
        voxel->GetPosition(p);
        return Vector3(p[0], p[1], p[2]);
    }
};

TEST_F(CumulonimbusTest, TheFactoryMakesAStormDeckThatStaysWhereItIsPut)
{
    struct Case {
        const char* setting;
        int mode;
    };
    for (const Case c : {Case{"fire-on-off", Mode::FireOnOff}, {"fire-and-forget", Mode::FireAndForget},
                         {"auto-discharge", Mode::AutoDischarge}, {"sideways", Mode::AutoDischarge}}) {
        Welkara::Configuration::Set("lightning-discharge-mode", c.setting);
        std::unique_ptr<Welkara::CloudLayer> deck(
            Welkara::CloudLayerFactory::Create(Welkara::CloudType::Cumulonimbus, &atmosphere_));
        ASSERT_NE(dynamic_cast<CumulonimbusCloudLayer*>(deck.get()), nullptr);
        EXPECT_EQ(deck->GetLightningDischargeMode(), c.mode) << c.setting;
        EXPECT_EQ(deck->GetType(), Welkara::CloudType::Cumulonimbus);
        deck->SetWrapAroundCamera(true);
        deck->SetCloudWrapping(true);
        EXPECT_FALSE(deck->GetWrapAroundCamera());
        EXPECT_FALSE(deck->GetCloudWrapping());
        EXPECT_TRUE(deck->SetLightningDischargeMode(Mode::FireOnOff));
        EXPECT_EQ(deck->GetLightningDischargeMode(), Mode::FireOnOff);
        // No mode of another number: the deck keeps its own.
        for (int mode : {-1, 4, 1 << 30}) EXPECT_FALSE(deck->SetLightningDischargeMode(mode)) << mode;
        EXPECT_EQ(deck->GetLightningDischargeMode(), Mode::FireOnOff);
        EXPECT_FALSE(deck->ForceLightning(true, nullptr)) << "no storm seeded";
    }
}

TEST_F(CumulonimbusTest, SeedingGrowsOneStormWithShaftsUnderItsBaseAndBoltsFromItsBase)
{
    CumulonimbusCloudLayer* deck = Storm();
    ASSERT_NE(deck, nullptr);
    ASSERT_EQ(Clouds(deck).size(), 1u);
    CumulonimbusCloud* storm = CloudOf(deck);
    ASSERT_NE(storm, nullptr);
    EXPECT_EQ(storm->worldPosition, Vector3(0, 2000, 0)) << "the deck's centre, on its base";
    EXPECT_EQ(deck->GetCoverageAtCamera(Stream()->GetCamera(), nullptr), 0.0);
    ASSERT_EQ(storm->GetCountX(), 10);
    ASSERT_EQ(storm->GetCountY(), 10);

    // A shaft under every cloud voxel of the two bottom layers.
    const double s = storm->GetVoxelSize(), Y = 2000.0;
    std::multiset<std::pair<int, int>> expectedShafts;
    // Each column's lowest cloud voxel where it lies on the base.
    std::vector<const Voxel*> bases;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const Voxel* lowest = nullptr;
            for (int k = 0; k < 10; ++k) {
                const Voxel* voxel = storm->GetVoxel(i, j, k);
                if (voxel->Has(Voxel::kCloud) && At(voxel).y <= s)
                    expectedShafts.insert({static_cast<int>(At(voxel).x), static_cast<int>(At(voxel).z)});
                if (voxel->Has(Voxel::kCloud) && !lowest) lowest = voxel;
            }
            if (lowest && At(lowest).y <= s) bases.push_back(lowest);
        }
    ASSERT_FALSE(expectedShafts.empty());
    std::multiset<std::pair<int, int>> shafts;
    for (const Welkara::Virga* shaft : storm->GetVirga()) {
        const Vector3& offset = shaft->GetOffset();
        shafts.insert({static_cast<int>(offset.x), static_cast<int>(offset.z)});
        // Two voxels wide: neighbouring shafts overlap by half.
        EXPECT_EQ(shaft->GetWidth(), 2.0 * s);
        // The column from the ground to the voxel, 1.3 times over, its
        // centre below the base.
        const double h = shaft->GetHeightRatio() * shaft->GetWidth();
        EXPECT_GE(h, Y * 1.3 - 1e-6);
        EXPECT_NEAR(offset.y, -0.5 * Y - 0.3 * h, 1e-3) << "the offset factor is a float";
    }
    EXPECT_EQ(shafts, expectedShafts);

    // With a density of 1 every column whose cloud reaches down to the base
    // sends a bolt, from that voxel down to the ground, in grid order.
    ASSERT_EQ(storm->GetLightning().size(), bases.size());
    ASSERT_FALSE(bases.empty());
    const Welkara::Matrix3& basis = Stream()->GetCamera()->GetBasis3x3();
    for (std::size_t n = 0; n < bases.size(); ++n) {
        const Welkara::Lightning* bolt = storm->GetLightning()[n];
        EXPECT_EQ(bolt->GetPosition(), Welkara::ToWorld(At(bases[n]), basis)) << n;
        EXPECT_NEAR(bolt->GetHeight(), At(bases[n]).y + Y, 1e-9) << n;
    }
    EXPECT_TRUE(deck->ForceLightning(true, nullptr));
}

TEST_F(CumulonimbusTest, AStormOfSizesNoDeckCanHoldIsRefusedAndThinOnesGrowWithinTheBudget)
{
    // NaN and infinite sizes ended the process on a length error; 1e9 asked
    // for tens of gigabytes. Each is refused and the storm grows at 1 km.
    const double nan = std::nan(""), inf = HUGE_VAL;
    for (double size : {nan, inf, -inf, -1.0, 1e9}) {
        std::unique_ptr<Welkara::CloudLayer> deck(
            Welkara::CloudLayerFactory::Create(Welkara::CloudType::Cumulonimbus, &atmosphere_));
        ASSERT_NE(deck, nullptr);
        EXPECT_TRUE(deck->SetBaseLength(1000.0) && deck->SetBaseWidth(1000.0) && deck->SetThickness(1000.0));
        EXPECT_FALSE(deck->SetBaseLength(size)) << size;
        EXPECT_FALSE(deck->SetBaseWidth(size)) << size;
        EXPECT_FALSE(deck->SetThickness(size)) << size;
        ASSERT_TRUE(deck->SeedClouds(&atmosphere_, nullptr)) << size;
        ASSERT_EQ(Clouds(deck.get()).size(), 1u);
        auto* storm = dynamic_cast<CumulonimbusCloud*>(Clouds(deck.get()).front());
        ASSERT_NE(storm, nullptr);
        EXPECT_EQ(storm->GetCountX(), 10) << size;
        EXPECT_EQ(storm->GetCountY(), 10) << size;
        Welkara::CloudDeck::Of(deck.get())->DeleteClouds(nullptr);
        Welkara::CloudDeck::Of(deck.get())->ReleaseStreamData(Stream());
    }

    // Thin storms the setters take: a grid of no height but 1.6e14 cells long
    // ended the process, a narrow one took 14 s and 2.4 GB; one a metre wide
    // would take voxels of a quarter metre. They grow within the budget,
    // at once; the metre is narrower than its voxels and grows no grid. (No
    // bolts: each would look at every voxel for those it lights.)
    Welkara::Configuration::Set("cumulonimbus-lightning-density", "0");
    struct Thin {
        double length, width, thickness;
        bool empty;
    };
    for (const Thin& t : {Thin{4000.0, 1e-10, 0.0, true}, Thin{4000.0, 9.875, 2400.0, false},
                          Thin{1.0, Welkara::CloudLayer::kMaxBaseSize, Welkara::CloudLayer::kMaxThickness, true}}) {
        std::unique_ptr<Welkara::CloudLayer> thin(
            Welkara::CloudLayerFactory::Create(Welkara::CloudType::Cumulonimbus, &atmosphere_));
        ASSERT_NE(thin, nullptr);
        ASSERT_TRUE(thin->SetBaseLength(t.length) && thin->SetBaseWidth(t.width) && thin->SetThickness(t.thickness));
        ASSERT_TRUE(thin->SeedClouds(&atmosphere_, nullptr)) << t.width;
        ASSERT_EQ(Clouds(thin.get()).size(), 1u);
        auto* storm = dynamic_cast<CumulonimbusCloud*>(Clouds(thin.get()).front());
        ASSERT_NE(storm, nullptr);
        const double cells = static_cast<double>(storm->GetCountX()) * storm->GetCountY() * storm->GetCountZ();
        EXPECT_LE(cells, CumulonimbusCloud::kMaxVoxels) << t.width;
        EXPECT_EQ(cells == 0.0, t.empty) << t.width;
        Welkara::CloudDeck::Of(thin.get())->DeleteClouds(nullptr);
        Welkara::CloudDeck::Of(thin.get())->ReleaseStreamData(Stream());
    }
}

TEST_F(CumulonimbusTest, WithoutARainTextureOrBoltsTheStormIsDry)
{
    Welkara::Configuration::Set("cumulonimbus-rain-texture", "none");
    Welkara::Configuration::Set("cumulonimbus-lightning-density", "0");
    CumulonimbusCloudLayer* deck = Storm();
    ASSERT_NE(CloudOf(deck), nullptr);
    EXPECT_TRUE(CloudOf(deck)->GetVirga().empty());
    EXPECT_TRUE(CloudOf(deck)->GetLightning().empty());
    EXPECT_FALSE(deck->ForceLightning(true, nullptr));
}

TEST_F(CumulonimbusTest, VapourArisesByChanceOnlyInsideTheStormsShape)
{
    // A draw of 0.5 stands the updraft in the middle of the grid's ten
    // columns, 4.5 voxels in.
    CumulusTest::ScriptedGenerator random(0.5);
    CumulonimbusCloudLayer deck(atmosphere_.GetFrameContext());
    const std::unique_ptr<CumulonimbusCloud> started = StartedStorm(&deck, &random);
    CumulonimbusCloud& storm = *started;
    EXPECT_NEAR(storm.GetUpdraftCenterX(), 0.45, 1e-12);
    EXPECT_NEAR(storm.GetUpdraftCenterZ(), 0.45, 1e-12);

    // 1 - w: the shaft narrowing upward to the anvil base at 7.5 voxels, the
    // anvil widening above it.
    struct Case {
        int i, j, k;
        double weight;
    };
    for (const Case c : {Case{4, 4, 0, 1.0 - 4.5 / 106.25}, {4, 4, 7, 1.0 - 53.5 / 106.25}, {0, 0, 0, 0.0},
                         {0, 0, 8, 0.352}, {0, 0, 9, 0.676}, {4, 4, 9, 0.996}}) {
        EXPECT_NEAR(storm.GetAnvilWeight(c.i, c.j, c.k), c.weight, 1e-12) << c.i << " " << c.j << " " << c.k;
    }
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 10; ++k) {
                // One draw of 0.5 times the weight against 1 - 0.95.
                const bool inside = 0.5 * storm.GetAnvilWeight(i, j, k) > 1.0 - 0.95;
                ASSERT_EQ(storm.GetVoxel(i, j, k)->Has(Voxel::kVapor), inside) << i << " " << j << " " << k;
                ASSERT_EQ(storm.GetVoxel(i, j, k)->Has(Voxel::kActivation), i == 4 && j == 4);
            }
}

TEST_F(CumulonimbusTest, TheShaftEndsInsideTheGridWhereverItsUpdraftStands)
{
    // A side of the grid that cut the shaft would leave it a flat wall of
    // puffs from its base up. The shaft's base reaches 3.4 voxels from its
    // axis: grown from any seed it keeps off the grid's sides below the
    // anvil at 7.5 voxels.
    for (int seed = 1; seed <= 20; ++seed) {
        CumulonimbusCloud* storm = CloudOf(Storm(seed));
        ASSERT_NE(storm, nullptr);
        for (double centre : {storm->GetUpdraftCenterX(), storm->GetUpdraftCenterZ()}) {
            EXPECT_GE(centre, 0.25) << seed;
            EXPECT_LE(centre, 0.75) << seed;
        }
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                for (int k = 0; k <= 7; ++k) {
                    if (i > 0 && i < 9 && j > 0 && j < 9) continue;
                    ASSERT_FALSE(storm->GetVoxel(i, j, k)->Has(Voxel::kCloud))
                        << "seed " << seed << " at " << i << " " << j << " " << k;
                }
        atmosphere_.GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
    }

    // The draws at either end put the base's edge on the grid's first and
    // last columns, its weight ending there.
    for (double r : {0.0, 1.0}) {
        CumulusTest::ScriptedGenerator random(r);
        CumulonimbusCloudLayer deck(atmosphere_.GetFrameContext());
        const std::unique_ptr<CumulonimbusCloud> storm = StartedStorm(&deck, &random);
        const int side = r == 0.0 ? 0 : 9, inward = r == 0.0 ? 1 : 8;
        const int axis = static_cast<int>(10 * storm->GetUpdraftCenterZ());
        EXPECT_NEAR(storm->GetAnvilWeight(side, axis, 0), 0.0, 1e-9) << r;
        EXPECT_GT(storm->GetAnvilWeight(inward, axis, 0), 0.0) << r;
    }

    // A shaft wider than the grid (a constriction of 0.4) cannot keep off
    // its sides: its updraft stands in the middle, whatever the draw.
    Welkara::Configuration::Set("cumulonimbus-shaft-constriction", "0.4");
    CumulusTest::ScriptedGenerator random(0.5);
    random.script = {0.0, 1.0};
    CumulonimbusCloudLayer deck(atmosphere_.GetFrameContext());
    const std::unique_ptr<CumulonimbusCloud> storm = StartedStorm(&deck, &random);
    EXPECT_EQ(storm->GetUpdraftCenterX(), 0.5);
    EXPECT_EQ(storm->GetUpdraftCenterZ(), 0.5);
}

TEST_F(CumulonimbusTest, ATallStormsBoltsAreChannelsUnderItsBaseWithAFewBranches)
{
    // A storm ten kilometres high over a base one kilometre up: from its
    // tops its bolts ran ten kilometres, branching 150 to 350 times each.
    Welkara::Configuration::Set("cumulonimbus-voxel-dimension", "1000");
    auto* deck = dynamic_cast<CumulonimbusCloudLayer*>(
        Welkara::CloudLayerFactory::Create(Welkara::CloudType::Cumulonimbus, &atmosphere_));
    ASSERT_NE(deck, nullptr);
    deck->SetBaseLength(10000.0);
    deck->SetBaseWidth(10000.0);
    deck->SetThickness(10000.0);
    deck->SetBaseAltitude(1000.0, true, nullptr);
    atmosphere_.GetConditions()->AddCloudLayer(deck);
    deck->SetRandomSeed(3);
    ASSERT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    CumulonimbusCloud* storm = CloudOf(deck);
    ASSERT_NE(storm, nullptr);
    ASSERT_FALSE(storm->GetLightning().empty());
    std::size_t branches = 0;
    for (const Welkara::Lightning* bolt : storm->GetLightning()) {
        EXPECT_LE(bolt->GetHeight(), 1000.0 + storm->GetVoxelSize()) << "from the base";
        EXPECT_LE(bolt->GetChannelEnd().y, -bolt->GetHeight()) << "to the ground";
        branches += bolt->GetBranches().size();
    }
    EXPECT_LT(branches, 20 * storm->GetLightning().size()) << branches << " branches";
}

TEST_F(CumulonimbusTest, HoweverSeldomFramesComeAboutAsManyBoltsStrikeAtOnce)
{
    // Every strike due between two frames started with the later one: with
    // frames twelve seconds apart, half the storm's bolts struck together.
    CumulonimbusCloud* storm = CloudOf(Storm());
    ASSERT_NE(storm, nullptr);
    const double bolts = static_cast<double>(storm->GetLightning().size());
    ASSERT_GE(bolts, 10.0);
    // Strikes 10 s apart on average lasting 0.5 s: one bolt in twenty.
    const double expected = bolts * 500.0 / 10000.0;
    unsigned at = 10000;
    for (unsigned interval : {100u, 3000u, 12000u}) {
        double striking = 0.0, most = 0.0;
        int frames = 0;
        for (const unsigned end = at + 1200000; at < end; at += interval, ++frames) {
            timer_.now = at;
            storm->PrepareForPass(1, Stream());
            const auto now = static_cast<double>(std::count_if(
                storm->GetLightning().begin(), storm->GetLightning().end(),
                [](const Welkara::Lightning* bolt) { return bolt->IsStriking(); }));
            striking += now;
            most = std::max(most, now);
        }
        EXPECT_LT(striking / frames, 1.5 * expected) << "every " << interval << " ms";
        EXPECT_LT(most, 0.25 * bolts) << "every " << interval << " ms";
    }
}

TEST_F(CumulonimbusTest, AStrikeLightsTheVoxelsNearItsChannelUntilItEnds)
{
    CumulonimbusCloudLayer* deck = Storm();
    CumulonimbusCloud* storm = CloudOf(deck);
    ASSERT_NE(storm, nullptr);
    ASSERT_GE(storm->GetLightning().size(), 2u);
    Welkara::Lightning* first = storm->GetLightning()[0];
    Welkara::Lightning* second = storm->GetLightning()[1];
    const auto* lit = storm->GetLitVoxels(first);
    ASSERT_NE(lit, nullptr);
    ASSERT_FALSE(lit->empty());
    for (const auto& record : *lit) {
        // 250000 / d^2 above 0.1.
        const Vector3 p = Welkara::ToWorld(At(record.voxel), Stream()->GetCamera()->GetBasis3x3());
        ASSERT_LT(first->GetDistanceToChannel(p), std::sqrt(2.5e6));
    }
    // The voxel the channel starts in takes the whole glow (it took none,
    // a dark puff where the bolt leaves the storm).
    const auto start = std::find_if(lit->begin(), lit->end(), [&](const auto& record) {
        return Welkara::ToWorld(At(record.voxel), Stream()->GetCamera()->GetBasis3x3()) == first->GetPosition();
    });
    ASSERT_NE(start, lit->end());
    EXPECT_EQ(start->flash, *first->GetGlowColor());

    std::vector<Welkara::Color> before;
    for (const auto& record : *lit) before.push_back(record.voxel->GetLitColor());
    storm->LightVoxels(first);
    EXPECT_TRUE(first->IsIlluminating());
    for (std::size_t n = 0; n < lit->size(); ++n) {
        const auto& record = (*lit)[n];
        ASSERT_TRUE(record.voxel->Has(Voxel::kLitByLightning));
        EXPECT_FLOAT_EQ(record.voxel->GetLitColor().b, std::min(1.0f, before[n].b + record.flash.b));
    }
    // The second bolt adds nothing to voxels the first lights already.
    storm->LightVoxels(second);
    int shared = 0;
    for (const auto& record : *storm->GetLitVoxels(second)) {
        if (std::none_of(lit->begin(), lit->end(), [&](const auto& r) { return r.voxel == record.voxel; })) continue;
        ++shared;
        EXPECT_FALSE(record.applied);
    }
    EXPECT_GT(shared, 0);

    storm->RestoreVoxelColors(first);
    storm->RestoreVoxelColors(second);
    EXPECT_FALSE(first->IsIlluminating());
    for (std::size_t n = 0; n < lit->size(); ++n) {
        EXPECT_FALSE((*lit)[n].voxel->Has(Voxel::kLitByLightning));
        EXPECT_EQ((*lit)[n].voxel->GetLitColor(), before[n]);
    }
}

TEST_F(CumulonimbusTest, TheDrawingPassesQueueAndLightAStrikingBoltWhileLightningIsOn)
{
    CumulonimbusCloudLayer* deck = Storm();
    CumulonimbusCloud* storm = CloudOf(deck);
    ASSERT_NE(storm, nullptr);
    deck->SetLightningDischargeMode(Mode::FireAndForget);
    Welkara::Renderer* renderer = Stream()->GetRenderer();
    const Vector3 light(0, 1, 0);
    const Welkara::Color white(1, 1, 1, 1);
    auto pass = [&](unsigned at) {
        timer_.now = at;
        renderer->ClearRenderables();
        storm->PrepareForPass(1, Stream());
        storm->UpdateForPass(1, &light, &light, &white, false, nullptr, true, Stream()->GetCamera(), Stream());
    };
    pass(5000);
    ASSERT_TRUE(deck->ForceLightning(true, nullptr));
    pass(5016);
    const auto striking = std::find_if(storm->GetLightning().begin(), storm->GetLightning().end(),
                                       [](const Welkara::Lightning* bolt) { return bolt->IsStriking(); });
    ASSERT_NE(striking, storm->GetLightning().end());
    const auto& queued = renderer->GetRenderables();
    EXPECT_NE(std::find(queued.begin(), queued.end(), *striking), queued.end());
    EXPECT_EQ(std::count(queued.begin(), queued.end(), storm), 1);
    EXPECT_TRUE((*striking)->IsIlluminating());
    EXPECT_TRUE(storm->GetLitVoxels(*striking)->front().voxel->Has(Voxel::kLitByLightning));
    // Virga are queued too.
    EXPECT_EQ(queued.size(), 2 + storm->GetVirga().size());

    pass(5600);
    EXPECT_FALSE((*striking)->IsIlluminating());
    EXPECT_FALSE(storm->GetLitVoxels(*striking)->front().voxel->Has(Voxel::kLitByLightning));

    // Without a discharge period in the cloud's reading no bolt is drawn or lit.
    Welkara::Configuration::Set("lightning-max-discharge-period", "0");
    ASSERT_TRUE(deck->ForceLightning(true, nullptr));
    pass(7000);
    EXPECT_EQ(renderer->GetRenderables().size(), 1 + storm->GetVirga().size());
    for (const Welkara::Lightning* bolt : storm->GetLightning()) EXPECT_FALSE(bolt->IsIlluminating());
}

TEST_F(CumulonimbusTest, EnablingTheDeckAgainReschedulesEveryBolt)
{
    CumulonimbusCloudLayer* deck = Storm();
    CumulonimbusCloud* storm = CloudOf(deck);
    ASSERT_NE(storm, nullptr);
    storm->PrepareForPass(1, Stream());
    for (const Welkara::Lightning* bolt : storm->GetLightning()) ASSERT_NE(bolt->GetNextStrike(), 0u);
    deck->SetEnabledAndResetLightning(true, 0, nullptr);
    for (const Welkara::Lightning* bolt : storm->GetLightning()) EXPECT_EQ(bolt->GetNextStrike(), 0u);
    EXPECT_TRUE(deck->IsEnabledFor(nullptr));
}

} // namespace
