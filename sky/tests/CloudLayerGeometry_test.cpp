// Where a deck and its clouds lie: placing, wrapping, curving, the wind and
// the return from its drift, the box and its culling, coverage at the camera
// and the inside tests. A flat y-up world, so the local frame is the world's.
#include "clouds/CloudLayerCullSet.h"
#include "support/TestCloudLayer.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Welkara::Camera;
using Welkara::CloudLayerTcsUserData;
using Welkara::ThreadCameraStreamData;
using Welkara::Vector3;
using WelkaraTest::BoxCloud;
using WelkaraTest::TestCloudLayer;

void ExpectNear(const Vector3& expected, const Vector3& actual, double tolerance = 1e-9)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A camera at eye looking at target, 90 degrees wide, seeing 1 to 100 km.
void Aim(Camera* camera, const Vector3& eye, const Vector3& target)
{
    const Vector3 up = std::fabs((target - eye).y) > 0.0 && (target - eye).x == 0.0 && (target - eye).z == 0.0
                           ? Vector3(0, 0, -1)
                           : Vector3(0, 1, 0);
    camera->LookAt(eye, target, up);
    camera->SetPerspective(1.0, 100000.0, 1.5707963, 1.5707963, 0.0f, 1.0f, false);
}

class CloudLayerGeometryTest : public ::testing::Test {
protected:
    CloudLayerGeometryTest() { Welkara::Configuration::Clear(); }
    ~CloudLayerGeometryTest() override
    {
        deck_.DeleteClouds(&stream_);
        deck_.ReleaseStreamData(&stream_);
    }

    void Seed(const Vector3& offset, const Vector3& size)
    {
        deck_.seeds.push_back({offset, size, 0.5});
        ASSERT_TRUE(deck_.SeedClouds(nullptr, &stream_));
    }
    BoxCloud* CloudAt(int i) { return deck_.CloudAt(i, &stream_); }
    CloudLayerTcsUserData* Data() { return deck_.GetStreamData(&stream_); }
    void Update(const Welkara::FrameContext* context = nullptr, bool geocentric = false)
    {
        deck_.Update(geocentric, context, 1, nullptr, &stream_);
    }
    Camera* StreamCamera() { return stream_.GetCamera(); }

    ThreadCameraStreamData stream_{true, 1.0, false};
    TestCloudLayer deck_;
};

TEST_F(CloudLayerGeometryTest, PlacingTheDeckMovesItsClouds)
{
    Welkara::Configuration::Set("cumulus-round-earth", "no");
    Seed(Vector3(100, 0, 0), Vector3(10, 10, 10));
    Seed(Vector3(0, 50, -200), Vector3(10, 10, 10));
    deck_.SetLayerPosition(1000, 2000, &stream_);
    ExpectNear(Vector3(1100, 1000, 2000), CloudAt(0)->worldPosition);
    ExpectNear(Vector3(1000, 1050, 1800), CloudAt(1)->worldPosition);
    EXPECT_TRUE(CloudAt(1)->needsReposition);

    // Re-expressed at a new altitude, every cloud takes that height.
    deck_.SetBaseAltitude(3000, true, &stream_);
    EXPECT_EQ(deck_.GetBaseAltitude(&stream_), 3000.0);
    ExpectNear(Vector3(1000, 3000, 1800), CloudAt(1)->worldPosition);
    // Without the frame capture only the altitude changes.
    deck_.SetBaseAltitude(5000, false, &stream_);
    ExpectNear(Vector3(1000, 3000, 1800), CloudAt(1)->worldPosition);
    // The geometry works from the altitude once the frame's update ran.
    EXPECT_EQ(deck_.GetWorkingBaseAltitude(), 1000.0);
    Update();
    EXPECT_EQ(deck_.GetWorkingBaseAltitude(), 5000.0);
}

TEST_F(CloudLayerGeometryTest, GeocentricAltitudesCountFromTheEarthsCentre)
{
    Update(nullptr, true);
    EXPECT_DOUBLE_EQ(deck_.GetWorkingBaseAltitude(), 1000.0 + deck_.GetEarthRadii().y);
    // One already beyond the radius is taken as it is.
    deck_.SetBaseAltitude(7.0e6, false, &stream_);
    Update(nullptr, true);
    EXPECT_DOUBLE_EQ(deck_.GetWorkingBaseAltitude(), 7.0e6);
}

TEST_F(CloudLayerGeometryTest, WrappingCloudsComeBackAsManyDeckLengthsAsNeeded)
{
    Welkara::Configuration::Set("cumulus-round-earth", "no");
    deck_.SetCloudWrapping(true);
    Seed(Vector3(0, 0, 300), Vector3(200, 100, 200));
    Seed(Vector3(0, 0, 0), Vector3(2000, 100, 2000)); // as wide as the deck
    deck_.ApplyWindDisplacement(6500, 0, 0, &stream_);
    Update();
    // 6500 -> 4700 -> 2900 -> 1100 -> -700, in steps of the length less the cloud's size.
    ExpectNear(Vector3(-700, 1000, 300), CloudAt(0)->worldPosition);
    EXPECT_DOUBLE_EQ(CloudAt(0)->layerOffset.x, -700.0);
    EXPECT_DOUBLE_EQ(CloudAt(0)->layerOffset.z, 300.0);
    // A cloud that cannot fit is left where the wind put it.
    ExpectNear(Vector3(6500, 1000, 0), CloudAt(1)->worldPosition);

    deck_.ApplyWindDisplacement(-2000, 0, -2600, &stream_);
    Update();
    ExpectNear(Vector3(-900, 1000, -500), CloudAt(0)->worldPosition);
    // Wrapping decks stay where they are; their clouds move.
    double east = 1, south = 1;
    deck_.GetLayerPosition(&east, &south, &stream_);
    EXPECT_EQ(east, 0.0);
    EXPECT_EQ(south, 0.0);
}

TEST_F(CloudLayerGeometryTest, TheWindMovesAFixedDeckAsAWhole)
{
    Seed(Vector3(10, 0, 0), Vector3(100, 100, 100));
    deck_.ApplyWindDisplacement(30, 5, -40, &stream_);
    double east = 0, south = 0;
    deck_.GetLayerPosition(&east, &south, &stream_);
    EXPECT_EQ(east, 30.0);
    EXPECT_EQ(south, -40.0);
    EXPECT_EQ(deck_.GetBaseAltitude(&stream_), 1005.0);
    ExpectNear(Vector3(40, 1005, -40), CloudAt(0)->worldPosition);
    EXPECT_DOUBLE_EQ(CloudAt(0)->layerOffset.x, 10.0);

    // The wind's drift moves it only in a stream it is shown in.
    deck_.SetEnabled(false, 0, &stream_, false);
    deck_.DriftWithWind(30, 5, -40, &stream_);
    deck_.GetLayerPosition(&east, &south, &stream_);
    EXPECT_EQ(east, 30.0);
}

TEST_F(CloudLayerGeometryTest, ADeckReturnsFromTheWindsDriftShownOrNot)
{
    Welkara::Configuration::Set("cumulus-round-earth", "no");
    deck_.SetCloudWrapping(true);
    Seed(Vector3(0, 0, 300), Vector3(200, 100, 200));
    deck_.DriftWithWind(500, 0, -100, &stream_);
    deck_.DriftWithWind(900, 0, 0, &stream_);
    Update();
    // Wrapped once by the deck's length less the cloud's size.
    ExpectNear(Vector3(-400, 1000, 200), CloudAt(0)->worldPosition);
    deck_.SetEnabled(false, 0, &stream_, false);
    deck_.DriftWithWind(700, 0, 0, &stream_);
    deck_.ReturnFromDrift(&stream_);
    deck_.SetEnabled(true, 0, &stream_, false);
    Update();
    // Back by what the wind moved it, which a wrap within the deck leaves
    // where it was laid out.
    ExpectNear(Vector3(0, 1000, 300), CloudAt(0)->worldPosition);
    // Taken back once: the drift counts afresh.
    deck_.DriftWithWind(0, 0, 50, &stream_);
    deck_.ReturnFromDrift(&stream_);
    ExpectNear(Vector3(0, 1000, 300), CloudAt(0)->worldPosition);
}

TEST_F(CloudLayerGeometryTest, CurvingTowardTheGroundBringsTheCornersDown)
{
    // A diagonal of 20000 at 1000 up: R = (1000^2 + 10000^2) / 2000 = 50500.
    const double side = 20000.0 / std::sqrt(2.0);
    deck_.SetBaseLength(side);
    deck_.SetBaseWidth(side);
    deck_.SetCurveTowardGround(true);
    Seed(Vector3(side / 2, 0, side / 2), Vector3(10, 10, 10));
    Seed(Vector3(0, 0, 0), Vector3(10, 10, 10));
    Seed(Vector3(6000, 0, 0), Vector3(10, 10, 10));

    // A viewer on the ground.
    Welkara::Atmosphere atmosphere;
    Welkara::Location location = atmosphere.GetConditions()->GetLocation();
    location.altitude = 0.0;
    atmosphere.GetConditions()->SetLocation(location);
    Update(atmosphere.GetFrameContext());
    EXPECT_NEAR(CloudAt(0)->worldPosition.y, 0.0, 1e-6) << "the corner reaches the ground";
    EXPECT_NEAR(CloudAt(1)->worldPosition.y, 1000.0, 1e-9);
    EXPECT_NEAR(CloudAt(2)->worldPosition.y, 1000.0 - (50500.0 - std::sqrt(50500.0 * 50500.0 - 36e6)), 1e-6);

    // A viewer at the deck's altitude sees it flat.
    location.altitude = 1000.0;
    atmosphere.GetConditions()->SetLocation(location);
    Update(atmosphere.GetFrameContext());
    EXPECT_NEAR(CloudAt(0)->worldPosition.y, 1000.0, 1e-9);
}

TEST_F(CloudLayerGeometryTest, TheRoundEarthLowersFarClouds)
{
    Seed(Vector3(50000, 0, 0), Vector3(10, 10, 10));
    Update();
    const double r = 6371000.0;
    EXPECT_NEAR(CloudAt(0)->worldPosition.y, 1000.0 - (r - std::sqrt(r * r - 2.5e9)), 1e-6);
    EXPECT_NEAR(CloudAt(0)->worldPosition.y, 1000.0 - 196.2, 0.1);
}

TEST_F(CloudLayerGeometryTest, CoverageFollowsTheCameraHeightOnly)
{
    // Base 1000, top 1700, density 0.5.
    Update();
    struct Case {
        Vector3 eye;
        double coverage;
    } cases[] = {
        {Vector3(0, 0, 0), 0.5},          {Vector3(0, 1000, 0), 0.5}, {Vector3(0, 1350, 0), 0.25},
        {Vector3(0, 1700, 0), 0.0},       {Vector3(0, 9000, 0), 0.0},
        {Vector3(1.0e6, 0, 1.0e6), 0.5}, // far outside the deck, below its base
    };
    for (const Case& c : cases) {
        Aim(StreamCamera(), c.eye, c.eye + Vector3(1, 0, 0));
        EXPECT_DOUBLE_EQ(deck_.GetCoverageAtCamera(nullptr, &stream_), c.coverage) << c.eye.y;
    }
    // A culled deck covers nothing.
    deck_.SetEnabled(false, 0, &stream_, false);
    deck_.UpdateCullSet(StreamCamera(), StreamCamera(), &stream_);
    EXPECT_EQ(deck_.GetCoverageAtCamera(nullptr, &stream_), 0.0);
}

TEST_F(CloudLayerGeometryTest, BoxCornersComeInAFixedOrder)
{
    deck_.SetBaseLength(2);
    deck_.SetBaseWidth(4);
    deck_.SetLayerPosition(10, 20, &stream_);
    Update();
    Vector3 corners[8];
    deck_.GetWorldBoxCorners(corners, StreamCamera(), &stream_);
    const Vector3 expected[8] = {{9, 1000, 18},  {9, 1000, 22},  {9, 1700, 18},  {9, 1700, 22},
                                 {11, 1000, 18}, {11, 1000, 22}, {11, 1700, 18}, {11, 1700, 22}};
    for (int i = 0; i < 8; ++i) ExpectNear(expected[i], corners[i]);
}

TEST_F(CloudLayerGeometryTest, TheBoxIsCulledOutsideTheFrustum)
{
    Update();
    Camera* camera = StreamCamera();
    Aim(camera, Vector3(0, 0, 0), Vector3(0, 1, 0));
    EXPECT_FALSE(deck_.IsBoxOutsideFrustum(camera, camera, &stream_)) << "looking up at it";
    Aim(camera, Vector3(0, 0, 0), Vector3(0, -1, 0));
    EXPECT_TRUE(deck_.IsBoxOutsideFrustum(camera, camera, &stream_)) << "looking down";
    deck_.UpdateCullSet(camera, camera, &stream_);
    EXPECT_TRUE(deck_.IsCulled(nullptr, camera, camera, &stream_));

    // A deck around the camera is never outside, not even when disabled.
    deck_.SetWrapAroundCamera(true);
    deck_.SetEnabled(false, 0, &stream_, false);
    EXPECT_FALSE(deck_.IsBoxOutsideFrustum(camera, camera, &stream_));
    // But disabled it is culled all the same.
    deck_.UpdateCullSet(camera, camera, &stream_);
    EXPECT_TRUE(deck_.IsCulled(nullptr, camera, camera, &stream_));
}

TEST_F(CloudLayerGeometryTest, CloudsGetTheirOwnCullingBitsEvenWithDeckCullingOff)
{
    Welkara::Configuration::Set("enable-cloud-layer-culling", "no");
    TestCloudLayer deck;
    deck.seeds = {{Vector3(), Vector3(1, 1, 1), 0.1}, {Vector3(), Vector3(1, 1, 1), 0.2}};
    ASSERT_TRUE(deck.SeedClouds(nullptr, &stream_));
    deck.CloudAt(1, &stream_)->culled = true;
    Camera* camera = StreamCamera();
    Aim(camera, Vector3(0, 0, 0), Vector3(0, -1, 0));
    deck.UpdateCullSet(camera, camera, &stream_);
    EXPECT_FALSE(deck.IsCulled(nullptr, camera, camera, &stream_));
    std::vector<bool>& bits = deck.GetStreamData(&stream_)->cullSet->GetBits();
    EXPECT_EQ(bits, (std::vector<bool>{false, true}));

    // A new cloud count resizes the bits before they are filled again.
    deck.seeds.push_back({Vector3(), Vector3(1, 1, 1), 0.3});
    ASSERT_TRUE(deck.SeedClouds(nullptr, &stream_));
    deck.CloudAt(0, &stream_)->culled = true;
    deck.UpdateCullSet(camera, camera, &stream_);
    EXPECT_EQ(deck.GetStreamData(&stream_)->cullSet->GetBits(), (std::vector<bool>{true, false, false}));
    deck.DeleteClouds(&stream_);
    deck.ReleaseStreamData(&stream_);
}

TEST_F(CloudLayerGeometryTest, InsideTestsUseTheCloudsBoxesAboveTheBase)
{
    Welkara::Configuration::Set("cumulus-round-earth", "no");
    Seed(Vector3(200, 100, 0), Vector3(100, 200, 50));
    Update();
    // The cloud spans x 150..250, y 1000..1200, z -25..25.
    EXPECT_TRUE(deck_.IsInsideCloud(200, 1100, 0, &stream_));
    EXPECT_TRUE(deck_.IsInsideCloud(250, 1200, 25, &stream_)) << "bounds count";
    EXPECT_FALSE(deck_.IsInsideCloud(260, 1100, 0, &stream_));
    EXPECT_FALSE(deck_.IsInsideCloud(0, 1100, 0, &stream_)) << "in the deck but not in a cloud";
    Aim(StreamCamera(), Vector3(200, 1100, 0), Vector3(0, 1100, 0));
    EXPECT_TRUE(deck_.IsCameraInsideCloud(nullptr, &stream_));
    deck_.SetEnabled(false, 0, &stream_, false);
    EXPECT_FALSE(deck_.IsInsideCloud(200, 1100, 0, &stream_));
}

TEST_F(CloudLayerGeometryTest, CloudsNearTheEdgeOfAWrappingDeckFadeOut)
{
    Welkara::Configuration::Set("cumulus-round-earth", "no");
    deck_.SetCloudWrapping(true);
    deck_.fadeEdges = true;
    Seed(Vector3(800, 0, 0), Vector3(100, 10, 100));
    Seed(Vector3(0, 0, 0), Vector3(100, 10, 100));
    const Vector3 view(0, 0, 0);
    // m = (1000 - 900) / 1000 = 0.1, so 1 - 0.9^5.
    EXPECT_NEAR(deck_.GetEdgeFade(CloudAt(0), &view, true, Data()), 1.0 - std::pow(0.9, 5.0), 1e-12);
    EXPECT_NEAR(deck_.GetEdgeFade(CloudAt(1), &view, true, Data()), 1.0 - std::pow(0.1, 5.0), 1e-12);
    EXPECT_EQ(deck_.GetEdgeFade(CloudAt(0), &view, false, Data()), 1.0);
    deck_.fadeEdges = false;
    EXPECT_EQ(deck_.GetEdgeFade(CloudAt(0), &view, true, Data()), 1.0);
}

} // namespace
