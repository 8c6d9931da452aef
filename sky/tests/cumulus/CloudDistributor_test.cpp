// Cloud distributors: the no-overlap grid's candidate cells by size level and
// what a placement takes from them, and the retry distributor's tries.
#include "support/CumulusFixture.h"

#include "clouds/cumulus/CloudDistributor.h"

#include <Welkara/Extension/Cloud.h>

#include <memory>

namespace {

using CumulusTest::ScriptedGenerator;
using Welkara::CloudDistributorRandom;
using Welkara::CloudDistributorRandomFast;
using Welkara::Vector3;

// A cloud of a fixed size that does nothing else.
class SizedCloud : public Welkara::Cloud {
public:
    SizedCloud(double width, double depth, double height) : Cloud(nullptr, 0.5), w_(width), d_(depth), h_(height) {}
    bool IsCulled(Welkara::Camera*, Welkara::ThreadCameraStreamData*) override { return false; }
    bool UpdateForPass(int, const Vector3*, const Vector3*, const Welkara::Color*, bool, Welkara::Sky*, bool,
                       Welkara::Camera*, Welkara::ThreadCameraStreamData*) override
    {
        return true;
    }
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
    CloudDistributorTest() { Welkara::Configuration::Clear(); }
    ~CloudDistributorTest() override { Welkara::Configuration::Clear(); }

    Welkara::ThreadCameraStreamData stream_{true, 1.0, false};
    ScriptedGenerator random_{0.5};
};

TEST_F(CloudDistributorTest, NoOverlapCandidatesFollowTheGridAndItsLevels)
{
    CloudDistributorRandom grid;
    // 10 x 6 cells of 100 m: levels 1 to 5.
    grid.Initialize(Vector3(-500, 1000, -300), Vector3(500, 1200, 300), 100.0);
    ASSERT_EQ(grid.GetLevelCount(), 6);
    ASSERT_NE(grid.GetCandidates(1), nullptr);
    EXPECT_EQ(grid.GetCandidates(1)->size(), 60u);
    EXPECT_EQ(grid.GetCandidates(2)->size(), 8u * 4u) << "a margin of one cell";
    EXPECT_EQ(grid.GetCandidates(6), nullptr);

    // A cloud of level 2 takes the first candidate (the generator picks the
    // low end) and frees no cell near it in any level.
    SizedCloud cloud(250, 150, 80);
    ASSERT_TRUE(grid.PlaceCloud(&cloud, 1.0, &random_, &stream_));
    EXPECT_EQ(cloud.worldPosition, Vector3(1 * 100 - 500, 0.5 * (200 - 80) + 1000, 1 * 100 - 300));
    EXPECT_EQ(cloud.layerOffset, Vector3(-400, 60, -200));
    for (int level = 1; level < 6; ++level)
        for (const auto& cell : *grid.GetCandidates(level)) {
            const int e = level / 2 + 1;
            const int di = cell.first - 1, dj = cell.second - 1;
            EXPECT_FALSE(di * di + dj * dj < e * e && std::abs(di) < e && std::abs(dj) < e)
                << "level " << level << " keeps (" << cell.first << ", " << cell.second << ")";
        }

    // A second initialisation starts from fresh lists.
    grid.Initialize(Vector3(-500, 1000, -300), Vector3(500, 1200, 300), 100.0);
    EXPECT_EQ(grid.GetCandidates(2)->size(), 32u);
}

TEST_F(CloudDistributorTest, NoOverlapPlacesNothingWithoutACellOfTheCloudsLevel)
{
    CloudDistributorRandom narrow;
    narrow.Initialize(Vector3(0, 0, 0), Vector3(1000, 0, 150), 100.0);
    SizedCloud small(150, 150, 10);
    EXPECT_FALSE(narrow.PlaceCloud(&small, 1.0, &random_, &stream_)) << "a layer narrower than two cells";

    CloudDistributorRandom grid;
    grid.Initialize(Vector3(0, 0, 0), Vector3(600, 0, 600), 100.0);
    SizedCloud huge(600, 100, 10);
    EXPECT_FALSE(grid.PlaceCloud(&huge, 1.0, &random_, &stream_)) << "a cloud as wide as the level count";

    // Level 1 takes no level-1 cell: the same cell serves the next cloud.
    SizedCloud first(150, 120, 10), second(150, 120, 10);
    const std::size_t before = grid.GetCandidates(1)->size();
    ASSERT_TRUE(grid.PlaceCloud(&first, 1.0, &random_, &stream_));
    EXPECT_EQ(grid.GetCandidates(1)->size(), before);
    ASSERT_TRUE(grid.PlaceCloud(&second, 1.0, &random_, &stream_));
    EXPECT_EQ(first.worldPosition, second.worldPosition);
}

TEST_F(CloudDistributorTest, TheRetryDistributorGivesUpOnlyWhenStrict)
{
    CloudDistributorRandomFast spheres;
    spheres.Initialize(Vector3(-1000, 500, -1000), Vector3(1000, 700, 1000), 100.0);
    SizedCloud a(400, 200, 300), b(400, 200, 300);
    // Every candidate is the box's middle: the second collides every time.
    ASSERT_TRUE(spheres.PlaceCloud(&a, 1.5, &random_, &stream_));
    EXPECT_EQ(a.worldPosition, Vector3(0, 600, 0));
    EXPECT_EQ(a.layerOffset, Vector3(0, 100, 0));
    EXPECT_TRUE(a.needsReposition);
    EXPECT_DOUBLE_EQ(spheres.GetPlaced()[0].radius, 300.0) << "half the larger side times the spacing";

    Welkara::Configuration::Set("max-cloud-position-retries", "5");
    random_.draws = 0;
    EXPECT_TRUE(spheres.PlaceCloud(&b, 1.0, &random_, &stream_)) << "taken at the last candidate";
    EXPECT_EQ(random_.draws, 15);
    EXPECT_EQ(b.worldPosition, a.worldPosition);

    Welkara::Configuration::Set("cloud-never-allow-intersection", "yes");
    EXPECT_FALSE(spheres.PlaceCloud(&b, 1.0, &random_, &stream_));
    Welkara::Configuration::Set("max-cloud-position-retries", "0");
    Welkara::Configuration::Set("cloud-never-allow-intersection", "no");
    EXPECT_FALSE(spheres.PlaceCloud(&b, 1.0, &random_, &stream_)) << "no try, no place";
}

TEST_F(CloudDistributorTest, FactoryNamesTheModels)
{
    Welkara::Configuration::Set("a-distribution-model", "random");
    Welkara::Configuration::Set("b-distribution-model", "random-no-overlap");
    Welkara::Configuration::Set("c-distribution-model", "grid");
    std::unique_ptr<Welkara::CloudDistributor> a(Welkara::CreateCloudDistributor("a"));
    std::unique_ptr<Welkara::CloudDistributor> b(Welkara::CreateCloudDistributor("b"));
    EXPECT_NE(dynamic_cast<CloudDistributorRandomFast*>(a.get()), nullptr);
    EXPECT_NE(dynamic_cast<CloudDistributorRandom*>(b.get()), nullptr);
    EXPECT_EQ(Welkara::CreateCloudDistributor("c"), nullptr);
    EXPECT_EQ(Welkara::CreateCloudDistributor("d"), nullptr);
}

} // namespace
