// The growth automaton: first states and seeds of each cloud class, the
// extinction rule, when clouds step, and clouds that grow and dissipate over
// simulated time with their puffs fading in and out, and the voxels that can
// never turn to cloud let go.
#include "support/CumulusFixture.h"

#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/SharedVertexBuffer.h>
#include <Welkara/Extension/VertexBuffer.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

using Welkara::CloudType::CumulusCongestus;
using Welkara::CloudType::CumulusMediocris;
using Welkara::CloudType::ToweringCumulus;
using Welkara::CumulusCloud;
using Welkara::Voxel;

// Walks the grid as x, z, then height, the argument order GetVoxel takes. A cell whose voxel has
// been let go returns null and counts as not having the flag, so whole and thinned clouds can be
// counted alike.
int CountFlag(const CumulusCloud& cloud, std::uint8_t flag)
{
    int n = 0;
    for (int i = 0; i < cloud.GetCountX(); ++i)
        for (int j = 0; j < cloud.GetCountZ(); ++j)
            for (int k = 0; k < cloud.GetCountY(); ++k) {
                const Voxel* voxel = cloud.GetVoxel(i, j, k);
                n += voxel && voxel->Has(flag) ? 1 : 0;
            }
    return n;
}

// The fade rate the voxel's billboard is drawn with; a voxel not yet drawn
// takes its slot for it.
float FadeRate(Voxel* voxel, Welkara::BillboardBufferProvider* provider)
{
    // This must come before the read, because the shared buffer and start index below belong to
    // the slot. It also means that asking for the rate leaves a so far undrawn voxel holding a
    // slot.
    voxel->AttachSlot(provider);
    Welkara::Vertex v[4];
    // A billboard takes four consecutive vertices from the start index; the rate of the first
    // stands for them all.
    voxel->GetSharedBuffer()->GetVertexBuffer()->Read(voxel->GetStartIndex(), v, 4);
    return v[0].fadeRate;
}

class GrowthTest : public CumulusTest::CumulusFixture {
protected:
    // Whole voxels of 100 m whatever the width.
    explicit GrowthTest(const std::string& settings = "cumulus-minimum-voxel-size-factor = 1\n")
        : CumulusFixture(settings)
    {
    }

    // The test owns the returned cloud. Sizes are in metres and give whole voxels, with the
    // remainder dropped: 450 makes 4 voxels of 100 m, 550 makes 5 and 150 makes 1. Each call sets
    // up a deck of its own.
    std::unique_ptr<CumulusCloud> Make(int type, double width, double height, double depth)
    {
        Welkara::CumulusCloudLayer* deck = MakeDeck(type);
        std::unique_ptr<CumulusCloud> cloud(deck->CreateCloud(0.5, true, false, Stream()));
        // A copy, so the three sizes below go to this cloud alone and the deck's own parameters
        // stay as configured.
        Welkara::CumulusCloudParameters p = deck->GetParameters();
        p.width = width;
        p.height = height;
        p.depth = depth;
        cloud->CreateVoxels(p, *atmosphere_.GetFrameContext(), Stream());
        return cloud;
    }
    // Goes straight to GrowthStep, past the checks UpdateGrowth makes on the switches and the
    // elapsed time, so a step runs whatever time is passed.
    void Step(CumulusCloud& cloud, unsigned now)
    {
        cloud.GrowthStep(now, atmosphere_.GetRandomNumberGenerator(), Stream()->GetBillboardBufferProvider(),
                         Stream());
    }
};

TEST_F(GrowthTest, EachClassSeedsItsActivationWhereItsShapeGrowsFrom)
{
    auto mediocris = Make(CumulusMediocris, 450, 450, 450);
    EXPECT_EQ(CountFlag(*mediocris, Voxel::kActivation), 1);
    // In a grid of 4 x 4 x 4 the centre is index 4 / 2 = 2 on each axis.
    EXPECT_TRUE(mediocris->GetVoxel(2, 2, 2)->Has(Voxel::kActivation)) << "the centre";
    EXPECT_EQ(CountFlag(*mediocris, Voxel::kCloud), 0);
    EXPECT_GT(CountFlag(*mediocris, Voxel::kVapor), 0);
    // A depth of 150 m leaves a single voxel along z, too thin for this class to get a seed at
    // all.
    EXPECT_EQ(CountFlag(*Make(CumulusMediocris, 450, 450, 150), Voxel::kActivation), 0) << "one voxel deep";

    for (int type : {CumulusCongestus, ToweringCumulus}) {
        auto cloud = Make(type, 450, 450, 450);
        EXPECT_EQ(CountFlag(*cloud, Voxel::kActivation), 4) << type;
        // The pairs are x and z columns at height 0. In a base 4 voxels wide and deep, the four
        // seeds stand at indices 1 and 3 on both axes.
        for (auto seed : {std::make_pair(1, 1), std::make_pair(1, 3), std::make_pair(3, 3), std::make_pair(3, 1)})
            EXPECT_TRUE(cloud->GetVoxel(seed.first, seed.second, 0)->Has(Voxel::kActivation)) << type;
        // The width and depth of 350 m give 3 columns each way. The height still gives 4 levels,
        // so it is the narrow base that leaves the cloud without seeds.
        EXPECT_EQ(CountFlag(*Make(type, 350, 450, 350), Voxel::kActivation), 0) << "3 x 3 columns";
    }

    // Congestus voxels jitter upward, towering ones stay on their levels.
    auto congestus = Make(CumulusCongestus, 850, 850, 850);
    auto towering = Make(ToweringCumulus, 850, 850, 850);
    // The lift is random, so one differing height among the eight levels is enough; asking for it
    // on every level could fail by chance.
    bool lifted = false;
    for (int k = 0; k < 8; ++k) {
        float p[3];
        towering->GetVoxel(2, 3, k)->GetPosition(p);
        // Exact comparison is sound here, since whole multiples of 100 up to 700 have exact float
        // values.
        EXPECT_EQ(p[1], k * 100.0f);
        congestus->GetVoxel(2, 3, k)->GetPosition(p);
        lifted = lifted || p[1] != k * 100.0f;
    }
    EXPECT_TRUE(lifted);
}

TEST_F(GrowthTest, WithoutExtinctionCloudStaysCloud)
{
    // Both probabilities are set before the clouds are made, so they are in place for creation and
    // stepping alike.
    Welkara::Configuration::Set("cumulus-congestus-extinction-probability", "0");
    Welkara::Configuration::Set("cumulus-mediocris-extinction-probability", "0");
    for (int type : {CumulusCongestus, CumulusMediocris}) {
        auto cloud = Make(type, 550, 550, 550);
        // Turning every cell to cloud by hand leaves nothing to grow, so the steps below can
        // change the count only by losing cloud. No null check is needed, because CreateVoxels
        // fills the whole grid and nothing has been released.
        for (int i = 0; i < cloud->GetCountX(); ++i)
            for (int j = 0; j < cloud->GetCountZ(); ++j)
                for (int k = 0; k < cloud->GetCountY(); ++k) cloud->GetVoxel(i, j, k)->Set(Voxel::kCloud, true);
        for (unsigned step = 1; step <= 10; ++step) Step(*cloud, step);
        // The 550 m sides give 5 x 5 x 5 = 125 voxels, the full grid, so losing a single one fails
        // the test.
        EXPECT_EQ(CountFlag(*cloud, Voxel::kCloud), 125) << type;
        EXPECT_EQ(CountFlag(*cloud, Voxel::kVanishing), 0) << type;
    }
}

TEST_F(GrowthTest, UpdateGrowthNeverStepsWhileTheStreamDisablesGrowth)
{
    auto cloud = Make(CumulusCongestus, 450, 450, 450);
    // The deck is said to grow and a million milliseconds have passed, so neither of those can be
    // what holds the step back. This fixture leaves out the disable-cloud-growth = no line that
    // GrowingTest adds.
    EXPECT_FALSE(cloud->UpdateGrowth(1000000, true, atmosphere_.GetRandomNumberGenerator(),
                                     Stream()->GetBillboardBufferProvider(), Stream()));
    EXPECT_EQ(CountFlag(*cloud, Voxel::kCloud), 0);
    // And the first steps of such a cloud set no fades: its puffs are there at once.
    for (unsigned step = 0; step < 5; ++step) Step(*cloud, 0);
    // Without any cloud the zero rates below would prove nothing, so the test stops here if the
    // five steps grew none.
    ASSERT_GT(CountFlag(*cloud, Voxel::kCloud), 0);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(FadeRate(cloud->GetVoxel(i, 2, k), Stream()->GetBillboardBufferProvider()), 0.0f);
}

TEST_F(GrowthTest, VoxelsThatCanNeverTurnToCloudAreLetGoAndTheStepsJumpOverTheirDraws)
{
    // The same cloud twice from the same numbers; one lets go of its barren
    // voxels. Stepped from alike generators, both grow the same cloud and
    // leave the generators alike.
    for (int type : {CumulusCongestus, CumulusMediocris}) {
        Welkara::CumulusCloudLayer* deck = MakeDeck(type);
        auto make = [&] {
            // Reseeding before each cloud makes both draw the same numbers during creation.
            // Without it the second cloud would carry on from where the first left the generator,
            // and the two could not be compared.
            deck->GetRandomNumberGenerator()->Seed(5);
            std::unique_ptr<CumulusCloud> cloud(deck->CreateCloud(0.5, true, false, Stream()));
            Welkara::CumulusCloudParameters p = deck->GetParameters();
            p.width = 750;
            p.height = 650;
            p.depth = 650;
            cloud->CreateVoxels(p, *atmosphere_.GetFrameContext(), Stream());
            return cloud;
        };
        auto whole = make();
        auto lean = make();
        lean->ReleaseBarrenVoxels();
        // 750 x 650 x 650 m gives 7 x 6 x 6 = 252 cells, so more than 252 / 5 = 50 must be
        // released, but not all of them.
        const int all = whole->GetCountX() * whole->GetCountY() * whole->GetCountZ();
        int released = 0;
        for (int i = 0; i < whole->GetCountX(); ++i)
            for (int j = 0; j < whole->GetCountZ(); ++j)
                for (int k = 0; k < whole->GetCountY(); ++k) released += lean->GetVoxel(i, j, k) == nullptr;
        EXPECT_GT(released, all / 5) << type;
        EXPECT_LT(released, all) << type;

        // Each cloud needs its own generator: with a shared one, the draws of the first would
        // shift those of the second.
        Welkara::DefaultRandomNumberGenerator a, b;
        a.Seed(9);
        b.Seed(9);
        for (int step = 0; step < 12; ++step) {
            whole->GrowthStep(0, &a, nullptr, Stream());
            lean->GrowthStep(0, &b, nullptr, Stream());
        }
        // The next values agree when both generators have advanced equally far. The lean cloud
        // must therefore pass over the draws of its missing voxels, or its remaining voxels would
        // receive numbers meant for others.
        EXPECT_EQ(a.NextValue(), b.NextValue()) << type;
        int differing = 0;
        for (int i = 0; i < whole->GetCountX(); ++i)
            for (int j = 0; j < whole->GetCountZ(); ++j)
                for (int k = 0; k < whole->GetCountY(); ++k) {
                    const Voxel* kept = lean->GetVoxel(i, j, k);
                    // A missing voxel is compared as if its flags were 0. If a released cell
                    // gained any flag in the whole cloud, it would count as a difference, which
                    // shows that the release took only cells that stay without state.
                    differing += whole->GetVoxel(i, j, k)->flags != (kept ? kept->flags : 0);
                }
        EXPECT_EQ(differing, 0) << type;
        // Two clouds that never grew would also match, so this makes sure the comparison had some
        // cloud in it.
        EXPECT_GT(CountFlag(*lean, Voxel::kCloud), 0) << type;
    }
}

class GrowingTest : public GrowthTest {
protected:
    // The string replaces the default settings of GrowthTest, so the voxel size line has to be
    // repeated next to the growth switch.
    GrowingTest() : GrowthTest("cumulus-minimum-voxel-size-factor = 1\ndisable-cloud-growth = no\n") {}
};

TEST_F(GrowingTest, CloudsStepOncePerTimeStepWhileTheDeckGrows)
{
    Welkara::CumulusCloudLayer* deck = MakeDeck(CumulusCongestus);
    auto cloud = Make(CumulusCongestus, 450, 450, 450);
    Welkara::RandomNumberGenerator* random = atmosphere_.GetRandomNumberGenerator();
    Welkara::BillboardBufferProvider* provider = Stream()->GetBillboardBufferProvider();
    // The direct step sets the last growth time to 50000 ms, from which the calls below measure.
    // With the time step of 10 s, 60000 is exactly one step later and still refused; 60001 is the
    // first time accepted.
    Step(*cloud, 50000);
    EXPECT_FALSE(cloud->UpdateGrowth(70000, false, random, provider, Stream())) << "the deck does not grow";
    EXPECT_FALSE(cloud->UpdateGrowth(60000, true, random, provider, Stream())) << "one time step, not more";
    EXPECT_TRUE(cloud->UpdateGrowth(60001, true, random, provider, Stream()));
    EXPECT_EQ(cloud->GetLastGrowthTime(), 60001u);
    EXPECT_TRUE(cloud->lightingDirty);
    EXPECT_TRUE(cloud->GetVoxelsChanged());

    // Only congestus decks switch growth on.
    deck->SetGrowthAnimation(0.3, true, 7, 20);
    EXPECT_TRUE(deck->GetGrowthAnimation());
    EXPECT_EQ(deck->GetParameters().initialEvolveSteps, 7);
    EXPECT_EQ(deck->GetParameters().timeStepInterval, 20);
    deck->SetGrowthAnimation(0.3, true, 0, -1);
    EXPECT_EQ(deck->GetParameters().initialEvolveSteps, 7) << "0 and below keep the settings";
    EXPECT_EQ(deck->GetParameters().timeStepInterval, 20);
    // Seeding runs the initial steps on every cloud it makes: a million of
    // them ran for minutes. A time step's milliseconds must fit 32 bits.
    const struct {
        // Both limits are tried just past their edge: 101 steps against 100 allowed, and 4294968
        // s, which is 4294968000 ms and above the 32-bit maximum of 4294967295. The longest
        // interval that fits is 4294967 s, accepted further down.
        int steps, interval;
    } refused[] = {{101, 0}, {1000000, 0}, {INT_MAX, 20}, {0, 4294968}, {7, INT_MAX}};
    for (const auto& r : refused) {
        // The spin and the switch passed here differ from the stored 0.3 and on, so the checks
        // below would show a refused call that had applied part of its arguments.
        EXPECT_FALSE(deck->SetGrowthAnimation(0.5, false, r.steps, r.interval)) << r.steps << ", " << r.interval;
        EXPECT_EQ(deck->GetParameters().initialEvolveSteps, 7);
        EXPECT_EQ(deck->GetParameters().timeStepInterval, 20);
        EXPECT_TRUE(deck->GetGrowthAnimation());
        EXPECT_DOUBLE_EQ(deck->GetMaxSpinRate(), 0.3);
    }
    EXPECT_TRUE(deck->SetGrowthAnimation(0.3, true, 100, 4294967));
    EXPECT_EQ(deck->GetParameters().initialEvolveSteps, 100);
    EXPECT_TRUE(deck->SetGrowthAnimation(0.3, true, 7, 20));
    for (int type : {CumulusMediocris, ToweringCumulus}) {
        Welkara::CumulusCloudLayer* other = MakeDeck(type);
        // Decks of these classes still take the spin, while growth stays off and the initial steps
        // stay 0.
        other->SetGrowthAnimation(0.3, true, 7, 20);
        EXPECT_FALSE(other->GetGrowthAnimation()) << type;
        EXPECT_EQ(other->GetParameters().initialEvolveSteps, 0) << type;
        EXPECT_DOUBLE_EQ(other->GetMaxSpinRate(), 0.3) << type;
    }
}

TEST_F(GrowingTest, ADeckGrowsAndDissipatesOverSimulatedTime)
{
    Welkara::CumulusCloudLayer* deck = MakeDeck(CumulusCongestus);
    deck->SetDensity(0.3);
    // The 0 keeps the configured initial steps, and the interval of 10 s is what the frame time
    // below is chosen against.
    deck->SetGrowthAnimation(0.1, true, 0, 10);
    ASSERT_TRUE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    ASSERT_FALSE(Clouds(deck).empty());
    // Raises the limit on updates in a frame, so that it does not keep clouds waiting for their
    // turn.
    Welkara::Configuration::Set("max-cellular-automata-updates-per-frame", "1000");

    // The façade's per-frame update, every 10.5 simulated seconds.
    std::vector<int> cloudVoxels;
    int appeared = 0, vanished = 0;
    for (int frame = 0; frame < 30; ++frame) {
        // 10500 ms is just over the 10 s time step, so clouds that stepped in one frame are due
        // again in the next.
        timer_.now += 10500;
        deck->Update(false, atmosphere_.GetFrameContext(), timer_.now, Stream()->GetCamera(), Stream());
        int total = 0;
        for (std::size_t c = 0; c < Clouds(deck).size(); ++c) {
            const CumulusCloud* cloud = CloudAt(deck, c);
            total += CountFlag(*cloud, Voxel::kCloud);
            vanished += CountFlag(*cloud, Voxel::kVanishing);
            for (int i = 0; i < cloud->GetCountX(); ++i)
                for (int j = 0; j < cloud->GetCountZ(); ++j)
                    for (int k = 0; k < cloud->GetCountY(); ++k) {
                        Voxel* voxel = cloud->GetVoxel(i, j, k);
                        // Seeded clouds may have let go of their barren voxels, so null cells are
                        // expected here, unlike in clouds built by Make.
                        if (!voxel) continue;
                        const float rate = FadeRate(voxel, Stream()->GetBillboardBufferProvider());
                        // The rate is 1 / 10, one over the time step in seconds: negative for a
                        // vanishing puff, positive for one appearing. A rate of 0 is accepted
                        // without further checks.
                        if (voxel->Has(Voxel::kVanishing)) EXPECT_FLOAT_EQ(rate, -0.1f);
                        else if (rate != 0.0f) {
                            EXPECT_FLOAT_EQ(rate, 0.1f);
                            EXPECT_TRUE(voxel->Has(Voxel::kCloud));
                            ++appeared;
                        }
                    }
        }
        cloudVoxels.push_back(total);
    }
    // Compares the totals after the eleventh and the first update. The count need not rise in
    // every frame, since parts of the clouds dissipate meanwhile.
    EXPECT_GT(cloudVoxels[10], cloudVoxels[0]) << "the clouds grew";
    EXPECT_GT(appeared, 0);
    EXPECT_GT(vanished, 0) << "and parts of them dissipated";
}

} // namespace
