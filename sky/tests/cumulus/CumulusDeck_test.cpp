// Cumulus decks: what the factory makes, seeding to the density, clouds the
// host adds, pre-made clouds, the luminance texture, the deck types' heights,
// the same clouds from the same seed, and the clouds' two drawing passes, on
// the drawing thread or the host's.
#include "support/DeckPass.h"
#include "support/CumulusFixture.h"
#include "support/TwoThreadRunner.h"

#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/QuadBatch.h>
#include <Welkara/Extension/QuadBatches.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ViewPositionSource.h>

#include "clouds/cumulus/CumulusCongestus.h"
#include "clouds/cumulus/CumulusMediocris.h"
#include "clouds/cumulus/ToweringCumulus.h"

#include <Welkara/WindVolume.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Welkara::CloudType;
using Welkara::CumulusCloud;
using Welkara::Vector3;
using Welkara::Voxel;

// Adds a one-call way to a seeded deck on top of the shared fixture. The checks below rely on the
// fixture's deck being 4000 m on a side, with its base at 2000 m and 100 m voxels, so a change to
// those numbers moves many of the limits here.
class CumulusDeckTest : public CumulusTest::CumulusFixture {
protected:
    // Makes a deck, then gives it its density and seed before SeedClouds, because the clouds are
    // made from both. With the fixed default seed, two decks of one type and density come out
    // alike, which the budget and height factor tests use to compare decks.
    Welkara::CumulusCloudLayer* Seeded(int type, double density, int seed = 11)
    {
        Welkara::CumulusCloudLayer* deck = MakeDeck(type);
        deck->SetDensity(density);
        deck->SetRandomSeed(seed);
        // EXPECT rather than ASSERT, since a googletest ASSERT returns without a value and so does
        // not compile in a function that returns a deck.
        EXPECT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
        return deck;
    }
};

TEST_F(CumulusDeckTest, TheFactoryMakesTheCumulusTypes)
{
    // The high-resolution and sandstorm types share the name cumulus-congestus with the plain one,
    // so the two flags are what tells the three apart.
    struct Case {
        int type;
        const char* name;
        bool hiRes, sandstorm;
    };
    for (const Case& c : {Case{CumulusMediocris, "cumulus-mediocris", false, false},
                          Case{CumulusCongestus, "cumulus-congestus", false, false},
                          Case{CumulusCongestusHiRes, "cumulus-congestus", true, false},
                          Case{ToweringCumulus, "towering-cumulus", false, false},
                          Case{Sandstorm, "cumulus-congestus", false, true}}) {
        Welkara::CumulusCloudLayer* deck = MakeDeck(c.type);
        // Stops the test on null, as the checks after it go through the pointer.
        ASSERT_NE(deck, nullptr) << c.type;
        EXPECT_EQ(deck->GetType(), c.type);
        EXPECT_EQ(deck->GetTypeName(), c.name);
        EXPECT_EQ(deck->IsHighResolution(), c.hiRes) << c.type;
        EXPECT_EQ(deck->IsSandstorm(), c.sandstorm) << c.type;
        EXPECT_DOUBLE_EQ(deck->GetParameters().voxelDimension, 100.0);
        EXPECT_NE(deck->GetGenerator(), nullptr);
        EXPECT_NE(deck->GetDistributor(), nullptr);
        EXPECT_TRUE(deck->CanAddClouds());
    }
    // The type number and name could be right on an object of the base class, so the casts check
    // the class that was really built.
    EXPECT_NE(dynamic_cast<Welkara::ToweringCumulusCloudLayer*>(MakeDeck(ToweringCumulus)), nullptr);
    EXPECT_NE(dynamic_cast<Welkara::CumulusMediocrisCloudLayer*>(MakeDeck(CumulusMediocris)), nullptr);
    const Welkara::CumulusCloudLayer* storm = MakeDeck(Cumulonimbus);
    ASSERT_NE(storm, nullptr);
    EXPECT_EQ(storm->GetTypeName(), "cumulonimbus");
}

TEST_F(CumulusDeckTest, SeedingFillsTheBoxToTheDensity)
{
    Welkara::CumulusCloudLayer* deck = Seeded(CumulusCongestus, 0.3);
    const auto& clouds = Clouds(deck);
    ASSERT_GT(clouds.size(), 5u);
    // At density 0.3 the coverage has to reach 0.285. A first run that falls short is made up by
    // extra runs, so this also fails if those stop too early.
    EXPECT_GE(deck->GetCoverage(), 0.95 * 0.3) << "extra runs reach the target";
    double tallest = 0.0;
    for (std::size_t i = 0; i < clouds.size(); ++i) {
        const CumulusCloud* cloud = CloudAt(deck, i);
        double w = 0, d = 0, h = 0;
        cloud->GetSize(&w, &d, &h);
        tallest = std::max(tallest, h);
        const Vector3& p = cloud->worldPosition;
        // The deck is centred on the origin, so the limit is half its side less half of 400 m:
        // 1800 m either way. The 1e-6 allows for rounding only.
        EXPECT_LE(std::fabs(p.x), 2000.0 - 400.0 / 2 + 1e-6);
        EXPECT_LE(std::fabs(p.z), 2000.0 - 400.0 / 2 + 1e-6);
        EXPECT_GE(p.y, 2000.0);
        EXPECT_LE(p.y, 2100.0) << "bases within the deck's thickness";
        // The layer offset is measured from the deck's base and not from the ground: a cloud at
        // 2050 m has an offset of 50.
        EXPECT_NEAR(cloud->layerOffset.y, p.y - 2000.0, 1e-9);
        EXPECT_GT(cloud->GetCountX() * cloud->GetCountY() * cloud->GetCountZ(), 0);
    }
    // The tallest cloud as made, before the wind leaned it.
    EXPECT_GE(deck->GetThickness(), tallest);
    // The thickness may exceed the tallest cloud by less than one 100 m voxel: with a tallest
    // cloud of 730 m it lies from 730 up to, but not including, 830.
    EXPECT_LT(deck->GetThickness(), tallest + 100.0);

    // A deck of no density gets no cloud; seeding again replaces the clouds.
    Welkara::CumulusCloudLayer* empty = Seeded(CumulusCongestus, 0.0);
    EXPECT_TRUE(Clouds(empty).empty());
    // The count and coverage are kept as plain numbers because the reseed below replaces the
    // clouds they describe.
    const std::size_t more = clouds.size();
    const float fuller = deck->GetCoverage();
    deck->SetDensity(0.1);
    ASSERT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    EXPECT_LT(Clouds(deck).size(), more);
    EXPECT_LT(deck->GetCoverage(), fuller);
}

TEST_F(CumulusDeckTest, ALengthNoDeckCanHaveIsRefusedAndSeedingEnds)
{
    // Seeding never returned for these lengths: a uniform run never reached
    // its coverage, an exponential one made billions of clouds.
    for (int type : {CumulusMediocris, CumulusCongestus})
        for (double length : {-1.0, HUGE_VAL, -HUGE_VAL, std::nan(""), 1e9}) {
            // A new deck for each length, so that one refused value cannot hide what the next one
            // does. NaN is in the list because it fails every ordered comparison: a check for too
            // small or too large alone would let it through.
            Welkara::CumulusCloudLayer* deck = MakeDeck(type);
            EXPECT_FALSE(deck->SetBaseLength(length)) << type << " " << length;
            // A refused length must leave the earlier one in place, since the seeding that follows
            // works with whatever the deck holds.
            EXPECT_EQ(deck->GetBaseLength(), 4000.0);
            deck->SetDensity(0.2);
            ASSERT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr)) << type << " " << length;
            EXPECT_FALSE(Clouds(deck).empty());
            for (const Welkara::Cloud* cloud : Clouds(deck))
                EXPECT_LE(std::fabs(cloud->worldPosition.x), 2000.0) << type << " " << length;
        }
}

TEST_F(CumulusDeckTest, ExtraRunsAndSizesAtTheVoxelDimension)
{
    // A precision never met (a full sky, 20 x 0.05): each extra run stops
    // at its first cloud, as the density is already covered.
    Welkara::Configuration::Set("cumulus-density-precision", "-19");
    // With no extra runs allowed, this counts what the first run makes by itself. The second deck
    // has the same seed, so its first run makes the same clouds, and three extra runs of one cloud
    // each bring the count to oneRun + 3.
    Welkara::Configuration::Set("cumulus-max-extra-generation-runs", "0");
    const std::size_t oneRun = Clouds(Seeded(CumulusCongestus, 0.05)).size();
    ASSERT_GT(oneRun, 0u);
    Welkara::Configuration::Set("cumulus-max-extra-generation-runs", "3");
    EXPECT_EQ(Clouds(Seeded(CumulusCongestus, 0.05)).size(), oneRun + 3);

    // Sizes equal to the voxel dimension make no cloud.
    Welkara::Configuration::Set("cumulus-congestus-generation-min-size", "100");
    Welkara::Configuration::Set("cumulus-congestus-generation-max-size", "100");
    EXPECT_TRUE(Clouds(Seeded(CumulusCongestus, 0.3)).empty());
}

// A congestus deck whose seeding may make only so many grid cells.
class BudgetedCongestus : public Welkara::CumulusCongestusCloudLayer {
public:
    // The limit belongs to the base class, so it cannot go in this constructor's initialiser list.
    // The body runs after the base constructor and replaces the value set there, which has to
    // happen before the deck is seeded.
    BudgetedCongestus(const Welkara::FrameContext* context, double budget) : CumulusCongestusCloudLayer(context)
    {
        maxDeckVoxels = budget;
    }
};

// Counts the cells of the cloud's whole grid, with or without a voxel in them, as that is what the
// budget is spent on. The first count is made a double before multiplying, so the product is not
// worked out in int, where a large grid could overflow.
double GridCells(const CumulusCloud* cloud)
{
    return static_cast<double>(cloud->GetCountX()) * cloud->GetCountY() * cloud->GetCountZ();
}

// The figure as the shortfall writes it.
std::string Whole(double value)
{
    // Rounds to a whole number. Cell totals are whole but the budgets are halves and quarters of
    // them, so a value may end in .5 or .25, and the text is found in the message only if the deck
    // rounds as printf does.
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

TEST_F(CumulusDeckTest, SeedingStopsAtTheDecksVoxelBudgetAndSaysSo)
{
    // Decks 200 km on a side at density 2 took over two minutes and 18 GB:
    // a deck takes clouds, in the order it makes them, while their cells fit.
    Welkara::CumulusCloudLayer* whole = Seeded(CumulusCongestus, 0.3);
    // The cells of the deck with its ordinary limit are the measure for the rest of the test. More
    // than five clouds are needed for half of the cells to leave room for some clouds and not for
    // others.
    double cells = 0.0;
    for (std::size_t i = 0; i < Clouds(whole).size(); ++i) cells += GridCells(CloudAt(whole, i));
    ASSERT_GT(Clouds(whole).size(), 5u);
    EXPECT_EQ(whole->GetSeedingShortfall(), nullptr);

    // Builds the deck by hand because the factory cannot make the test's own class. The size,
    // altitude, density and seed match those of the deck from Seeded; if one differed, the clouds
    // could not be compared index by index. The deck joins the conditions before it is seeded.
    const auto seedBudgeted = [&](double budget) {
        auto* deck = new BudgetedCongestus(atmosphere_.GetFrameContext(), budget);
        deck->SetBaseLength(4000.0);
        deck->SetBaseWidth(4000.0);
        deck->SetThickness(100.0);
        deck->SetBaseAltitude(2000.0, true, nullptr);
        atmosphere_.GetConditions()->AddCloudLayer(deck);
        deck->SetDensity(0.3);
        deck->SetRandomSeed(11);
        EXPECT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
        return deck;
    };
    BudgetedCongestus* deck = seedBudgeted(cells / 2);
    double made = 0.0;
    // Equal positions at equal indexes show that the budget cuts the list short and does not pick
    // among the clouds: the deck holds the first clouds of the full one, in the same order.
    for (std::size_t i = 0; i < Clouds(deck).size(); ++i) {
        made += GridCells(CloudAt(deck, i));
        EXPECT_EQ(CloudAt(deck, i)->worldPosition, CloudAt(whole, i)->worldPosition) << i;
    }
    EXPECT_LE(made, cells / 2);
    // If the full deck has 80000 cells, the budget is 40000 and the clouds made must come to more
    // than 20000. Without this lower limit, a deck that gave up at its first cloud would pass.
    EXPECT_GT(made, cells / 4) << "it stops when the budget is spent, not before";
    EXPECT_LT(deck->GetCoverage(), whole->GetCoverage());
    ASSERT_NE(deck->GetSeedingShortfall(), nullptr);
    // Copied into a string, so the checks do not depend on how long the deck keeps its text.
    std::string said = deck->GetSeedingShortfall();
    const std::string clouds = std::to_string(Clouds(deck).size());
    // The figures are worked out again from the clouds themselves: 4000 m is written as 4.0 km,
    // and 100000 cells at 73 bytes each are 7.3 MB, written as 7. The last part is wrapped in
    // std::string because a braced list in a range-for needs one element type.
    for (const std::string& part :
         {"The cumulus-congestus deck of 4.0 x 4.0 km at density 0.30 holds " + clouds + " clouds covering ",
          "more would pass the " + Whole(cells / 2) + " voxels a seeding may grow; its clouds have " + Whole(made),
          Whole(made * 73 / 1e6) + " MB of the deck's record", std::string("\"cumulus-congestus-voxel-dimension\"")})
        EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;
    EXPECT_EQ(said.find("initial"), std::string::npos) << "no more steps than the budget's: " << said;

    // Clouds grown more steps than the budget's make as many fewer cells.
    Welkara::Configuration::Set("cumulus-congestus-initial-evolve", "40");
    // The budget is stated for 20 steps, so at 40 steps a cloud it shrinks by 20/40. With 80000
    // cells in the full deck, the 40000 passed in become 20000, and the clouds must come to more
    // than 10000. The message is expected to give both figures.
    deck = seedBudgeted(cells / 2);
    made = 0.0;
    for (std::size_t i = 0; i < Clouds(deck).size(); ++i) made += GridCells(CloudAt(deck, i));
    EXPECT_LE(made, cells / 4);
    EXPECT_GT(made, cells / 8);
    ASSERT_NE(deck->GetSeedingShortfall(), nullptr);
    said = deck->GetSeedingShortfall();
    for (const std::string& part : {"more would pass the " + Whole(cells / 4) + " voxels a seeding may grow at 40 " +
                                        "initial steps a cloud (" + Whole(cells / 2) + " at 20)",
                                    std::string("or fewer initial steps (\"cumulus-congestus-initial-evolve\")")})
        EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;

    // A seeding that makes every cloud of its density says nothing.
    deck->SetDensity(0.02);
    // This reseeds the deck that has just reported a shortfall, so it also checks that a complete
    // seeding clears the earlier message.
    ASSERT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    EXPECT_FALSE(Clouds(deck).empty());
    EXPECT_EQ(deck->GetSeedingShortfall(), nullptr);

    // Metre voxels over a deck 200 km on a side: a coverage grid of 4e10
    // cells, more than int can count, is counted in larger cells.
    Welkara::Configuration::Set("cumulus-congestus-voxel-dimension", "1");
    // Small clouds let many fit the small budget: a cube of 8 m a side has 512 one-metre cells,
    // and 20000 cells hold 39 of those.
    Welkara::Configuration::Set("cumulus-congestus-generation-min-size", "4");
    Welkara::Configuration::Set("cumulus-congestus-generation-max-size", "8");
    auto* wide = new BudgetedCongestus(atmosphere_.GetFrameContext(), 20000.0);
    // Confirms that the setting reached the deck. With the usual 100 m voxels the coverage grid
    // would be small enough to count in an int, and the rest would prove nothing.
    ASSERT_DOUBLE_EQ(wide->GetParameters().voxelDimension, 1.0);
    ASSERT_TRUE(wide->SetBaseLength(Welkara::CloudLayer::kMaxBaseSize) &&
                wide->SetBaseWidth(Welkara::CloudLayer::kMaxBaseSize));
    wide->SetBaseAltitude(2000.0, true, nullptr);
    atmosphere_.GetConditions()->AddCloudLayer(wide);
    // Full density over such a deck asks for far more cloud than 20000 cells can hold, so it is
    // the budget that ends this seeding and not the coverage.
    wide->SetDensity(1.0);
    ASSERT_TRUE(wide->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    made = 0.0;
    for (std::size_t i = 0; i < Clouds(wide).size(); ++i) made += GridCells(CloudAt(wide, i));
    EXPECT_GT(Clouds(wide).size(), 10u);
    EXPECT_LE(made, 20000.0);
}

TEST_F(CumulusDeckTest, TheSameSeedGivesTheSameClouds)
{
    Welkara::CumulusCloudLayer* a = Seeded(CumulusCongestus, 0.2, 5);
    Welkara::CumulusCloudLayer* b = Seeded(CumulusCongestus, 0.2, 5);
    Welkara::CumulusCloudLayer* c = Seeded(CumulusCongestus, 0.2, 6);
    ASSERT_EQ(Clouds(a).size(), Clouds(b).size());
    // Two seeds may happen to give the same number of clouds, so the positions are compared too,
    // further down. One difference of either kind is enough.
    bool differs = Clouds(a).size() != Clouds(c).size();
    for (std::size_t i = 0; i < Clouds(a).size(); ++i) {
        const CumulusCloud* x = CloudAt(a, i);
        const CumulusCloud* y = CloudAt(b, i);
        EXPECT_EQ(x->worldPosition, y->worldPosition);
        ASSERT_EQ(x->GetCountX() * x->GetCountY() * x->GetCountZ(), y->GetCountX() * y->GetCountY() * y->GetCountZ());
        for (int v = 0; v < x->GetCountX(); ++v)
            for (int k = 0; k < x->GetCountY(); ++k) {
                // GetVoxel takes the column, then the depth, then the height, although the counts
                // are named X, Y and Z. Here v runs over the width and k over the height, in the
                // slice at half the depth.
                const Voxel* xv = x->GetVoxel(v, x->GetCountZ() / 2, k);
                const Voxel* yv = y->GetVoxel(v, x->GetCountZ() / 2, k);
                ASSERT_EQ(xv == nullptr, yv == nullptr);
                // A grid cell may have no voxel. The check before this has shown that both clouds
                // then lack it, so there is nothing to compare.
                if (!xv) continue;
                float p[3], q[3];
                xv->GetPosition(p);
                yv->GetPosition(q);
                EXPECT_EQ(p[0], q[0]);
                EXPECT_EQ(xv->flags, yv->flags);
            }
        // The deck from the other seed may hold fewer clouds, so the index is checked before it is
        // used there.
        if (i < Clouds(c).size()) differs = differs || x->worldPosition != CloudAt(c, i)->worldPosition;
    }
    EXPECT_TRUE(differs) << "another seed, other clouds";
}

TEST_F(CumulusDeckTest, ADecksCloudsComeFromItsSeedWhateverElseDrawsAndInWhateverOrderDecksGrow)
{
    // Returns copies of the positions, because the reseeds below replace the clouds they came
    // from.
    auto positions = [this](Welkara::CumulusCloudLayer* deck) {
        std::vector<Vector3> out;
        for (std::size_t i = 0; i < Clouds(deck).size(); ++i) out.push_back(CloudAt(deck, i)->worldPosition);
        return out;
    };
    Welkara::CumulusCloudLayer* first = Seeded(CumulusCongestus, 0.2, 5);
    Welkara::CumulusCloudLayer* second = Seeded(CumulusMediocris, 0.2, 9);
    const std::vector<Vector3> firstClouds = positions(first), secondClouds = positions(second);
    ASSERT_FALSE(firstClouds.empty());
    // Again the other way round, with the atmosphere's numbers drawn in between.
    for (int i = 0; i < 1000; ++i) atmosphere_.GetRandomNumberGenerator()->UniformRandomDouble();
    // The second deck now goes first, with the shared generator moved on by 1000 draws. Equal
    // positions afterwards mean that a seeding starts again from the deck's own seed, and takes
    // nothing from the shared generator or from where the last seeding left off.
    ASSERT_TRUE(second->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    atmosphere_.GetRandomNumberGenerator()->UniformRandomDouble();
    ASSERT_TRUE(first->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    EXPECT_EQ(positions(first), firstClouds);
    EXPECT_EQ(positions(second), secondClouds);

    // A new deck takes its seed from the atmosphere's generator: decks made
    // alike from a generator seeded alike grow alike; the next deck differs.
    atmosphere_.GetRandomNumberGenerator()->Seed(21);
    // Making a deck moves the atmosphere's generator on, so the number of decks made since
    // Seed(21) matters: the first takes this value and the second a different one. An extra
    // MakeDeck between the Seed call below and its check would break the comparison.
    const int seed = MakeDeck()->GetRandomSeed();
    EXPECT_NE(MakeDeck()->GetRandomSeed(), seed);
    atmosphere_.GetRandomNumberGenerator()->Seed(21);
    EXPECT_EQ(MakeDeck()->GetRandomSeed(), seed);
}

TEST_F(CumulusDeckTest, GrownOnAnotherThreadADeckHasTheCloudsSeedingGivesItAndNothingBeforeItsFinish)
{
    // Goes to the factory directly and leaves the deck out of the conditions, so that the caller
    // can add it once its clouds are there. Both decks get the same settings and seed, as the test
    // compares their clouds.
    auto make = [this] {
        auto* deck = dynamic_cast<Welkara::CumulusCloudLayer*>(
            Welkara::CloudLayerFactory::Create(CumulusCongestus, &atmosphere_));
        deck->SetBaseLength(4000.0);
        deck->SetBaseWidth(4000.0);
        deck->SetThickness(100.0);
        deck->SetDensity(0.3);
        deck->SetBaseAltitude(2000.0, true, nullptr);
        deck->SetRandomSeed(4);
        return deck;
    };
    // Writes two entries for each cloud: its position, then a vector holding the count of drawn
    // voxels and the count of voxels with a vertex buffer. Comparing two lists thus covers the
    // number of clouds, their places and their contents in one check.
    auto shape = [this](Welkara::CumulusCloudLayer* deck) {
        std::vector<Vector3> out;
        for (std::size_t i = 0; i < Clouds(deck).size(); ++i) {
            const CumulusCloud* cloud = CloudAt(deck, i);
            out.push_back(cloud->worldPosition);
            int drawn = 0, withVertices = 0;
            for (int x = 0; x < cloud->GetCountX(); ++x)
                for (int z = 0; z < cloud->GetCountZ(); ++z)
                    for (int y = 0; y < cloud->GetCountY(); ++y)
                        if (const Voxel* voxel = cloud->GetVoxel(x, z, y)) {
                            // Each condition adds 1 or 0. A voxel that is vanishing still counts
                            // as drawn.
                            drawn += voxel->Has(Voxel::kCloud) || voxel->Has(Voxel::kVanishing);
                            withVertices += voxel->GetSharedBuffer() != nullptr;
                        }
            out.push_back(Vector3(drawn, withVertices, 0.0));
        }
        return out;
    };
    Welkara::CumulusCloudLayer* seeded = make();
    ASSERT_TRUE(seeded->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    atmosphere_.GetConditions()->AddCloudLayer(seeded);
    const std::vector<Vector3> expected = shape(seeded);
    ASSERT_FALSE(expected.empty());

    Welkara::CumulusCloudLayer* deck = make();
    // Growth has three steps in a fixed order: BeginGrowth on the drawing thread, Grow on the
    // worker, and FinishGrowth back on the drawing thread once the worker is done. The clouds and
    // the texture become visible to the stream in the last step.
    ASSERT_TRUE(deck->BeginGrowth(&atmosphere_, nullptr));
    const int textures = folder_.Control()->liveTextures;
    std::thread worker([deck] { deck->Grow(); });
    // The drawing thread goes on meanwhile: its camera, its wind, its numbers.
    while (!deck->IsGrown()) {
        // Everything touched here is shared state that could alter the clouds if Grow read it: the
        // camera, the generator, and a 30 m/s wind that would lean them. The match with the seeded
        // deck at the end shows that it does not. The loop may run few times, or not at all, if
        // the worker is quick.
        Stream()->GetCamera()->LookAt(Vector3(0, 10, 0), Vector3(1, 10, -1), Vector3(0, 1, 0));
        atmosphere_.GetRandomNumberGenerator()->UniformRandomDouble();
        Welkara::WindVolume wind;
        wind.SetWindSpeed(30.0);
        atmosphere_.GetConditions()->AddWindVolume(wind);
        atmosphere_.GetConditions()->RemoveAllWindVolumes();
    }
    // The join comes before the clouds are read, so that what the worker wrote is complete and
    // visible to this thread.
    worker.join();
    EXPECT_TRUE(Clouds(deck).empty()) << "the stream has no clouds before the finish";
    EXPECT_EQ(folder_.Control()->liveTextures, textures) << "nor its texture";
    ASSERT_TRUE(deck->FinishGrowth());
    atmosphere_.GetConditions()->AddCloudLayer(deck);
    EXPECT_EQ(folder_.Control()->liveTextures, textures + 1);
    EXPECT_EQ(shape(deck), expected) << "the same clouds, their drawn voxels with vertices";
}

TEST_F(CumulusDeckTest, CloudsLeanTheWayTheWindCarriesTheDeck)
{
    struct Case {
        double direction;
        Vector3 downwind; // where the conditions' drift carries the deck
    };
    for (const Case& c : {Case{0.0, Vector3(0, 0, 1)}, Case{90.0, Vector3(-1, 0, 0)}, Case{270.0, Vector3(1, 0, 0)}}) {
        Welkara::WindVolume wind;
        wind.SetMinAltitude(0.0);
        wind.SetMaxAltitude(20000.0);
        wind.SetWindSpeed(20.0);
        wind.SetDirection(c.direction);
        // Takes away the wind of the previous case. Left in place, it would blow along with the
        // new one and turn the lean away from the expected direction.
        atmosphere_.GetConditions()->RemoveAllWindVolumes();
        atmosphere_.GetConditions()->AddWindVolume(wind);
        Welkara::CumulusCloudLayer* deck = MakeDeck(CumulusCongestus);
        deck->SetThickness(1500.0);
        deck->SetDensity(0.3);
        deck->SetRandomSeed(8);
        // The second argument says whether the deck goes on growing. These decks take ten steps
        // while seeding and then stay as they are.
        deck->SetGrowthAnimation(0.1, false, 10, 10);
        ASSERT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
        ASSERT_FALSE(Clouds(deck).empty());

        // A column's voxels stand one above the other in a calm: the offset
        // between its highest and lowest is the lean.
        Vector3 lean(0, 0, 0);
        for (std::size_t n = 0; n < Clouds(deck).size(); ++n) {
            const CumulusCloud* cloud = CloudAt(deck, n);
            for (int i = 0; i < cloud->GetCountX(); ++i)
                for (int j = 0; j < cloud->GetCountZ(); ++j) {
                    // Going up the column, low keeps the first voxel found and high the last. They
                    // are equal when the column has a single voxel, or null both when it has none,
                    // and neither case shows a lean.
                    const Voxel* low = nullptr;
                    const Voxel* high = nullptr;
                    for (int k = 0; k < cloud->GetCountY(); ++k)
                        if (const Voxel* voxel = cloud->GetVoxel(i, j, k)) {
                            if (!low) low = voxel;
                            high = voxel;
                        }
                    if (low == high) continue;
                    float a[3], b[3];
                    low->GetPosition(a);
                    high->GetPosition(b);
                    // The offsets are summed over the columns of all the deck's clouds, so a small
                    // irregularity in one column counts for little. The height is left at zero, as
                    // only the horizontal direction is wanted.
                    lean = lean + Vector3(b[0] - a[0], 0, b[2] - a[2]);
                }
        }
        const double length = std::sqrt(lean.x * lean.x + lean.z * lean.z);
        ASSERT_GT(length, 0.0) << c.direction;
        // The dot product divided by the length is the cosine of the angle between the lean and
        // the drift. Above 0.999 means within about 2.6 degrees. The check for a length above zero
        // has already ruled out a division by zero.
        EXPECT_GT((lean.x * c.downwind.x + lean.z * c.downwind.z) / length, 0.999) << c.direction;
    }
}

TEST_F(CumulusDeckTest, TheCloudsOfADeckThatDoesNotGrowKeepOnlyTheVoxelsTheyDraw)
{
    // Alike decks grown ten steps, one to grow on, one not.
    auto voxels = [this](bool grows, int* present, int* drawn) {
        Welkara::CumulusCloudLayer* deck = MakeDeck(CumulusCongestus);
        deck->SetDensity(0.3);
        deck->SetRandomSeed(8);
        deck->SetGrowthAnimation(0.1, grows, 10, 10);
        // A failed ASSERT in a lambda leaves the lambda and not the test. The counts then keep the
        // zeros they started with.
        ASSERT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
        *present = *drawn = 0;
        for (std::size_t c = 0; c < Clouds(deck).size(); ++c) {
            const CumulusCloud* cloud = CloudAt(deck, c);
            for (int x = 0; x < cloud->GetCountX(); ++x)
                for (int z = 0; z < cloud->GetCountZ(); ++z)
                    for (int y = 0; y < cloud->GetCountY(); ++y)
                        if (const Voxel* voxel = cloud->GetVoxel(x, z, y)) {
                            ++*present;
                            *drawn += voxel->Has(Voxel::kCloud) || voxel->Has(Voxel::kVanishing);
                        }
        }
    };
    int stillPresent = 0, stillDrawn = 0, growingPresent = 0, growingDrawn = 0;
    voxels(false, &stillPresent, &stillDrawn);
    voxels(true, &growingPresent, &growingDrawn);
    ASSERT_GT(stillDrawn, 0);
    EXPECT_EQ(stillDrawn, growingDrawn) << "the same clouds";
    // A deck that will not grow gives up the voxels it does not draw, so the two counts agree. The
    // drawn counts of both decks are compared first, to show that this costs no visible cloud.
    EXPECT_EQ(stillPresent, stillDrawn);
    EXPECT_GT(growingPresent, growingDrawn) << "a growing deck keeps the voxels its clouds may grow into";
}

TEST_F(CumulusDeckTest, ToweringCumulusRisesHigherThanMediocris)
{
    Welkara::CumulusCloudLayer* towering = Seeded(ToweringCumulus, 0.2);
    Welkara::CumulusCloudLayer* mediocris = Seeded(CumulusMediocris, 0.2);
    ASSERT_FALSE(Clouds(towering).empty());
    ASSERT_FALSE(Clouds(mediocris).empty());
    EXPECT_GT(towering->GetThickness(), 2.0 * mediocris->GetThickness());
    // Towering clouds turn their puffs together from further out, with their own flattening.
    Welkara::Configuration::Set("cumulus-voxel-flattening", "0.7");
    // Both clouds are built on the same towering deck, with the same arguments and the same
    // setting of 0.7. The differences checked here therefore come from the cloud's class and not
    // from its deck.
    Welkara::ToweringCumulusCloud cloud(towering, 0.5, true, false, Stream());
    EXPECT_DOUBLE_EQ(cloud.GetOrientationRadiusFactor(), 0.5);
    EXPECT_FLOAT_EQ(cloud.GetFlattening(), 1.0f);
    Welkara::CumulusCongestusCloud congestus(towering, 0.5, true, false, Stream());
    EXPECT_DOUBLE_EQ(congestus.GetOrientationRadiusFactor(), 0.25);
    EXPECT_FLOAT_EQ(congestus.GetFlattening(), 0.7f);
}

TEST_F(CumulusDeckTest, AHeightFactorBeyondTenIsRefusedAndTheDeckSeedsAsAtOne)
{
    // nu 1e9 made clouds a billion times as tall as wide, their voxels as
    // wide, and each footprint was walked cell by cell, off the deck too: a
    // deck 3 km on a side seeded for over a minute.
    const auto shapes = [&](Welkara::CumulusCloudLayer* deck) {
        // A row holds x, y, z, width, depth and height in that order. The code below picks the
        // width as element 3 and the height as element 5, so the order must not change.
        std::vector<std::vector<double>> out;
        for (std::size_t i = 0; i < Clouds(deck).size(); ++i) {
            double w = 0, d = 0, h = 0;
            CloudAt(deck, i)->GetSize(&w, &d, &h);
            const Vector3& p = CloudAt(deck, i)->worldPosition;
            out.push_back({p.x, p.y, p.z, w, d, h});
        }
        return out;
    };
    // The congestus settings give no factor: 1.
    const auto atOne = shapes(Seeded(CumulusCongestus, 0.3));
    ASSERT_FALSE(atOne.empty());
    for (const std::string value : {"1e9", "10.5", "-1"}) {
        SCOPED_TRACE(value);
        Welkara::Configuration::Set("cumulus-congestus-generation-nu", value.c_str());
        // Made afresh for each value, so it holds the messages of one seeding. Comparing the whole
        // list then shows that the refusal is reported once and that nothing else is said.
        TestSupport::MessageCapture messages;
        EXPECT_EQ(shapes(Seeded(CumulusCongestus, 0.3)), atOne);
        EXPECT_EQ(messages.debug, std::vector<std::string>{"Welkara: cumulus-congestus-generation-nu must be from 0 to "
                                                           "10 (got " + value + "); using 1.\n"});
    }
    Welkara::Configuration::Set("cumulus-congestus-generation-nu", "10");
    TestSupport::MessageCapture messages;
    const auto atTen = shapes(Seeded(CumulusCongestus, 0.3));
    EXPECT_TRUE(messages.debug.empty()) << messages.DebugText();
    const auto tallest = [](const std::vector<std::vector<double>>& clouds) {
        double h = 0.0;
        for (const auto& cloud : clouds) h = std::max(h, cloud[5]);
        return h;
    };
    // Ten is itself allowed, as the empty message list shows. Asking for five times the height,
    // and not the full ten, leaves room for clouds that do not scale exactly.
    EXPECT_GT(tallest(atTen), 5.0 * tallest(atOne)) << "ten is taken";

    // Clouds made as tall another way (a steep negative beta makes the
    // smaller ones up to 1e21 times taller) are as wide, and their
    // footprints are walked on the deck alone.
    Welkara::Configuration::Set("cumulus-congestus-generation-nu", "1");
    Welkara::Configuration::Set("cumulus-congestus-generation-beta", "-72");
    const auto wide = shapes(Seeded(CumulusCongestus, 0.3));
    double widest = 0.0;
    for (const auto& cloud : wide) widest = std::max(widest, cloud[3]);
    // The limit is 4e9 m, a million times the deck's own side. It confirms that the settings
    // really made such clouds, without which the seeding would not have been tested on huge
    // footprints.
    EXPECT_GT(widest, 1e6 * 4000.0) << "a footprint of a billion cells a side and more";
    EXPECT_LT(wide.size(), atOne.size()) << "a few such clouds cover the deck";
}

TEST_F(CumulusDeckTest, AddCloudAtPlacesOneCloudInsideTheDeck)
{
    Welkara::CumulusCloudLayer* deck = MakeDeck();
    // Moves the deck off the origin, so that the checks can tell a position relative to the deck
    // from one in the world.
    deck->SetLayerPosition(500.0, -300.0, nullptr);
    const double nan = std::nan("");
    struct Case {
        Vector3 position, size;
    };
    // The first five cases each break one limit narrowly: 2001 m is just beyond half the side of
    // 4000 m, -1 is just under the base, and 99 m is just under one voxel of 100 m.
    for (const Case& c : {Case{Vector3(2001, 0, 0), Vector3(500, 500, 500)},
                          Case{Vector3(0, 0, -2001), Vector3(500, 500, 500)},
                          Case{Vector3(0, -1, 0), Vector3(500, 500, 500)},
                          Case{Vector3(0, 0, 0), Vector3(500, 99, 500)},
                          Case{Vector3(0, 0, 0), Vector3(99, 500, 500)},
                          // Clouds at NaN, and sizes no deck can hold.
                          Case{Vector3(nan, 0, 0), Vector3(500, 500, 500)},
                          Case{Vector3(0, nan, 0), Vector3(500, 500, 500)},
                          Case{Vector3(0, 0, nan), Vector3(500, 500, 500)},
                          Case{Vector3(0, 1e300, 0), Vector3(500, 500, 500)},
                          Case{Vector3(0, 0, 0), Vector3(500, nan, 500)},
                          Case{Vector3(0, 0, 0), Vector3(HUGE_VAL, 500, 500)},
                          Case{Vector3(0, 0, 0), Vector3(500, 500, 1e300)}}) {
        EXPECT_FALSE(deck->AddCloudAt(*atmosphere_.GetFrameContext(), c.position, c.size, nullptr))
            << c.position.x << " " << c.position.y << " " << c.position.z << " " << c.size.x << " " << c.size.y
            << " " << c.size.z;
    }
    EXPECT_TRUE(Clouds(deck).empty());

    ASSERT_TRUE(
        deck->AddCloudAt(*atmosphere_.GetFrameContext(), Vector3(1000, 50, -700), Vector3(500, 600, 400), nullptr));
    ASSERT_EQ(Clouds(deck).size(), 1u);
    const CumulusCloud* cloud = CloudAt(deck, 0);
    // The position given is relative to the deck's centre and base: 1000 + 500, 50 + 2000 and -700
    // - 300 give the world position. The layer offset keeps the values as they were passed in.
    EXPECT_EQ(cloud->worldPosition, Vector3(1500, 2050, -1000));
    EXPECT_EQ(cloud->layerOffset, Vector3(1000, 50, -700));
    EXPECT_TRUE(cloud->needsReposition);
    // The height of 600 m over voxels of 100 m gives six layers.
    EXPECT_EQ(cloud->GetCountY(), 6);
    EXPECT_DOUBLE_EQ(deck->GetThickness(), 0.0) << "single clouds leave the thickness";
}

TEST_F(CumulusDeckTest, TheLuminanceTextureComesWithSeeding)
{
    Welkara::CumulusCloudLayer* deck = MakeDeck();
    deck->SetLayerPosition(300.0, -200.0, nullptr);
    Welkara::Matrix4 matrix;
    EXPECT_FALSE(deck->GetLuminanceTextureMatrix(1, &matrix, nullptr));
    WelkaraRecording::Control* control = folder_.Control();
    ASSERT_NE(control, nullptr);
    const int textures = control->liveTextures;
    ASSERT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    ASSERT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    EXPECT_EQ(control->liveTextures, textures + 1) << "a reseed releases the old texture";
    ASSERT_TRUE(deck->GetLuminanceTextureMatrix(1, &matrix, nullptr));
    // The matrix takes world positions into the deck's own frame, so its translation is the deck's
    // position with the signs turned: 300 and -200 become -300 and 200.
    EXPECT_DOUBLE_EQ(matrix.elem[0][3], -300.0);
    EXPECT_DOUBLE_EQ(matrix.elem[2][3], 200.0);

    deck->SetWrapAroundCamera(true);
    deck->ApplyWindDisplacement(40.0, 0.0, -10.0, nullptr);
    ASSERT_TRUE(deck->GetLuminanceTextureMatrix(1, &matrix, nullptr));
    // Once the deck wraps around the camera, its own position of 300 and -200 no longer counts.
    // The translation is the wind's displacement alone, again with the signs turned.
    EXPECT_DOUBLE_EQ(matrix.elem[0][3], -40.0);
    EXPECT_DOUBLE_EQ(matrix.elem[2][3], 10.0);
}

// The luminance record under a deck removed without its records was taken by
// the next deck made at its address: a stratocumulus deck read it as its volume.
TEST_F(CumulusDeckTest, ADeckRemovedWithoutItsRecordsLeavesNoneUnderItsAddress)
{
    Welkara::CumulusCloudLayer* deck = Seeded(CumulusCongestus, 0.3);
    // Kept as a key for looking up the stream's records. After the removal below the deck may no
    // longer exist, so the pointer is passed on but not followed.
    const Welkara::CloudLayer* address = deck;
    Welkara::ThreadCameraStreamData* stream = Stream();
    // The record has to be there before the removal, or finding none afterwards would prove
    // nothing.
    ASSERT_NE(stream->GetUserData(address), nullptr) << "the luminance record";
    ASSERT_TRUE(stream->HasCloudLayerUserData(address));
    const int textures = folder_.Control()->liveTextures;

    EXPECT_TRUE(atmosphere_.GetConditions()->RemoveCloudLayer(deck->GetHandle(), nullptr, true, false));
    EXPECT_EQ(stream->GetUserData(address), nullptr);
    EXPECT_FALSE(stream->HasCloudLayerUserData(address));
    // Not released with the deck: the stream releases it when it goes.
    EXPECT_EQ(folder_.Control()->liveTextures, textures);
}

TEST_F(CumulusDeckTest, PremadeCloudsReplaceGeneratedOnesAtTheirOwnSize)
{
    const std::string sphere = "DEF Sphere1 Transform {\n  translation %X 0 0\n  children [\n    Shape {\n"
                               "      geometry Sphere { radius 50 }\n    }\n  ]\n}\n";
    std::string file = "#VRML V2.0 utf8\n\n";
    // Three spheres of radius 50 with centres 100 m apart just touch, and they make a cloud three
    // voxels wide. The files are written before the deck is made, so that it can find them.
    for (const char* x : {"0", "100", "200"}) {
        std::string s = sphere;
        s.replace(s.find("%X"), 2, x);
        file += s;
    }
    TestSupport::WriteFile(std::string(folder_.Path()) + "Clouds/cumulus-congestus/vrml/one.wrl", file);
    TestSupport::WriteFile(std::string(folder_.Path()) + "Clouds/cumulus-congestus/vrml/notes.txt", "no cloud");
    // Pre-made clouds add nothing to the coverage, so the density is never reached and this limit
    // is what ends the extra runs.
    Welkara::Configuration::Set("cumulus-max-extra-generation-runs", "2");
    Welkara::CumulusCloudLayer* deck = Seeded(CumulusCongestus, 0.2);
    ASSERT_EQ(deck->GetPremadeFiles().size(), 1u);
    EXPECT_EQ(deck->GetPremadeFiles()[0], "Clouds/cumulus-congestus/vrml/one.wrl");
    ASSERT_FALSE(Clouds(deck).empty());
    EXPECT_EQ(deck->GetCoverage(), 0.0f) << "pre-made clouds mark no coverage";
    for (std::size_t i = 0; i < Clouds(deck).size(); ++i) {
        const CumulusCloud* cloud = CloudAt(deck, i);
        ASSERT_EQ(cloud->GetCountX(), 3);
        // The voxel size comes from the radius of the spheres in the file, not from the deck's 100
        // m voxels.
        EXPECT_DOUBLE_EQ(cloud->GetVoxelSize(), 50.0);
        float p[3];
        cloud->GetVoxel(0, 0, 0)->GetPosition(p);
        // The spheres stand at 0, 100 and 200, so the middle is at 100 and the first voxel moves
        // to 0 - 100 = -100.
        EXPECT_FLOAT_EQ(p[0], -100.0f) << "centred on its base";
        EXPECT_TRUE(cloud->GetVoxel(2, 0, 0)->Has(Voxel::kCloud));
    }
}

// The clouds' drawing over the recording back-end.
class CumulusDrawTest : public CumulusDeckTest {
protected:
    // Sends one pass to the deck and returns what Draw reports: for the lighting pass 0, false
    // means there was nothing to relight. The view source is a local that the record refers to, so
    // the record must not be kept beyond this call.
    bool DeckDraw(Welkara::CloudLayer* deck, int pass, bool force = false)
    {
        Welkara::Camera* camera = Stream()->GetCamera();
        Welkara::ViewPositionSource view(camera);
        Welkara::CloudPass record =
            WelkaraTest::DeckPass(pass, light_, colour_, Stream(), atmosphere_.GetFrameContext(), camera, &view);
        record.forceRelight = force;
        record.nowMs = timer_.now;
        record.sky = Stream()->GetSky();
        return Welkara::CloudDeck::Of(deck)->Draw(record);
    }
    // Stays the same from pass to pass, so a second lighting pass sees a light that has not moved.
    // A test that wants the clouds lit again has to force it.
    Vector3 light_{0, 1, 0};
    Welkara::Color colour_{1, 1, 1, 1};
};

TEST_F(CumulusDrawTest, PassesLightOnceAndQueueEveryFrameThenTheRendererDrawsCompiledPuffs)
{
    Welkara::CumulusCloudLayer* deck = MakeDeck();
    ASSERT_TRUE(
        deck->AddCloudAt(*atmosphere_.GetFrameContext(), Vector3(0, 0, -1500), Vector3(500, 500, 500), nullptr));
    CumulusCloud* cloud = CloudAt(deck, 0);
    for (int step = 0; step < 6; ++step)
        cloud->GrowthStep(0, atmosphere_.GetRandomNumberGenerator(), Stream()->GetBillboardBufferProvider(), Stream());
    // Cleared so that this flag cannot be what makes the first pass light the cloud. That pass
    // must do so because the cloud has not been lit yet.
    cloud->lightingDirty = false;

    ASSERT_TRUE(DeckDraw(deck, 0));
    // The cloud is 5 x 5 x 5 voxels, so this is the middle of its top layer, given as column,
    // depth and height.
    const float litTop = cloud->GetVoxel(2, 2, 4)->GetLitColor().r;
    EXPECT_GT(litTop, 0.0f);
    EXPECT_FALSE(DeckDraw(deck, 0)) << "the light has not moved";
    EXPECT_FALSE(cloud->UpdateForPass(0, nullptr, &light_, &colour_, false, nullptr, false, nullptr, Stream()));

    Welkara::Renderer* renderer = Stream()->GetRenderer();
    // Emptied first, so that the one entry found afterwards can only come from this pass.
    renderer->ClearRenderables();
    ASSERT_TRUE(DeckDraw(deck, 1));
    ASSERT_EQ(renderer->GetRenderables().size(), 1u);
    EXPECT_EQ(renderer->GetRenderables()[0], cloud);

    Welkara::Camera* camera = Stream()->GetCamera();
    Welkara::BillboardMatrixSource source(camera);
    cloud->Draw(atmosphere_.GetFrameContext(), camera, camera, &source, nullptr, false, Stream());
    ASSERT_NE(cloud->GetBatches(), nullptr);
    const std::size_t visible = cloud->GetVisibleVoxels().size();
    ASSERT_GT(visible, 0u);
    int indices = 0;
    for (const Welkara::QuadBatch* batch : cloud->GetBatches()->GetBatches()) indices += batch->GetIndexCount();
    // With 40 visible puffs, for example, the batches must hold 240 indices between them, however
    // the puffs are divided among the batches.
    EXPECT_EQ(indices, static_cast<int>(6 * visible)) << "one strip of six indices per visible puff";
    EXPECT_FALSE(cloud->GetVoxelsChanged());
    // Far puffs first.
    const Vector3 eye = camera->GetPosition();
    // Starts above any distance that occurs here, so the first puff passes. Squared distances sort
    // in the same order as plain ones, and equal ones are allowed, as the grid is regular.
    double previous = 1e300;
    for (const Voxel* voxel : cloud->GetVisibleVoxels()) {
        float p[3];
        voxel->GetPosition(p);
        const double distance = (cloud->worldPosition + Vector3(p[0], p[1], p[2]) - eye).SquaredLength();
        EXPECT_LE(distance, previous);
        previous = distance;
    }
    // Unmoved, the cloud draws its batches as they are.
    const Welkara::QuadBatches* compiled = cloud->GetBatches();
    cloud->Draw(atmosphere_.GetFrameContext(), camera, camera, &source, nullptr, false, Stream());
    EXPECT_EQ(cloud->GetBatches(), compiled);
}

TEST_F(CumulusDrawTest, ACloudNoViewDrawsRelightsWithTheVisiblePuffsOfItsVoxelsAsTheyGrow)
{
    Welkara::CumulusCloudLayer* deck = MakeDeck();
    ASSERT_TRUE(
        deck->AddCloudAt(*atmosphere_.GetFrameContext(), Vector3(0, 0, -1500), Vector3(500, 500, 500), nullptr));
    CumulusCloud* cloud = CloudAt(deck, 0);
    Welkara::RandomNumberGenerator* random = atmosphere_.GetRandomNumberGenerator();
    Welkara::BillboardBufferProvider* provider = Stream()->GetBillboardBufferProvider();
    // The voxels on the grid's faces that are drawn (no face voxel is inside the cloud).
    auto drawnFaces = [&] {
        std::vector<const Voxel*> drawn;
        const int nx = cloud->GetCountX(), ny = cloud->GetCountY(), nz = cloud->GetCountZ();
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nz; ++j)
                for (int k = 0; k < ny; ++k) {
                    const Voxel* voxel = cloud->GetVoxel(i, j, k);
                    const bool face = i == 0 || j == 0 || k == 0 || i == nx - 1 || j == nz - 1 || k == ny - 1;
                    if (face && voxel && (voxel->Has(Voxel::kCloud) || voxel->Has(Voxel::kVanishing)))
                        drawn.push_back(voxel);
                }
        return drawn;
    };
    // Relit and never drawn, the cloud's puffs are those its voxels draw now.
    auto expectPuffsOfItsVoxels = [&](const char* when) {
        // Relighting is forced because neither the light nor its colour changes in this test. The
        // two loops then check both directions: no visible puff belongs to a voxel that is not
        // drawn, and no drawn voxel on a face is left out.
        ASSERT_TRUE(cloud->UpdateForPass(0, nullptr, &light_, &colour_, true, nullptr, false, nullptr, Stream()));
        const auto& visible = cloud->GetVisibleVoxels();
        for (const Voxel* voxel : visible)
            EXPECT_TRUE(voxel->Has(Voxel::kCloud) || voxel->Has(Voxel::kVanishing)) << when;
        for (const Voxel* voxel : drawnFaces())
            EXPECT_NE(std::find(visible.begin(), visible.end(), voxel), visible.end()) << when;
    };
    unsigned now = 0;
    for (int step = 0; step < 6; ++step) cloud->GrowthStep(now, random, provider, Stream());
    expectPuffsOfItsVoxels("grown");
    expectPuffsOfItsVoxels("relit again");
    const std::vector<const Voxel*> before = drawnFaces();
    // Steps the clock by a second at a time until the set of drawn face voxels changes. The limit
    // of 100000 ms allows at most 100 steps, so a cloud that has stopped changing fails the check
    // below and does not hang the test.
    while (drawnFaces() == before && now < 100000) {
        now += 1000;
        cloud->GrowthStep(now, random, provider, Stream());
    }
    ASSERT_NE(drawnFaces(), before) << "the steps changed the cloud";
    expectPuffsOfItsVoxels("grown on");
}

TEST_F(CumulusDrawTest, TheHostsRunnerLightsADecksCloudsAsTheDrawingThreadDoes)
{
    // Two decks of the same clouds, each lit whole by its first lighting
    // pass: the first on the drawing thread, the second through the runner
    // the atmosphere was handed.
    Welkara::Configuration::Set("cumulus-congestus-initial-evolve", "6");
    auto deckOf = [&] {
        Welkara::CumulusCloudLayer* deck = MakeDeck();
        deck->SetBaseLength(8000.0);
        deck->SetBaseWidth(8000.0);
        deck->SetDensity(0.5);
        deck->SetRandomSeed(3);
        EXPECT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
        return deck;
    };
    Welkara::CumulusCloudLayer* inline_ = deckOf();
    // The first deck is lit before the second one exists and before a runner is set, so its
    // colours come from the drawing thread alone.
    atmosphere_.UpdateCloudLighting(nullptr);
    Welkara::CumulusCloudLayer* handed = deckOf();
    WelkaraTest::TwoThreadRunner runner;
    atmosphere_.SetJobRunner(&runner);
    atmosphere_.UpdateCloudLighting(nullptr);
    // The runner is a local and the atmosphere outlives it, so the pointer is taken back before
    // the test ends.
    atmosphere_.SetJobRunner(nullptr);

    ASSERT_EQ(Clouds(handed).size(), Clouds(inline_).size());
    ASSERT_GE(Clouds(handed).size(), 32u) << "enough clouds to be handed out";
    // One set, as large as the second deck: the first deck's clouds are already lit and are not
    // handed out again.
    EXPECT_EQ(runner.sets, std::vector<std::size_t>{Clouds(handed).size()});
    int lit = 0;
    for (std::size_t c = 0; c < Clouds(handed).size(); ++c) {
        const CumulusCloud* a = CloudAt(inline_, c);
        const CumulusCloud* b = CloudAt(handed, c);
        ASSERT_EQ(a->GetCellCount(), b->GetCellCount()) << c;
        for (int i = 0; i < a->GetCountX(); ++i)
            for (int j = 0; j < a->GetCountZ(); ++j)
                for (int k = 0; k < a->GetCountY(); ++k) {
                    const Voxel* va = a->GetVoxel(i, j, k);
                    const Voxel* vb = b->GetVoxel(i, j, k);
                    ASSERT_EQ(va == nullptr, vb == nullptr);
                    if (!va) continue;
                    const Welkara::Color ca = va->GetLitColor(), cb = vb->GetLitColor();
                    // The colours are compared exactly, without a tolerance, because sharing out
                    // the work must not change the result at all.
                    EXPECT_TRUE(ca.r == cb.r && ca.g == cb.g && ca.b == cb.b && ca.a == cb.a)
                        << "cloud " << c << " voxel " << i << " " << j << " " << k;
                    // An unlit voxel keeps a red of 1, so a lower value shows that lighting took
                    // place. Without this count, two decks that were both left unlit would match
                    // and pass.
                    lit += ca.r < 1.0f;
                }
    }
    EXPECT_GT(lit, 0) << "the voxels were lit";
}

TEST_F(CumulusDrawTest, ACloudWithoutCloudVoxelsIsNeitherLitNorQueued)
{
    Welkara::CumulusCloudLayer* deck = MakeDeck();
    ASSERT_TRUE(
        deck->AddCloudAt(*atmosphere_.GetFrameContext(), Vector3(0, 0, -1500), Vector3(500, 500, 500), nullptr));
    CumulusCloud* cloud = CloudAt(deck, 0);
    Stream()->GetRenderer()->ClearRenderables();
    // The cloud has been placed but has taken no growth step, so its voxels exist without any
    // cloud in them. Both passes still return true: the result does not say that something was lit
    // or queued, so the voxel's colour and the renderer's list are checked instead.
    EXPECT_TRUE(cloud->UpdateForPass(0, nullptr, &light_, &colour_, true, nullptr, false, nullptr, Stream()));
    EXPECT_EQ(cloud->GetVoxel(2, 2, 4)->GetLitColor().r, 1.0f) << "not lit";
    EXPECT_TRUE(cloud->UpdateForPass(1, nullptr, &light_, &colour_, false, nullptr, false, nullptr, Stream()));
    EXPECT_TRUE(Stream()->GetRenderer()->GetRenderables().empty());
}

} // namespace
