// The particle stratocumulus deck over the recording back-end: blocks of
// puffs cut from the coverage image, where they lie and move, which show,
// and how they are drawn, faded, re-sorted and sorted among other objects.
#include "support/DeckPass.h"
#include "support/StratocumulusFixture.h"

#include "clouds/stratocumulus/StratocumulusParticleCloud.h"
#include "clouds/stratocumulus/StratocumulusPuff.h"

#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/QuadBatches.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ViewPositionSource.h>
#include <Welkara/PrecipitationType.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace StratocumulusTest {
namespace {

using Welkara::StratocumulusParticleCloud;
using Welkara::StratocumulusParticleCloudLayer;
using Welkara::Vector3;

// A 10 x 10 image whose columns read 0, 95, 64, 127, then 0 again.
std::string Columns()
{
    const int values[10] = {0, 95, 64, 127, 0, 0, 0, 0, 0, 0};
    std::string pixels;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column) pixels.push_back(static_cast<char>(values[column]));
    return GreyImage(10, 10, pixels);
}

class StratocumulusParticles : public StratocumulusFixture {
protected:
    StratocumulusParticles()
        : StratocumulusFixture("stratocumulus-particle-quad-size = 4\n"
                               "stratocumulus-particle-recompile-frame-limit = 2\n")
    {
    }
    void SetUp() override
    {
        folder_.Write("stratus.tga", Columns());
        StratocumulusFixture::SetUp();
    }

    // A seeded deck of 10 x 10 voxels of 1 km, base at 1500, 600 m thick.
    StratocumulusParticleCloudLayer* MakeSeeded(double density = 0.5)
    {
        StratocumulusParticleCloudLayer* deck = MakeParticles(10000.0, 10000.0, density);
        if (!deck || !deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr)) return nullptr;
        deck->Update(false, atmosphere_.GetFrameContext(), timer_.now, Camera(), Stream());
        return deck;
    }
    Welkara::WkVector<StratocumulusParticleCloud*>& Blocks(StratocumulusParticleCloudLayer* deck)
    {
        return deck->GetStreamRecord(Stream())->clouds;
    }
    // The draw pass, then the deck's renderable draw; without the light on
    // the deck's top when asked.
    void DrawFrame(StratocumulusParticleCloudLayer* deck, bool topLit = true)
    {
        const Welkara::Color sun(1.0f, 1.0f, 0.9f, 1.0f);
        const Vector3 up(0, 1, 0);
        Welkara::ViewPositionSource view(Camera());
        deck->UpdateCullSet(Camera(), Camera(), Stream());
        Welkara::CloudPass pass =
            WelkaraTest::DeckPass(1, up, sun, Stream(), atmosphere_.GetFrameContext(), Camera(), &view);
        pass.nowMs = timer_.now;
        deck->Draw(pass);
        if (!topLit) deck->GetStreamRecord(Stream())->topLit = false;
        Welkara::BillboardMatrixSource matrices(Camera());
        Welkara::Renderer* renderer = Stream()->GetRenderer();
        for (Welkara::Renderable* queued : renderer->GetRenderables())
            queued->Draw(atmosphere_.GetFrameContext(), Camera(), Camera(), &matrices, &view, true, Stream());
        renderer->ClearRenderables();
    }
};

TEST_F(StratocumulusParticles, SeedingCutsTheDeckIntoBlocksOfThePuffsUnderTheThreshold)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    // Blocks start at voxels 0, 4 and 8 along each side; the last ones hold
    // voxels 8 and 9 only.
    ASSERT_EQ(Blocks(deck).size(), 9u);
    std::map<std::pair<long, long>, std::size_t> puffs;
    for (StratocumulusParticleCloud* block : Blocks(deck)) {
        EXPECT_DOUBLE_EQ(block->GetSize(), 4000.0);
        const Vector3& offset = block->GetCellOffset();
        puffs[{std::lround(offset.x / 1000.0), std::lround(offset.z / 1000.0)}] = block->GetPuffs().size();
    }
    // Centres 2 km into each block from the deck's west and north edges.
    // Columns 3 (127) and no others are at the threshold of 127.
    EXPECT_EQ(puffs[std::make_pair(-3L, -3L)], 12u);
    EXPECT_EQ(puffs[std::make_pair(1L, -3L)], 16u);
    EXPECT_EQ(puffs[std::make_pair(5L, -3L)], 8u);
    EXPECT_EQ(puffs[std::make_pair(5L, 5L)], 4u);

    // Opacity from the image's distance under the threshold.
    std::map<int, float> gradient;
    for (Welkara::StratocumulusPuff* puff : Blocks(deck)[0]->GetPuffs()) gradient[puff->coverageValue] = puff->gradient;
    ASSERT_EQ(gradient.size(), 3u);
    EXPECT_FLOAT_EQ(gradient[0], 1.0f);
    EXPECT_NEAR(gradient[95], 0.506, 0.001);
    EXPECT_NEAR(gradient[64], 1.0, 0.001);

    // Puffs of 1.5 voxels' size (more than the thickness) within their voxel
    // and the base height variation of 1500 m.
    for (Welkara::StratocumulusPuff* puff : Blocks(deck)[0]->GetPuffs()) {
        EXPECT_FLOAT_EQ(puff->GetRadius(), 1500.0f * 0.5f * 1.4142f);
        float p[3];
        puff->GetPosition(p);
        EXPECT_GE(p[0], -2000.0f);
        EXPECT_LE(p[0], 1500.0f);
        EXPECT_GE(p[1], -750.0f);
        EXPECT_LE(p[1], 750.0f);
        EXPECT_GE(p[2], -2000.0f);
        EXPECT_LE(p[2], 1500.0f);
    }
}

TEST_F(StratocumulusParticles, ADensityAboveOneCountsAsOne)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded(1.5);
    ASSERT_NE(deck, nullptr);
    std::size_t puffs = 0;
    for (StratocumulusParticleCloud* block : Blocks(deck)) puffs += block->GetPuffs().size();
    EXPECT_EQ(puffs, 100u) << "every value is under 255";
}

TEST_F(StratocumulusParticles, SeedingWithoutAGreyImageFailsAndLeavesNoBlocks)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    std::string colour = GreyImage(2, 2, std::string(12, '\x40'));
    colour[2] = 2;
    colour[16] = 24;
    folder_.Write("stratus.tga", colour);
    EXPECT_FALSE(deck->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    EXPECT_TRUE(Blocks(deck).empty());
}

TEST_F(StratocumulusParticles, BlocksSitHalfTheThicknessUpAndFollowTheDeck)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    // The middle block, near enough that the earth's curve leaves it.
    StratocumulusParticleCloud* block = Blocks(deck)[4];
    const Vector3 offset = block->GetCellOffset();
    EXPECT_EQ(block->GetVerticalDrop(), 0.0);
    EXPECT_NEAR(block->GetCenter().y, 1800.0, 1e-6);
    // Box: half the block and a voxel across, the variation and thickness high.
    EXPECT_NEAR(block->GetCorners()[0].x, offset.x - 2500.0, 1.0);
    EXPECT_NEAR(block->GetCorners()[0].y, 1800.0 - 1050.0, 1.0);

    deck->SetBaseAltitude(3000.0, true, nullptr);
    EXPECT_TRUE(block->GetNeedsPlacement());
    deck->Update(false, atmosphere_.GetFrameContext(), timer_.now, Camera(), Stream());
    EXPECT_FALSE(block->GetNeedsPlacement());
    EXPECT_NEAR(block->GetCenter().y, 3300.0, 1e-6);

    deck->ApplyWindDisplacement(100.0, 0.0, 0.0, Stream());
    EXPECT_NEAR(block->GetCenter().x, offset.x + 100.0, 1e-6);
    double east = 0.0;
    deck->GetLayerPosition(&east, nullptr, Stream());
    EXPECT_DOUBLE_EQ(east, 100.0);
}

TEST_F(StratocumulusParticles, TheEarthsCurveLowersFarBlocks)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    for (StratocumulusParticleCloud* block : Blocks(deck)) {
        const Vector3& offset = block->GetCellOffset();
        const double d2 = offset.x * offset.x + offset.z * offset.z;
        const double r = 6371000.0;
        const double drop = r - std::sqrt(r * r - d2);
        if (drop > 1.0) {
            EXPECT_NEAR(block->GetVerticalDrop(), -drop, 1e-6);
            EXPECT_NEAR(block->GetCenter().y, 1800.0 - drop, 1e-6);
        } else {
            EXPECT_EQ(block->GetVerticalDrop(), 0.0) << "a drop of a metre or less is not worth a move";
        }
    }
}

TEST_F(StratocumulusParticles, BlocksWrapAroundADeckWiderThanTwiceTheirSize)
{
    atmosphere_.SetConfigOption("stratocumulus-particle-quad-size", "2");
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    deck->SetCloudWrapping(true);
    StratocumulusParticleCloud* block = Blocks(deck)[0];
    block->SetCellOffset(Vector3(5500.0, 0.0, 0.0));
    block->Replace();
    deck->Update(false, atmosphere_.GetFrameContext(), timer_.now, Camera(), Stream());
    // Back by the deck's length less the block's size.
    EXPECT_NEAR(block->GetCellOffset().x, 5500.0 - 8000.0, 1e-6);
    EXPECT_TRUE(block->GetNeedsPlacement());

    StratocumulusParticleCloudLayer* narrow = MakeParticles(4000.0, 4000.0);
    ASSERT_TRUE(narrow->SeedClouds(atmosphere_.GetFrameContext(), nullptr));
    narrow->SetCloudWrapping(true);
    StratocumulusParticleCloud* wide = narrow->GetStreamRecord(Stream())->clouds[0];
    wide->SetCellOffset(Vector3(9000.0, 0.0, 0.0));
    wide->Replace();
    narrow->Update(false, atmosphere_.GetFrameContext(), timer_.now, Camera(), Stream());
    EXPECT_DOUBLE_EQ(wide->GetCellOffset().x, 9000.0) << "half the deck is no wider than the block";
}

TEST_F(StratocumulusParticles, BlocksOutsideTheViewAreCulledAndTheFarPlaneCanBeLeftOut)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    // Looking north from under the deck: the southern blocks lie behind.
    deck->UpdateCullSet(Camera(), Camera(), Stream());
    for (StratocumulusParticleCloud* block : Blocks(deck)) {
        const double south = block->GetCellOffset().z;
        if (south > 4000.0) {
            EXPECT_TRUE(block->IsCulled()) << south;
        } else if (south < -2000.0 && std::fabs(block->GetCellOffset().x) < 2000.0) {
            EXPECT_FALSE(block->IsCulled());
        }
    }

    // From 8 km south of the deck, a far plane 2 km out leaves the
    // northern blocks behind it.
    LookFrom(Vector3(0, 0, 8000), Vector3(0, 0, 7999), Vector3(0, 1, 0));
    Camera()->SetPerspective(1.0, 2000.0, 1.5, 1.5, 0.0f, 1.0f, false);
    StratocumulusParticleCloud* far = Blocks(deck)[0];
    EXPECT_TRUE(far->UpdateCull(Camera())) << "beyond the far plane";
    atmosphere_.SetCullBlocksWithoutFarPlane(true);
    EXPECT_FALSE(far->UpdateCull(Camera()));
}

TEST_F(StratocumulusParticles, ASmallChangeOfTheVisibleFractionKeepsTheBatches)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    // The block of columns 0 to 3 (drawing sorts the list).
    StratocumulusParticleCloud* block = Blocks(deck)[0];
    LookFrom(Vector3(0, 30000, 0), Vector3(0, 0, 0), Vector3(0, 0, -1));
    // Full visibility fades the puffs by the image's value under the threshold.
    deck->SetVisibleCloudFraction(1.0);
    deck->Update(false, atmosphere_.GetFrameContext(), timer_.now, Camera(), Stream());
    DrawFrame(deck);
    ASSERT_NE(block->GetBatches(), nullptr);
    ASSERT_FALSE(block->GetBatches()->GetResortFlag());
    std::map<int, float> fade;
    for (Welkara::StratocumulusPuff* puff : block->GetPuffs()) fade[puff->coverageValue] = puff->visibilityFade;
    EXPECT_NEAR(fade[95], 0.506, 0.001);

    // Threshold 127 x 0.98 = 124: the fade of value 95 falls by 0.054.
    deck->SetVisibleCloudFraction(0.98);
    deck->Update(false, atmosphere_.GetFrameContext(), timer_.now, Camera(), Stream());
    EXPECT_FALSE(block->GetBatches()->GetResortFlag());
    for (Welkara::StratocumulusPuff* puff : block->GetPuffs())
        if (puff->coverageValue == 95) {
            EXPECT_NEAR(puff->visibilityFade, 0.506, 0.001);
        }

    // At half, 95 and 64 are over the threshold of 63.
    deck->SetVisibleCloudFraction(0.5);
    deck->Update(false, atmosphere_.GetFrameContext(), timer_.now, Camera(), Stream());
    EXPECT_TRUE(block->GetBatches()->GetResortFlag());
    for (Welkara::StratocumulusPuff* puff : block->GetPuffs())
        EXPECT_EQ(puff->visibilityFade, puff->coverageValue == 0 ? 1.0f : 0.0f) << int(puff->coverageValue);
}

TEST_F(StratocumulusParticles, FadedBlocksDrawNothingAndReSortsKeepToTheBudget)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    StratocumulusParticleCloud* block = Blocks(deck)[4];
    Welkara::BillboardMatrixSource matrices(Camera());
    Welkara::Camera placed(*Camera());
    const Welkara::Color white(1, 1, 1, 1);
    EXPECT_TRUE(block->Draw(0.005, Welkara::Matrix3(), {white, white}, &white, atmosphere_.GetFrameContext(), Camera(),
                            &placed, &matrices, Stream()));
    EXPECT_EQ(block->GetBatches(), nullptr) << "not compiled";

    LookFrom(Vector3(0, 30000, 0), Vector3(0, 0, 0), Vector3(0, 0, -1));
    DrawFrame(deck);
    for (StratocumulusParticleCloud* b : Blocks(deck)) ASSERT_NE(b->GetBatches(), nullptr);
    DrawFrame(deck);
    int resorted = 0;
    for (StratocumulusParticleCloud* b : Blocks(deck)) resorted += b->GetBatches()->GetResortFlag() ? 1 : 0;
    EXPECT_EQ(resorted, 0) << "the view did not turn";

    // Far to the east and high: every block is seen from another side.
    LookFrom(Vector3(40000, 9000, 0), Vector3(0, 1500, 0), Vector3(0, 1, 0));
    DrawFrame(deck);
    EXPECT_EQ(StratocumulusParticleCloud::resortCount, 2);
    int moved = 0;
    for (StratocumulusParticleCloud* b : Blocks(deck)) moved += b->GetLastSortPosition() == Camera()->GetPosition();
    EXPECT_EQ(moved, 2);
}

TEST_F(StratocumulusParticles, TheLightBlendsTheSkysAmbientWithTheSunAndATurnPastADegreeRelights)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    ASSERT_NE(WelkaraTest::FakeSky::Last(), nullptr);
    WelkaraTest::FakeSky::Last()->color = Welkara::Color(0.2f, 0.4f, 0.6f, 1.0f);
    auto pass = [&](const Vector3& light) {
        const Welkara::Color sun(1.0f, 0.8f, 0.6f, 1.0f);
        deck->Draw(WelkaraTest::DeckPass(1, light, sun, Stream(), atmosphere_.GetFrameContext(), Camera()));
        Stream()->GetRenderer()->ClearRenderables();
    };
    Welkara::StratocumulusParticleCloudLayerTcsUserData* record = deck->GetStreamRecord(Stream());
    pass(Vector3(0, 1, 0));
    // Half the sky's ambient and half of half the sunlight; on the deck's
    // top half the sunlight and half the sky's ambient, lifted past the
    // puffs' shading by a light at full strength.
    EXPECT_FLOAT_EQ(record->lightColor.r, 0.35f);
    EXPECT_FLOAT_EQ(record->lightColor.g, 0.4f);
    EXPECT_FLOAT_EQ(record->lightColor.b, 0.45f);
    EXPECT_FLOAT_EQ(record->topLightColor.r, 0.6f / 0.85f);
    EXPECT_FLOAT_EQ(record->topLightColor.g, 0.6f / 0.85f);
    EXPECT_FLOAT_EQ(record->topLightColor.b, 0.6f / 0.85f);
    EXPECT_TRUE(record->topLit);
    EXPECT_TRUE(record->relight);

    record->relight = false;
    const double small = Welkara::DegreesToRadians(0.5), large = Welkara::DegreesToRadians(1.5);
    pass(Vector3(std::sin(small), std::cos(small), 0));
    EXPECT_FALSE(record->relight);
    pass(Vector3(std::sin(large), std::cos(large), 0));
    EXPECT_TRUE(record->relight);
}

TEST_F(StratocumulusParticles, OnlyFacesSeenFromAboveTakeTheLightOnTheTopAsItComesDownThroughTheDeck)
{
    // Puffs 600 m in vertical reach, their centres spread 1500 m: 2700 m of
    // deck from the lowest puffs' bottoms to the highest puffs' tops.
    struct Case {
        double eye, puff, reach, share;
    } cases[] = {
        {10000, 750, 600, 1.0},              // the highest puff's top
        {10000, 0, 600, 1950.0 / 2700.0},    // a middle one's, lower in the deck
        {10000, -750, 600, 1200.0 / 2700.0}, // the lowest puff's
        {300, 0, 600, 0.5 * 1950.0 / 2700.0}, // an eye half the reach over the puff
        {0, 0, 600, 0.0},                     // level: its side
        {-5000, 750, 600, 0.0},               // from below: its underside
        {10000, 0, 0, 0.0},                   // a puff of no height
    };
    for (const Case& c : cases)
        EXPECT_NEAR(StratocumulusParticleCloud::TopLightShare(c.eye, c.puff, c.reach, 1500.0), c.share, 1e-9)
            << "eye " << c.eye << ", puff " << c.puff;
}

TEST_F(StratocumulusParticles, FromBelowThePuffsKeepTheLightUnderTheDeckAndFromAboveTheHighestTakeTheTops)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    WelkaraTest::FakeSky::Last()->color = Welkara::Color(0.2f, 0.4f, 0.6f, 1.0f);
    auto colours = [&](bool topLit) {
        for (StratocumulusParticleCloud* block : Blocks(deck)) block->MarkForRecompile();
        DrawFrame(deck, topLit);
        std::map<const Welkara::StratocumulusPuff*, Welkara::Color> out;
        for (StratocumulusParticleCloud* block : Blocks(deck))
            for (Welkara::StratocumulusPuff* puff : block->GetPuffs()) puff->GetColor(&out[puff]);
        return out;
    };
    auto same = [](const Welkara::Color& a, const Welkara::Color& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };

    LookFrom(Vector3(0, 0, 0), Vector3(0, 1500, -100), Vector3(0, 0, -1));
    DrawFrame(deck);
    const auto under = colours(false);
    const auto below = colours(true);
    ASSERT_FALSE(under.empty());
    for (const auto& [puff, colour] : below) EXPECT_TRUE(same(colour, under.at(puff)));

    LookFrom(Vector3(0, 30000, 0), Vector3(0, 0, 0), Vector3(0, 0, -1));
    DrawFrame(deck);
    const auto unlit = colours(false);
    const auto above = colours(true);
    const Welkara::Color& top = deck->GetStreamRecord(Stream())->topLightColor;
    int highest = 0;
    for (const auto& [puff, colour] : above) {
        const Welkara::Color& own = unlit.at(puff);
        // Between the light under the deck and the top's, nearer the top's
        // the higher the puff.
        EXPECT_LE(std::fabs(colour.r - top.r), std::fabs(own.r - top.r) + 1e-6f);
        EXPECT_EQ(colour.a, own.a) << "the opacity stays";
        float p[3];
        puff->GetPosition(p);
        if (p[1] > 0.4 * deck->GetBaseHeightVariation()) {
            ++highest;
            EXPECT_NEAR(colour.g, top.g, 0.05f);
        }
    }
    EXPECT_GT(highest, 0);
}

TEST_F(StratocumulusParticles, AnEyeSinkingByHalfTheDecksThicknessReSortsBlocksItSeesTurnLittle)
{
    // 40 km off, the view of the blocks turns less than the re-sort angle
    // as the eye goes from over the deck to under it; their puffs' faces
    // turn from tops to undersides all the same.
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    auto frameFrom = [&](double height) {
        LookFrom(Vector3(40000, height, 0), Vector3(0, 1800, 0), Vector3(0, 1, 0));
        DrawFrame(deck);
        return StratocumulusParticleCloud::resortCount;
    };
    frameFrom(5000);
    frameFrom(5000);
    EXPECT_EQ(frameFrom(5000), 0);
    EXPECT_EQ(frameFrom(4800), 0) << "less than half the thickness";
    EXPECT_EQ(frameFrom(300), 2) << "the budget's worth";
}

TEST_F(StratocumulusParticles, TheDistanceFadeReachesFullAtTheBlocksSizeTimesTheFadeLength)
{
    const struct {
        double distance, length, expected;
    } cases[] = {
        {100.0, 0.0, 1.0},             // no fade length
        {4000.0 * 3.0, 3.0, 1.0},      // at the full distance
        {4000.0 * 3.0 / 4.0, 3.0, 0.5}, // a quarter of it: 1/16, held at the minimum
        {4000.0 * 3.0 * 0.8, 3.0, 0.64},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(StratocumulusParticleCloudLayer::GetDistanceFade(c.distance * c.distance, 4000.0, c.length, 0.5),
                         c.expected)
            << c.distance;
    }
}

TEST_F(StratocumulusParticles, AnEyeWithinTheDeckSortsAtDistanceZero)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    deck->SetWrapAroundCamera(true);
    const Welkara::Matrix4 modelview = Camera()->GetModelview();
    const Vector3 above(0, 5000, 0);
    const Vector3 inside(0, 1800, 0);
    EXPECT_EQ(deck->GetDistance(&inside, &above, &modelview, true, false, Camera(), Stream()), 0.0);
    const Vector3 below(0, 500, 0);
    EXPECT_NEAR(deck->GetDistance(&below, &above, &modelview, true, false, Camera(), Stream()), 1000.0, 1e-6)
        << "up to the base";
}

TEST_F(StratocumulusParticles, TheRecordIsTheCommonPartAndRestoringSeedsAgain)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    std::ostringstream out;
    ASSERT_TRUE(deck->Serialize(out, nullptr));
    EXPECT_EQ(out.str().size(), 103u);

    StratocumulusParticleCloudLayer* restored = MakeParticles(2000.0, 2000.0, 0.9);
    std::istringstream in(out.str());
    ASSERT_TRUE(restored->Unserialize(&atmosphere_, in, nullptr));
    EXPECT_EQ(restored->GetStreamRecord(Stream())->clouds.size(), 9u);
    EXPECT_DOUBLE_EQ(restored->GetDensity(), 0.5);
}

TEST_F(StratocumulusParticles, ARecordOfADeckTooLargeToSeedIsRefusedAndTheDeckStays)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    std::ostringstream out;
    ASSERT_TRUE(deck->Serialize(out, nullptr));
    const std::string good = out.str();
    StratocumulusParticleCloud* block = Blocks(deck).front();
    const struct {
        double length, width;
    } sizes[] = {{1001000.0, 1000000.0}, {1e9, 1e9}, {1e300, 2000.0}, {1000000.0, 1000000.0}, {250000.0, 2000.0}};
    for (const auto& size : sizes) {
        std::string bytes = good;
        // The deck's length and width follow the version and its centre.
        std::memcpy(&bytes[20], &size.length, 8);
        std::memcpy(&bytes[28], &size.width, 8);
        std::istringstream in(bytes);
        EXPECT_FALSE(deck->Unserialize(&atmosphere_, in, nullptr)) << size.length << " x " << size.width;
        EXPECT_DOUBLE_EQ(deck->GetBaseLength(), 10000.0);
        ASSERT_EQ(Blocks(deck).size(), 9u);
        EXPECT_EQ(Blocks(deck).front(), block) << "the blocks were not made anew";
        int x = 0, z = 0;
        deck->GetGridSize(&x, &z);
        EXPECT_EQ(x * z, 100);
    }
}

TEST_F(StratocumulusParticles, TheWholeBoxIsCloudAndCoversAndPrecipitatesUnderItWhileShown)
{
    StratocumulusParticleCloudLayer* deck = MakeSeeded();
    ASSERT_NE(deck, nullptr);
    deck->UpdateCullSet(Camera(), Camera(), Stream());
    EXPECT_DOUBLE_EQ(deck->GetCoverageAtCamera(Camera(), Stream()), 0.5) << "the camera is under the deck";
    EXPECT_TRUE(deck->IsInsideCloud(3000.0, 2100.0, -4000.0, Stream())) << "the top belongs to the deck";
    EXPECT_FALSE(deck->IsInsideCloud(3000.0, 2100.1, -4000.0, Stream()));
    EXPECT_FALSE(deck->IsInsideCloud(6000.0, 1800.0, 0.0, Stream()));
    deck->SetPrecipitation(Welkara::PrecipitationType::WetSnow, 1.0, -1.0, -1.0, false);
    EXPECT_TRUE(deck->HasPrecipitationAtCamera(Camera(), Stream()));
    deck->SetEnabled(false, 0, nullptr, false);
    EXPECT_FALSE(deck->IsInsideCloud(3000.0, 1800.0, -4000.0, Stream()));
    EXPECT_FALSE(deck->HasPrecipitationAtCamera(Camera(), Stream()));
    // This deck's cull set keeps what its blocks need, not whether it is shown.
    deck->UpdateCullSet(Camera(), Camera(), Stream());
    EXPECT_EQ(deck->GetCoverageAtCamera(Camera(), Stream()), 0.0);
}

} // namespace
} // namespace StratocumulusTest
