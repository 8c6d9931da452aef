// Cloud distributors: the no-overlap grid's candidate cells by size level and
// what a placement takes from them, and the retry distributor's tries and
// its placements against a test of every cloud placed.
#include "support/CumulusFixture.h"

#include "clouds/cumulus/CloudDistributor.h"

#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/Cloud.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using CumulusTest::ScriptedGenerator;
using Welkara::CloudDistributorRandom;
using Welkara::CloudDistributorRandomFast;
using Welkara::Vector3;

// A cloud of a fixed size that does nothing else.
class SizedCloud : public Welkara::Cloud {
public:
    // Passes the base no layer and a fixed 0.5, and keeps the size in members that never change,
    // so a test knows beforehand what the distributors will read.
    SizedCloud(double width, double depth, double height) : Cloud(nullptr, 0.5), w_(width), d_(depth), h_(height) {}
    bool IsCulled(Welkara::Camera*, Welkara::ThreadCameraStreamData*) override { return false; }
    bool UpdateForPass(int, const Vector3*, const Vector3*, const Welkara::Color*, bool, Welkara::Sky*, bool,
                       Welkara::Camera*, Welkara::ThreadCameraStreamData*) override
    {
        return true;
    }
    // Width, depth and height come back in that order, while the positions checked below put
    // height on y and depth on z.
    void GetSize(double* w, double* d, double* h) const override
    {
        *w = w_;
        *d = d_;
        *h = h_;
    }
    void Draw(const Welkara::FrameContext*, Welkara::Camera*, Welkara::Camera*, Welkara::BillboardMatrixSource*,
              Welkara::ViewPositionSource*, bool, Welkara::ThreadCameraStreamData*) override
    {
    }

private:
    double w_, d_, h_;
};

class CloudDistributorTest : public ::testing::Test {
protected:
    // The configuration is one static store for the whole program, so it is emptied before and
    // after each test. A retry count or a strict flag left set would otherwise change what the
    // next test's distributor does.
    CloudDistributorTest() { Welkara::Configuration::Clear(); }
    ~CloudDistributorTest() override { Welkara::Configuration::Clear(); }

    Welkara::ThreadCameraStreamData stream_{true, 1.0, false};
    // Returns 0.5 for each draw, which makes the chosen cells and candidate positions predictable,
    // and counts the draws asked of it.
    ScriptedGenerator random_{0.5};
};

TEST_F(CloudDistributorTest, NoOverlapCandidatesFollowTheGridAndItsLevels)
{
    CloudDistributorRandom grid;
    // 10 x 6 cells of 100 m: levels 1 to 5.
    grid.Initialize(Vector3(-500, 1000, -300), Vector3(500, 1200, 300), 100.0);
    // The count is one more than the highest level, because levels serve as indices starting at 1.
    // With 10 x 6 cells, 5 is the last level with a list and asking for 6 gives null.
    ASSERT_EQ(grid.GetLevelCount(), 6);
    ASSERT_NE(grid.GetCandidates(1), nullptr);
    EXPECT_EQ(grid.GetCandidates(1)->size(), 60u);
    // Level 2 keeps one cell free along each edge, which leaves 10 - 2 by 6 - 2, or 32 of the 60
    // cells.
    EXPECT_EQ(grid.GetCandidates(2)->size(), 8u * 4u) << "a margin of one cell";
    EXPECT_EQ(grid.GetCandidates(6), nullptr);

    // A cloud of level 2 takes the first candidate (the generator picks the
    // low end) and frees no cell near it in any level.
    SizedCloud cloud(250, 150, 80);
    ASSERT_TRUE(grid.PlaceCloud(&cloud, 1.0, &random_, &stream_));
    // The first cell of level 2 is (1, 1), as the margin rules out row and column 0: x is 100 -
    // 500 = -400 and z is 100 - 300 = -200. The height is drawn from what the 200 m layer leaves
    // above an 80 m cloud, so 0.5 x 120 + 1000 = 1060.
    EXPECT_EQ(cloud.worldPosition, Vector3(1 * 100 - 500, 0.5 * (200 - 80) + 1000, 1 * 100 - 300));
    // The offset is taken from the middle of the layer in x and z, here 0, but from its base in y:
    // 1060 - 1000 = 60.
    EXPECT_EQ(cloud.layerOffset, Vector3(-400, 60, -200));
    for (int level = 1; level < 6; ++level)
        for (const auto& cell : *grid.GetCandidates(level)) {
            // The cleared radius grows with the level of the list, not only with the cloud placed:
            // 1 cell at level 1, 2 at levels 2 and 3, 3 at levels 4 and 5. At level 2 the
            // neighbour (2, 2) must be gone, as 1 + 1 < 4, while (3, 1) may stay, as 4 is not
            // below 4.
            const int e = level / 2 + 1;
            const int di = cell.first - 1, dj = cell.second - 1;
            EXPECT_FALSE(di * di + dj * dj < e * e && std::abs(di) < e && std::abs(dj) < e)
                << "level " << level << " keeps (" << cell.first << ", " << cell.second << ")";
        }

    // A second initialisation starts from fresh lists.
    grid.Initialize(Vector3(-500, 1000, -300), Vector3(500, 1200, 300), 100.0);
    // The full 32 are back, so cells taken by the earlier placement do not carry over.
    EXPECT_EQ(grid.GetCandidates(2)->size(), 32u);
}

TEST_F(CloudDistributorTest, NoOverlapPlacesNothingWithoutACellOfTheCloudsLevel)
{
    CloudDistributorRandom narrow;
    // At 100 m a cell, a depth of 150 holds a single whole cell, however long the layer is in x.
    narrow.Initialize(Vector3(0, 0, 0), Vector3(1000, 0, 150), 100.0);
    SizedCloud small(150, 150, 10);
    EXPECT_FALSE(narrow.PlaceCloud(&small, 1.0, &random_, &stream_)) << "a layer narrower than two cells";

    CloudDistributorRandom grid;
    grid.Initialize(Vector3(0, 0, 0), Vector3(600, 0, 600), 100.0);
    // 600 / 100 gives level 6, one past the last level of a grid of six cells a side.
    SizedCloud huge(600, 100, 10);
    EXPECT_FALSE(grid.PlaceCloud(&huge, 1.0, &random_, &stream_)) << "a cloud as wide as the level count";

    // Level 1 takes no level-1 cell: the same cell serves the next cloud.
    SizedCloud first(150, 120, 10), second(150, 120, 10);
    const std::size_t before = grid.GetCandidates(1)->size();
    ASSERT_TRUE(grid.PlaceCloud(&first, 1.0, &random_, &stream_));
    EXPECT_EQ(grid.GetCandidates(1)->size(), before);
    ASSERT_TRUE(grid.PlaceCloud(&second, 1.0, &random_, &stream_));
    // Equal positions follow from two things together: the level 1 list is unchanged and the
    // generator repeats its draw.
    EXPECT_EQ(first.worldPosition, second.worldPosition);
}

TEST_F(CloudDistributorTest, TheRetryDistributorGivesUpOnlyWhenStrict)
{
    CloudDistributorRandomFast spheres;
    spheres.Initialize(Vector3(-1000, 500, -1000), Vector3(1000, 700, 1000), 100.0);
    SizedCloud a(400, 200, 300), b(400, 200, 300);
    // Every candidate is the box's middle: the second collides every time.
    ASSERT_TRUE(spheres.PlaceCloud(&a, 1.5, &random_, &stream_));
    // The middle of 500 to 700 is 600. Unlike the grid, this distributor does not subtract the
    // cloud's height from the range it draws y from.
    EXPECT_EQ(a.worldPosition, Vector3(0, 600, 0));
    EXPECT_EQ(a.layerOffset, Vector3(0, 100, 0));
    EXPECT_TRUE(a.needsReposition);
    // The larger side is 400, so 400 x 0.5 x 1.5 = 300. The 200 m depth plays no part.
    EXPECT_DOUBLE_EQ(spheres.GetPlaced()[0].radius, 300.0) << "half the larger side times the spacing";

    // Set after the distributor was initialised, so the test also needs the setting to be read at
    // the placement itself.
    Welkara::Configuration::Set("max-cloud-position-retries", "5");
    // The first placement has already drawn, so the count restarts to cover the second cloud
    // alone.
    random_.draws = 0;
    EXPECT_TRUE(spheres.PlaceCloud(&b, 1.0, &random_, &stream_)) << "taken at the last candidate";
    // Five candidates of three draws each, one for every coordinate.
    EXPECT_EQ(random_.draws, 15);
    EXPECT_EQ(b.worldPosition, a.worldPosition);

    Welkara::Configuration::Set("cloud-never-allow-intersection", "yes");
    EXPECT_FALSE(spheres.PlaceCloud(&b, 1.0, &random_, &stream_));
    Welkara::Configuration::Set("max-cloud-position-retries", "0");
    Welkara::Configuration::Set("cloud-never-allow-intersection", "no");
    // The strict flag is off again here, so the refusal comes from the retry count alone: with no
    // candidate drawn there is no last one to fall back on.
    EXPECT_FALSE(spheres.PlaceCloud(&b, 1.0, &random_, &stream_)) << "no try, no place";
}

// The retry distributor's rule as written: each candidate tested against
// every cloud placed before it.
class EveryPairDistributor : public Welkara::CloudDistributor {
public:
    // The cell size is ignored, because this rule has no grid; it is the plain answer that the
    // faster search has to match.
    void Initialize(const Vector3& min, const Vector3& max, double) override
    {
        boxMin = min;
        boxMax = max;
        placed.clear();
    }

    bool PlaceCloud(Welkara::Cloud* cloud, double spacingScale, Welkara::RandomNumberGenerator* random,
                    Welkara::ThreadCameraStreamData* stream) override
    {
        double width = 0.0, depth = 0.0, height = 0.0;
        cloud->GetSize(&width, &depth, &height);
        int tries = 20;
        Welkara::Configuration::GetInt("max-cloud-position-retries", tries);
        bool strict = false;
        Welkara::Configuration::GetBool("cloud-never-allow-intersection", strict);
        // Returns before any draw, so a refused placement leaves the random sequence where it was.
        if (tries < 1) return false;
        const double radius = std::max(width, depth) * 0.5 * spacingScale;
        // The range is inset by half the cloud so that it stays inside the box. A cloud wider than
        // the box turns the ends round: 3000 m in 0 to 1000 gives x0 = 1500 and x1 = -500, and the
        // draw still interpolates between them.
        const double x0 = boxMin.x + width * 0.5, x1 = boxMax.x - width * 0.5;
        const double z0 = boxMin.z + depth * 0.5, z1 = boxMax.z - depth * 0.5;
        double x = 0.0, y = 0.0, z = 0.0;
        bool free = false;
        for (int failures = 0; failures < tries && !free;) {
            // The draws go to x, y and z in this order. The distributor under test must use them
            // alike, or equal seeds would yield different candidates.
            const double r1 = random->UniformRandomDouble();
            const double r2 = random->UniformRandomDouble();
            const double r3 = random->UniformRandomDouble();
            x = x0 + r1 * (x1 - x0);
            y = boxMin.y + r2 * (boxMax.y - boxMin.y);
            z = z0 + r3 * (z1 - z0);
            // With nothing placed yet this is true at once, so the first cloud takes its first
            // candidate.
            free = std::none_of(placed.begin(), placed.end(), [&](const CloudDistributorRandomFast::Sphere& s) {
                const double reach = radius + s.radius;
                // The strict comparison lets spheres that just touch stand, and a reach of 0 never
                // meets anything. A NaN radius makes it false, so the candidate counts as free; a
                // negative radius collides like a positive one, since the sum of the two is
                // squared.
                return reach * reach > (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y) + (z - s.z) * (z - s.z);
            });
            if (!free) ++failures;
        }
        // When not strict, the last candidate's x, y and z are still held and the cloud is placed
        // there despite the overlap.
        if (!free && strict) return false;
        // Overlapping clouds are recorded too, so later candidates are tested against them as
        // well.
        placed.push_back({x, y, z, radius});
        Put(cloud, Vector3(x, y, z), (boxMin.x + boxMax.x) * 0.5, boxMin.y, (boxMin.z + boxMax.z) * 0.5, stream);
        cloud->needsReposition = true;
        return true;
    }

    Vector3 boxMin, boxMax;
    std::vector<CloudDistributorRandomFast::Sphere> placed;
};

// Counts the draws a placement makes.
class CountingGenerator : public Welkara::DefaultRandomNumberGenerator {
public:
    // Overrides the base's draw and passes its value on unchanged, so counting does not disturb
    // the sequence.
    double UniformRandomDouble() override
    {
        ++draws;
        return DefaultRandomNumberGenerator::UniformRandomDouble();
    }
    int draws = 0;
};

TEST_F(CloudDistributorTest, TheRetryDistributorPlacesAsTestingEveryCloudPlaced)
{
    // Decks dense enough that most candidates meet a cloud and many clouds
    // are taken at their last candidate over others, among them decks of no
    // width, clouds wider than their deck, far from the origin, and spacings
    // no setting checks.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Vector3 min, max;
        double smallest, largest, spacing;
        int clouds;
        // Kept as text because the configuration takes its values as strings.
        const char* retries;
        bool strict;
    };
    // In the decks of no width the inset range spans half a cloud either side of the plane, so z
    // still varies although the box has none. With infinite spacing each cloud after the first
    // collides at all four tries and is taken at the last.
    const Case cases[] = {
        {"fair-weather deck", {-10000, 1500, -10000}, {10000, 3500, 10000}, 300, 1000, 1.0, 1500, "20", false},
        {"30 km, small clouds", {-15000, 1500, -15000}, {15000, 2500, 15000}, 400, 800, 1.0, 3000, "20", false},
        {"200 km, large clouds", {-100000, 1500, -100000}, {100000, 21500, 100000}, 2000, 5000, 1.5, 2500, "20", false},
        {"sizes from 10 m to 6 km", {-15000, 0, -15000}, {15000, 500, 15000}, 10, 6000, 1.0, 2000, "20", false},
        {"tight spacing", {-2000, 0, -3000}, {2000, 50, 3000}, 100, 900, 0.4, 1200, "20", false},
        {"wide spacing, strict", {-8000, 0, -8000}, {8000, 1000, 8000}, 200, 600, 3.0, 800, "6", true},
        {"no width", {-100000, 1000, 0}, {100000, 1000, 0}, 4, 8, 1.0, 1200, "20", false},
        {"clouds wider than the deck", {0, 0, 0}, {1000, 300, 1000}, 1500, 3000, 1.0, 300, "5", false},
        {"a point", {7, 7, 7}, {7, 7, 7}, 10, 20, 1.0, 200, "3", false},
        {"far from the origin", {1e7, 0, -3e6}, {1e7 + 4000, 100, -3e6 + 4000}, 50, 300, 1.0, 1200, "20", false},
        {"one try", {-5000, 0, -5000}, {5000, 1000, 5000}, 300, 1000, 1.0, 600, "1", true},
        {"no spacing", {-1000, 0, -1000}, {1000, 100, 1000}, 100, 400, 0.0, 300, "20", false},
        {"negative spacing", {-4000, 0, -4000}, {4000, 100, 4000}, 100, 600, -1.5, 600, "20", false},
        {"spacing NaN", {-4000, 0, -4000}, {4000, 100, 4000}, 100, 600, nan, 200, "20", false},
        {"infinite spacing", {-4000, 0, -4000}, {4000, 100, 4000}, 100, 600, inf, 200, "4", false},
    };
    for (const Case& c : cases) {
        Welkara::Configuration::Set("max-cloud-position-retries", c.retries);
        Welkara::Configuration::Set("cloud-never-allow-intersection", c.strict ? "yes" : "no");
        CloudDistributorRandomFast grid;
        EveryPairDistributor reference;
        grid.Initialize(c.min, c.max, 100.0);
        reference.Initialize(c.min, c.max, 100.0);
        // Sizes come from a generator of their own, so the number of candidates a placement tries
        // cannot shift the sizes that follow.
        Welkara::DefaultRandomNumberGenerator sizes, referenceDraws;
        CountingGenerator gridDraws;
        sizes.Seed(3);
        gridDraws.Seed(5);
        // Seeded like the grid's generator, which is what makes exact comparison of the two
        // possible.
        referenceDraws.Seed(5);
        // Placements where a candidate met a cloud.
        int met = 0;
        for (int i = 0; i < c.clouds; ++i) {
            const double w = c.smallest + sizes.UniformRandomDouble() * (c.largest - c.smallest);
            const double d = c.smallest + sizes.UniformRandomDouble() * (c.largest - c.smallest);
            // Two clouds of one size, since each distributor writes a position into the cloud it
            // places.
            SizedCloud a(w, d, 50), b(w, d, 50);
            gridDraws.draws = 0;
            const bool placed = grid.PlaceCloud(&a, c.spacing, &gridDraws, &stream_);
            ASSERT_EQ(placed, reference.PlaceCloud(&b, c.spacing, &referenceDraws, &stream_)) << c.what << " " << i;
            // Equal next values show that both took the same number of draws. The check itself
            // takes one value from each generator, so they stay in step for the next cloud.
            ASSERT_EQ(gridDraws.NextValue(), referenceDraws.NextValue()) << c.what << " " << i << ": the same draws";
            // More than three draws means a first candidate was turned down. With one try there
            // are never more, so there a refusal is the only sign of a collision.
            met += gridDraws.draws > 3 || !placed;
            if (!placed) continue;
            // Compared exactly, not within a tolerance: the faster search may skip distant clouds
            // but must arrive at the same candidate.
            ASSERT_EQ(a.worldPosition, b.worldPosition) << c.what << " " << i;
            ASSERT_EQ(a.layerOffset, b.layerOffset) << c.what << " " << i;
        }
        EXPECT_EQ(grid.GetPlaced().size(), reference.placed.size()) << c.what;
        // Candidates met clouds, but where no sphere reaches another.
        if (c.spacing != 0.0 && !std::isnan(c.spacing)) {
            // Keeps the comparison from passing on decks where nothing collides: of 1500 clouds,
            // more than 30 must have met another.
            EXPECT_GT(met, c.clouds / 50) << c.what;
        }
    }
}

TEST_F(CloudDistributorTest, FactoryNamesTheModels)
{
    Welkara::Configuration::Set("a-distribution-model", "random");
    Welkara::Configuration::Set("b-distribution-model", "random-no-overlap");
    Welkara::Configuration::Set("c-distribution-model", "grid");
    std::unique_ptr<Welkara::CloudDistributor> a(Welkara::CreateCloudDistributor("a"));
    std::unique_ptr<Welkara::CloudDistributor> b(Welkara::CreateCloudDistributor("b"));
    // The cast tells the two models apart by type, so swapping them in the factory would fail
    // here.
    EXPECT_NE(dynamic_cast<CloudDistributorRandomFast*>(a.get()), nullptr);
    EXPECT_NE(dynamic_cast<CloudDistributorRandom*>(b.get()), nullptr);
    EXPECT_EQ(Welkara::CreateCloudDistributor("c"), nullptr);
    // No key was set for this name; a missing model and an unknown one both give null.
    EXPECT_EQ(Welkara::CreateCloudDistributor("d"), nullptr);
}

} // namespace
