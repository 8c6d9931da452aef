// Cirrus and cirrocumulus decks over the recording back-end: the factory's
// flat deck classes, the sheet's grid, strip, curvature and edge fade, its
// texture, its sort distance, when it is drawn, and the fog inside it.
#include "DeckFixture.h"
#include "clouds/stratiform/CirriformCloud.h"
#include "clouds/stratiform/CirriformCloudLayer.h"
#include "clouds/stratiform/StratusCloudLayer.h"
#include "model/effects/CloudShadowMap.h"
#include "model/effects/CrepuscularRaysEffect.h"

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/CloudType.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ViewPositionSource.h>

#include <cmath>
#include <string>

namespace {

using Welkara::CirriformCloud;
using Welkara::CloudLayer;
using Welkara::Vector3;
namespace CloudType = Welkara::CloudType;

// Drives cirrus and cirrocumulus decks through the fixture's atmosphere and reads back what the
// sheet uploaded or drew. A deck's setters and configuration take effect when SeedClouds builds
// the sheet, so a test changes them first, seeds again, and then fetches the cloud anew with
// CloudOf, because a pointer or buffer from before the seeding shows the old sheet.
class CirriformDecksTest : public WelkaraTest::DeckFixture {
protected:
    // A sheet of the type at 8000, 100 km square, seeded.
    CloudLayer* MakeSheet(int type, bool wrap = false)
    {
        CloudLayer* deck = Make(type);
        if (!deck) return nullptr;
        deck->SetBaseAltitude(8000.0, true, nullptr);
        deck->SetThickness(500.0);
        deck->SetBaseLength(100000.0);
        deck->SetBaseWidth(100000.0);
        deck->SetWrapAroundCamera(wrap);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns a pointer. A failed seeding therefore still
        // hands back the deck, and callers that go on to use its cloud depend on the seeding
        // having worked.
        EXPECT_TRUE(deck->SeedClouds(&atmosphere_, nullptr));
        return deck;
    }

    // Draws the sheet once, straight through the cloud, and returns how many strips that one call
    // added to the recorder's running count. The result is 0 when the sheet declines to draw. The
    // deck must already be seeded, since the cloud is used without a null check.
    int Draws(CloudLayer* deck)
    {
        const int before = Control()->Count("DrawStrip");
        CirriformCloud* cloud = CloudOf<CirriformCloud>(deck);
        Welkara::ViewPositionSource view(Stream()->GetCamera());
        cloud->Draw(atmosphere_.GetFrameContext(), Stream()->GetCamera(), Stream()->GetCamera(), nullptr, &view, true,
                    Stream());
        return Control()->Count("DrawStrip") - before;
    }
};

TEST_F(CirriformDecksTest, TheFactoryMakesTheFlatDeckClasses)
{
    CloudLayer* cirrus = Make(CloudType::Cirrus);
    CloudLayer* cirrocumulus = Make(CloudType::CirroCumulus);
    CloudLayer* stratus = Make(CloudType::Stratus);
    // dynamic_cast gives null both for a deck of another class and for a null deck, so this check
    // covers a factory that made nothing as well.
    EXPECT_NE(dynamic_cast<Welkara::CirrusCloudLayer*>(cirrus), nullptr);
    EXPECT_NE(dynamic_cast<Welkara::CirroCumulusCloudLayer*>(cirrocumulus), nullptr);
    ASSERT_NE(dynamic_cast<Welkara::StratusCloudLayer*>(stratus), nullptr);
    EXPECT_EQ(cirrus->GetType(), CloudType::Cirrus);
    EXPECT_EQ(cirrocumulus->GetType(), CloudType::CirroCumulus);
    EXPECT_EQ(stratus->GetType(), CloudType::Stratus);
    EXPECT_DOUBLE_EQ(stratus->alpha, 0.95);
    EXPECT_DOUBLE_EQ(cirrus->alpha, 0.8);
}

TEST_F(CirriformDecksTest, TheSheetIsAStripOverAGridThatSagsWithTheEarth)
{
    CloudLayer* deck = MakeSheet(CloudType::Cirrus);
    ASSERT_NE(deck, nullptr);
    CirriformCloud* cloud = CloudOf<CirriformCloud>(deck);
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->vertexCount, 100);
    // The 10 x 10 grid has 9 row pairs. Each takes 2 x 10 indices plus the 2 that join it to the
    // next, so 9 x 22 = 198; the last pair carries its joining indices too.
    EXPECT_EQ(cloud->indexCount, 198);
    const std::vector<unsigned> indices = Indices(cloud->indexBuffer);
    ASSERT_EQ(indices.size(), 198u);
    // Row pairs joined by a repeated index and the next row's start.
    EXPECT_EQ(std::vector<unsigned>(indices.begin(), indices.begin() + 4), (std::vector<unsigned>{0, 10, 1, 11}));
    // Positions 18 to 23 span the first join: 9, 19 end the first pair, 19, 10 are the joining
    // indices, and 10, 20 start the second. The four triangles across it (9 19 19, 19 19 10, 19 10
    // 10, 10 10 20) have a repeated corner and so no area, which lets one strip draw the whole
    // grid without a visible seam.
    EXPECT_EQ(std::vector<unsigned>(indices.begin() + 18, indices.begin() + 24),
              (std::vector<unsigned>{9, 19, 19, 10, 10, 20}));

    // 50 km from the middle the earth has fallen away by about 196 m.
    Welkara::Configuration::Set("cirrus-grid-dimension", "3");
    // Three points a side put vertex 3 at the middle of the x = -50000 edge and vertex 4 at the
    // centre. The expected drop is d²/2R: 50000² / (2 x 6371000) = 196.2. Heights are relative to
    // the deck's base, so the centre is 0.
    ASSERT_TRUE(deck->SeedClouds(&atmosphere_, nullptr));
    cloud = CloudOf<CirriformCloud>(deck);
    const std::vector<Welkara::Vertex> vertices = Vertices(cloud->vertexBuffer);
    ASSERT_EQ(vertices.size(), 9u);
    EXPECT_FLOAT_EQ(vertices[3].x, -50000.0f);
    EXPECT_FLOAT_EQ(vertices[3].z, 0.0f);
    EXPECT_NEAR(vertices[3].y, -196.2, 0.1);
    EXPECT_FLOAT_EQ(vertices[4].y, 0.0f);
    EXPECT_FLOAT_EQ(vertices[0].u, 0.0f);
    EXPECT_FLOAT_EQ(vertices[8].v, 1.0f);

    // The same vertex lies level with the setting off, so the drop measured above comes from the
    // round earth alone.
    Welkara::Configuration::Set("cirrus-round-earth", "no");
    ASSERT_TRUE(deck->SeedClouds(&atmosphere_, nullptr));
    EXPECT_FLOAT_EQ(Vertices(CloudOf<CirriformCloud>(deck)->vertexBuffer)[3].y, 0.0f);
}

// Half sides of 30 km and 40 km put the corners exactly 50 km from the centre. A sphere with its
// top at the deck's centre that meets the ground there has a radius of (50000² + 8000²) / 16000 =
// 160250 m. Round earth is off so that its own sag cannot add to the corner's drop. Vertex heights
// count from the base, so ground level is minus the altitude.
TEST_F(CirriformDecksTest, ADeckCurvingTowardTheGroundReachesItAtTheCorners)
{
    Welkara::Configuration::Set("cirrus-grid-dimension", "3");
    Welkara::Configuration::Set("cirrus-round-earth", "no");
    CloudLayer* deck = Make(CloudType::Cirrus);
    deck->SetBaseLength(60000.0);
    deck->SetBaseWidth(80000.0);
    deck->SetCurveTowardGround(true);
    for (double altitude : {8000.0, 0.0}) {
        SCOPED_TRACE(altitude);
        deck->SetBaseAltitude(altitude, true, nullptr);
        ASSERT_TRUE(deck->SeedClouds(&atmosphere_, nullptr));
        const std::vector<Welkara::Vertex> vertices = Vertices(CloudOf<CirriformCloud>(deck)->vertexBuffer);
        // At the ground the deck has no sphere to follow and stays flat.
        EXPECT_NEAR(vertices[0].y, -altitude, 1e-3);
        EXPECT_FLOAT_EQ(vertices[4].y, 0.0f);
    }
}

TEST_F(CirriformDecksTest, OnAWrappingDeckWithEdgeFadingTheAlphaFallsFromOffCentre)
{
    CloudLayer* deck = Make(CloudType::Cirrus);
    deck->fadeEdges = true;
    deck->SetWrapAroundCamera(true);
    deck->SetBaseLength(100000.0);
    deck->SetBaseWidth(100000.0);
    ASSERT_TRUE(deck->SeedClouds(&atmosphere_, nullptr));
    const std::vector<Welkara::Vertex> vertices = Vertices(CloudOf<CirriformCloud>(deck)->vertexBuffer);
    ASSERT_EQ(vertices.size(), 100u);
    // The fade is exp(-5 r³), with r measured from grid point 5 of 10 and scaled by 5 steps. Point
    // 0 is then at -1 and point 9 at 0.8, so the first corner has r = √2 and alpha near 7e-7, the
    // last has r = 0.8√2 and alpha near 7e-4, and vertex 55, at row 5 and column 5, is fully
    // opaque. The two corners differ because an even grid has no point in its middle.
    EXPECT_NEAR(vertices[0].a, std::exp(-5.0 * std::pow(std::sqrt(2.0), 3.0)), 1e-8);
    EXPECT_NEAR(vertices[99].a, std::exp(-5.0 * std::pow(0.8 * std::sqrt(2.0), 3.0)), 1e-6);
    EXPECT_FLOAT_EQ(vertices[55].a, 1.0f);

    // The deck still wraps here, so wrapping by itself does not thin the edge.
    deck->fadeEdges = false;
    ASSERT_TRUE(deck->SeedClouds(&atmosphere_, nullptr));
    EXPECT_FLOAT_EQ(Vertices(CloudOf<CirriformCloud>(deck)->vertexBuffer)[0].a, 1.0f);
}

TEST_F(CirriformDecksTest, EachKindLoadsItsOwnSheetImage)
{
    // The deck's seed is the atmosphere's next draw; from it, cirrus draws
    // the cloud's random value, then the image.
    atmosphere_.GetRandomNumberGenerator()->Seed(7);
    Welkara::DefaultRandomNumberGenerator replay;
    replay.Seed(7);
    // The replay repeats the deck's draws: its first number becomes its own new seed, as it does
    // for the deck. The order and ranges have to match the real code draw for draw; one more draw
    // ahead of the image would shift the choice and make the expected name wrong about half the
    // time.
    replay.Seed(replay.UniformRandomIntRange(0, 0x7FFFFFFEu));
    replay.UniformRandomDouble();
    const std::string expected = replay.UniformRandomIntRange(0, 1) == 1 ? "cirrus2.tga" : "cirrus.tga";
    ASSERT_NE(MakeSheet(CloudType::Cirrus), nullptr);
    EXPECT_EQ(CountCalls("LoadTextureFromFile(" + expected + ","), 1);

    // The high-resolution setting overrides the random pick between the two images.
    Welkara::Configuration::Set("cirrus-hires", "yes");
    ASSERT_NE(MakeSheet(CloudType::Cirrus), nullptr);
    EXPECT_EQ(CountCalls("LoadTextureFromFile(cirrus-hires.tga,"), 1);

    // The high-resolution setting is still on, so this also shows that it leaves cirrocumulus
    // alone.
    ASSERT_NE(MakeSheet(CloudType::CirroCumulus), nullptr);
    EXPECT_EQ(CountCalls("LoadTextureFromFile(cirrocumulus.tga,ptr,false,true,null)"), 1);
}

// Growth runs in a fixed order: BeginGrowth, Grow until IsGrown, then one FinishGrowth. Calls out
// of that order fail or do nothing and leave the deck able to start properly. Finishing clears the
// grown state, so a second finish is refused.
TEST_F(CirriformDecksTest, GrownInStepsASheetIsMadeWhenTheGrowthFinishes)
{
    CloudLayer* deck = Make(CloudType::Cirrus);
    ASSERT_NE(deck, nullptr);
    // This atmosphere is never initialised, which is what makes BeginGrowth refuse it.
    Welkara::Atmosphere uninitialised;
    EXPECT_FALSE(deck->BeginGrowth(&uninitialised, nullptr));
    deck->Grow();
    EXPECT_FALSE(deck->IsGrown()) << "nothing begun, nothing grown";
    EXPECT_FALSE(deck->FinishGrowth());

    ASSERT_TRUE(deck->BeginGrowth(&atmosphere_, nullptr));
    EXPECT_FALSE(deck->FinishGrowth()) << "not grown yet";
    deck->Grow();
    EXPECT_TRUE(deck->IsGrown());
    EXPECT_EQ(CloudOf<CirriformCloud>(deck), nullptr) << "a sheet is all uploads: the finish makes it";
    // Counted after Grow and just before the finish, so the one extra load belongs to
    // FinishGrowth.
    const int loads = Control()->Count("LoadTextureFromFile");
    EXPECT_TRUE(deck->FinishGrowth());
    EXPECT_FALSE(deck->IsGrown());
    ASSERT_NE(CloudOf<CirriformCloud>(deck), nullptr);
    EXPECT_EQ(Control()->Count("LoadTextureFromFile"), loads + 1);
    EXPECT_FALSE(deck->FinishGrowth()) << "finished once";
}

TEST_F(CirriformDecksTest, TheSortDistanceIsWhereTheRayMeetsTheSheet)
{
    CloudLayer* deck = MakeSheet(CloudType::Cirrus);
    CirriformCloud* cloud = CloudOf<CirriformCloud>(deck);
    Welkara::Camera* camera = Stream()->GetCamera();
    const Welkara::Matrix4& modelview = camera->GetModelview();
    const Vector3 eye(0, 0, 0);
    struct Case {
        Vector3 toward;
        double distance;
    };
    // A ray climbing 4 in every 5 reaches 8000 after 8000 / 0.8 = 10000. Level and downward rays
    // miss the sheet and get the fixed far value 1000000. The sheet counts as a flat plane here: 6
    // km out its sag would be about 2.8 m, far more than the 1e-6 allowed.
    for (const Case& c : {Case{Vector3(0, 1, 0), 8000.0}, Case{Vector3(3, 4, 0), 10000.0},
                          Case{Vector3(1, 0, 0), 1000000.0}, Case{Vector3(0, -1, 0), 1000000.0}}) {
        const Vector3 toward = eye + c.toward;
        EXPECT_NEAR(cloud->GetDistance(&eye, &toward, &modelview, true, false, camera, Stream()), c.distance, 1e-6);
    }
    // Seen from above the same plane is met on the way down.
    const Vector3 high(0, 9000, 0), below(0, 0, 0);
    EXPECT_NEAR(cloud->GetDistance(&high, &below, &modelview, true, false, camera, Stream()), 1000.0, 1e-6);
}

TEST_F(CirriformDecksTest, TheSheetIsLeftOutOfOccludersAndShadowsAndNotDrawnFromInside)
{
    CloudLayer* deck = MakeSheet(CloudType::Cirrus);
    EXPECT_EQ(Draws(deck), 1);

    auto* rays = dynamic_cast<Welkara::CrepuscularRaysEffect*>(Stream()->GetCrepuscularRays());
    ASSERT_NE(rays, nullptr);
    // Each flag is put back before the next check, so that every 0 has a single cause.
    rays->drawingOccluders = true;
    EXPECT_EQ(Draws(deck), 0);
    rays->drawingOccluders = false;

    auto* shadows =
        dynamic_cast<Welkara::CloudShadowMap*>(Stream()->GetOrCreateShadowMap(atmosphere_.GetFrameContext()));
    ASSERT_NE(shadows, nullptr);
    shadows->rendering = true;
    EXPECT_EQ(Draws(deck), 0);
    shadows->rendering = false;

    // Inside the slab: no sheet, but the cirrus fog.
    LookFrom(Vector3(0, 8200, 0), Vector3(0, 8200, -1), Vector3(0, 1, 0));
    // The camera now stands at 8200, between the base at 8000 and the top at 8500. Update runs
    // with the moved camera before the draw and the fog are tried.
    Welkara::CloudDeck::Of(deck)->Update(false, atmosphere_.GetFrameContext(), 0, Stream()->GetCamera(), Stream());
    EXPECT_EQ(Draws(deck), 0);
    WelkaraTest::FakeSky sky;
    sky.color = Welkara::Color(0.2f, 0.4f, 1.0f, 1.0f);
    Welkara::BillboardRenderingParameters* billboards = Stream()->GetBillboardRenderingParameters();
    billboards->SetFogColor(Welkara::Color(0.5f, 0.5f, 0.5f, 1.0f));
    Welkara::CloudDeck::Of(deck)->ApplyInCloudFog(&sky, atmosphere_.GetFrameContext(), Stream()->GetCamera(), Stream());
    EXPECT_TRUE(Stream()->GetRenderer()->IsFogEnabled());
    EXPECT_DOUBLE_EQ(billboards->GetFogDensity(), 0.0002);
    // 200 below the top of 500: f = 0.6 of the horizon grey, 0.4 of the fog
    // colour lit by the light's luminance.
    const double light = 0.299 * 0.2 + 0.587 * 0.4 + 0.114 * 1.0;
    // The camera is 300 below the top at 8500, and 300 / 500 gives the horizon's share of 0.6. The
    // sky's light has a luminance of 0.4086, so red is 0.4 x 0.8 x 0.4086 + 0.3 = 0.431. The 0.8
    // and 0.9 are the fixture's configured cirrus fog red and blue.
    EXPECT_NEAR(billboards->GetFogColor().r, 0.4 * 0.8 * light + 0.6 * 0.5, 1e-5);
    EXPECT_NEAR(billboards->GetFogColor().b, 0.4 * 0.9 * light + 0.6 * 0.5, 1e-5);
}

} // namespace
