// Distant cumulus clouds drawn through their cards (CloudImpostor) on the real
// OpenGL back-ends, headless: the frame shows what the puffs drawn one by one
// show, a card is drawn again only when the eye moved far enough, and one kept
// (as the eye flies straight at the clouds, or the deck fades slowly) shows
// the same frame.
#include "support/FacadeView.h"

#include "clouds/cumulus/CardAtlas.h"
#include "clouds/cumulus/CloudImpostor.h"
#include "clouds/cumulus/CumulusCloudRenderingParameters.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::Vector3;

// Large enough for the clouds to fill a half-resolution target, as the
// demo's view does.
constexpr int kSize = 480;

class CloudCardsOnBackends : public FacadeView {
protected:
    CloudCardsOnBackends() : FacadeView(kSize) {}

    // A deck of the side, following the eye with followEye.
    Welkara::CloudLayer* AddDeck(double side = 8000.0, bool followEye = false)
    {
        Welkara::CloudLayer* deck =
            Welkara::CloudLayerFactory::Create(Welkara::CloudType::CumulusCongestus, atmosphere_.get());
        EXPECT_NE(deck, nullptr);
        if (!deck) return nullptr;
        deck->SetBaseLength(side);
        deck->SetBaseWidth(side);
        deck->SetWrapAroundCamera(followEye);
        deck->SetThickness(20.0);
        deck->SetDensity(0.4);
        deck->SetBaseAltitude(1500.0, true, nullptr);
        atmosphere_->GetConditions()->AddCloudLayer(deck);
        deck->SetRandomSeed(7);
        EXPECT_TRUE(deck->SeedClouds(atmosphere_.get(), nullptr));
        return deck;
    }

    // A frame on the clock as it stands. With puffsOnly the cards are off,
    // so that every cloud draws its puffs; with spentBudget the frame's
    // budget of clouds drawn into their cards is spent before the objects
    // pass. captures_: how many clouds were drawn into their cards.
    RgbFrame Frame(const Vector3& eye, bool puffsOnly, int spentBudget = 0)
    {
        Welkara::CumulusCloudRenderingParameters* cumulus =
            atmosphere_->GetDefaultStream()->GetCumulusCloudRenderingParameters();
        cumulus->SetCloudCards(!puffsOnly);
        hostScene_ = [cumulus, spentBudget] {
            for (int i = 0; i < spentBudget; ++i) cumulus->CountImpostorCapture();
        };
        RgbFrame frame = Draw(eye, kTarget, 40.0, 0);
        captures_ = cumulus->GetImpostorCapturesThisFrame() - spentBudget;
        hostScene_ = nullptr;
        return frame;
    }

    // Every cloud's first sortings done, then held still until no card is
    // drawn again: how many were drawn, 0 when they never settle.
    int SettledCards(const Vector3& eye)
    {
        for (int frame = 0; frame < 60; ++frame) Frame(eye, true);
        int carded = 0;
        for (int frame = 0; frame < 20; ++frame) {
            Frame(eye, false);
            carded += captures_;
        }
        return captures_ == 0 ? carded : 0;
    }

    static constexpr double kNear = 0.03;  // in the sum of the channels
    const Vector3 kTarget{0, 1800, 0};
    int captures_ = 0;
};

TEST_P(CloudCardsOnBackends, CardsShowThePuffsAndAreDrawnAgainOnlyWhenTheEyeMovesFarEnough)
{
    ASSERT_NE(AddDeck(), nullptr);
    const Vector3 eye(0, 1000, 16000);
    // The clouds take their first sorting one a frame, each a new look.
    for (int frame = 0; frame < 60; ++frame) Frame(eye, true);
    const RgbFrame puffs = Frame(eye, true);
    const RgbFrame cards = Frame(eye, false);
    Save("cloud-cards");
    ASSERT_GT(captures_, 0) << "no cloud was drawn through a card";
    EXPECT_LT(ChangedPixels(puffs, cards, kNear), kSize * kSize / 500);
    EXPECT_LT(MeanDifference(puffs, cards), 0.002);

    // Held still, and moved a few metres: the cards stay, the frame with
    // them (the first frames still draw the clouds past one frame's budget).
    int frames = 0;
    for (Frame(eye, false); captures_ > 0 && frames < 20; ++frames) Frame(eye, false);
    EXPECT_EQ(captures_, 0) << "still drawing cards after " << frames << " frames";
    const RgbFrame settled = Frame(eye, false);
    const RgbFrame again = Frame(eye, false);
    EXPECT_EQ(captures_, 0);
    EXPECT_EQ(ChangedPixels(settled, again, 0.0), 0);
    EXPECT_LT(ChangedPixels(puffs, again, kNear), kSize * kSize / 500);
    Frame(eye + Vector3(5, 0, 0), false);
    EXPECT_EQ(captures_, 0);

    // 2 km aside, 16 km off: the clouds' depth shows. While the eye moves
    // that fast the puffs are drawn as they are; once it stays, the cards
    // are drawn again.
    const Vector3 aside = eye + Vector3(2000, 0, 0);
    Frame(aside, false);
    EXPECT_EQ(captures_, 0);
    Frame(aside, false);
    EXPECT_GT(captures_, 0);
}

TEST_P(CloudCardsOnBackends, CardsStayAsTheEyeFliesStraightAtThemAndShowThePuffs)
{
    ASSERT_NE(AddDeck(), nullptr);
    Vector3 eye(0, 1000, 16000);
    const int carded = SettledCards(eye);
    ASSERT_GT(carded, 0);

    // Flying at them, the clouds' depth hardly shows, but the sky behind
    // them (their fog colour) brightens or darkens a little with each step.
    int captures = 0;
    for (int frame = 0; frame < 16; ++frame) {
        eye.z -= 150.0;
        Frame(eye, false);
        captures += captures_;
    }
    EXPECT_LE(captures, carded);
    // Cards kept over the flight are shown up to a fifth larger than they
    // were drawn: 652 pixels stand further apart from the puffs.
    const RgbFrame cards = Frame(eye, false);
    const RgbFrame puffs = Frame(eye, true);
    EXPECT_LT(ChangedPixels(puffs, cards, kNear), kSize * kSize / 300);
    EXPECT_LT(MeanDifference(puffs, cards), 0.002);
}

// The clouds take the haze of their distance, out to 8 km here, where a
// deck that follows the eye ends: the cards take it as the puffs do, each
// card over its centre (the card is flat, the puffs stand nearer and
// farther).
TEST_P(CloudCardsOnBackends, CardsTakeTheHazeOfTheirDistanceAsThePuffsDo)
{
    ASSERT_NE(AddDeck(16000.0, true), nullptr);
    const Vector3 eye(0, 1000, 16000);
    ASSERT_GT(SettledCards(eye), 0);
    const RgbFrame cards = Frame(eye, false);
    Save("cloud-cards-hazed");
    const RgbFrame puffs = Frame(eye, true);
    EXPECT_LT(ChangedPixels(puffs, cards, kNear), kSize * kSize / 200);
    EXPECT_LT(MeanDifference(puffs, cards), 0.002);
}

TEST_P(CloudCardsOnBackends, CardsFollowASlowFadeAndShowThePuffs)
{
    Welkara::CloudLayer* deck = AddDeck();
    ASSERT_NE(deck, nullptr);
    const Vector3 eye(0, 1000, 16000);
    const int carded = SettledCards(eye);
    ASSERT_GT(carded, 0);

    // A quarter of a percent a frame, as a far deck's edge fades in fast
    // flight: a card drawn at the cloud's fade would be out of date every
    // fourth frame, one leaned toward the fade lasts twice as long.
    constexpr unsigned kFrameMs = 16;
    deck->SetEnabled(false, 400 * kFrameMs, nullptr, false);
    int captures = 0;
    for (int frame = 0; frame < 32; ++frame) {
        timer_.now += kFrameMs;
        Frame(eye, false);
        captures += captures_;
    }
    EXPECT_LE(captures, 5 * carded);
    const RgbFrame cards = Frame(eye, false);
    const RgbFrame puffs = Frame(eye, true);
    EXPECT_LT(ChangedPixels(puffs, cards, kNear), kSize * kSize / 500);
    EXPECT_LT(MeanDifference(puffs, cards), 0.002);
}

TEST_P(CloudCardsOnBackends, CardsShownAtAnotherFadeShowThePuffsAtIt)
{
    // Cards drawn at one fade and shown at another (a deck's edge fade as
    // the eye flies), against the puffs drawn at the other: changes near
    // the largest a card is shown at, with the clouds drawn at the deck's
    // alpha (six tenths in the demo's flight). Shown with a thin medium's
    // coverage, the cards leave at most 91 of the frame's 691,200 channels
    // more than six levels off the puffs (drawn at 0.15, shown 9 percent
    // stronger), none more than eleven; their coverage scaled by the change
    // left 183 at 0.15 and at 0.3.
    struct Case {
        double drawnAt, shownAt;
    };
    const Case cases[] = {{0.15, 0.164}, {0.3, 0.327}, {0.45, 0.43}, {0.6, 0.612}, {0.8, 0.792}, {1.0, 0.995}};
    Welkara::CloudLayer* deck = AddDeck();
    ASSERT_NE(deck, nullptr);
    const Vector3 eye(0, 1000, 16000);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "drawn at " << c.drawnAt << ", shown at " << c.shownAt);
        // The puffs at the fade shown, before any card stands for them.
        deck->alpha = c.shownAt;
        for (int frame = 0; frame < 60; ++frame) Frame(eye, true);
        const RgbFrame puffs = Frame(eye, true);
        deck->alpha = c.drawnAt;
        ASSERT_GT(SettledCards(eye), 0);
        deck->alpha = c.shownAt;
        const RgbFrame cards = Frame(eye, false);
        EXPECT_EQ(captures_, 0) << "the cards were drawn again";
        double largest = 0.0;
        int offBySix = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                for (int channel = 0; channel < 3; ++channel) {
                    const double levels = 255.0 * std::fabs(puffs.At(x, y, channel) - cards.At(x, y, channel));
                    largest = std::max(largest, levels);
                    offBySix += levels > 6.5;
                }
        EXPECT_LT(offBySix, 3 * kSize * kSize / 5000);
        EXPECT_LE(largest, 12.0);
    }
}

TEST_P(CloudCardsOnBackends, CardsSharingATextureShowWhatTheirOwnTexturesShowed)
{
    // Each card in a texture of its own (side 0), all in regions of the one
    // they share, and the texture shared too small for all of them (the
    // rest in their own): the same frame, the eye a few metres from where
    // the cards were drawn, so that their edges fall between texels. The
    // shared texture first held the deck's larger cards from nearer, freed
    // before the cards compared take their regions.
    Welkara::ThreadCameraStreamData* stream = atmosphere_->GetDefaultStream();
    Welkara::CumulusCloudRenderingParameters* cumulus = stream->GetCumulusCloudRenderingParameters();
    const Vector3 eye(0, 1000, 16000), moved = eye + Vector3(5, 3, 0);
    std::optional<RgbFrame> own;
    for (int side : {0, 2048, 160}) {
        SCOPED_TRACE(::testing::Message() << "shared side " << side);
        cumulus->SetCardAtlasSide(side);
        for (const Vector3& at : {Vector3(0, 1000, 11000), eye}) {
            atmosphere_->GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
            ASSERT_EQ(cumulus->GetCardTextures(), 0);
            ASSERT_NE(AddDeck(), nullptr);
            ASSERT_GT(SettledCards(at), 0);
        }
        const RgbFrame cards = Frame(moved, false);
        EXPECT_EQ(captures_, 0) << "the cards were drawn again";
        const Welkara::CardAtlas* atlas = cumulus->GetCardAtlas(stream->GetRenderer());
        const int shared = atlas ? atlas->GetRegionCount() : 0;
        if (side == 0) {
            EXPECT_EQ(shared, 0);
            own = cards;
            continue;
        }
        if (side == 2048) {
            EXPECT_EQ(shared, cumulus->GetCardTextures()) << "a card kept a texture of its own";
        } else {
            EXPECT_GT(shared, 0);
            EXPECT_LT(shared, cumulus->GetCardTextures()) << "every card found room";
        }
        // The texture coordinates of a region fall a rounding away from the
        // whole texture's: a pixel or two off by four levels at most in the
        // sum of the channels. A region's free texels left as a larger card
        // drew them showed in 7 to 23 more.
        EXPECT_EQ(ChangedPixels(*own, cards, 4.0 / 255.0), 0);
        EXPECT_LT(MeanDifference(*own, cards), 1e-4);
    }
}

TEST_P(CloudCardsOnBackends, PastTheFramesBudgetCloudsAreDrawnIntoASharedTextureNotAsPuffs)
{
    // Every card out of date and the frame's budget spent: where the cards
    // share one texture, drawn once a frame, each cloud is drawn into its
    // card all the same and the frame shows the puffs; the next frame draws
    // no card again. Cards in textures of their own still draw the puffs.
    Welkara::CumulusCloudRenderingParameters* cumulus =
        atmosphere_->GetDefaultStream()->GetCumulusCloudRenderingParameters();
    const Vector3 eye(0, 1000, 16000);
    for (int side : {2048, 0}) {
        SCOPED_TRACE(::testing::Message() << "shared side " << side);
        cumulus->SetCardAtlasSide(side);
        atmosphere_->GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
        ASSERT_NE(AddDeck(), nullptr);
        for (int frame = 0; frame < 60; ++frame) Frame(eye, true);
        const RgbFrame puffs = Frame(eye, true);
        const RgbFrame past = Frame(eye, false, 1000);
        EXPECT_LT(ChangedPixels(puffs, past, kNear), kSize * kSize / 500);
        EXPECT_LT(MeanDifference(puffs, past), 0.002);
        if (side == 0) {
            EXPECT_EQ(captures_, 0);
            continue;
        }
        const int carded = captures_;
        EXPECT_GT(carded, 0);
        Frame(eye, false, 1000);
        EXPECT_EQ(captures_, 0) << "the cards were drawn again";
        const RgbFrame cards = Frame(eye, false);
        EXPECT_EQ(captures_, 0) << "the cards were drawn again";
        EXPECT_LT(ChangedPixels(puffs, cards, kNear), kSize * kSize / 500);
    }
}

TEST_P(CloudCardsOnBackends, ACardSharingATextureIsWorthDrawingWhenItServesTwoFrames)
{
    // A cloud of 20 m radius a kilometre off, 257 pixels a radian: the eye's
    // step aside shifts its depth by 0.00514 pixels a metre. A card in a
    // texture of its own is drawn when four such steps shift it by at most
    // half a pixel; one sharing the texture, drawing into which costs what
    // drawing the puffs would, when two do.
    struct Case {
        int side;
        double step;
        bool worth;
    };
    const Case cases[] = {{2048, 19.0, true}, {2048, 39.0, true}, {2048, 58.0, false},
                          {0, 19.0, true},    {0, 39.0, false},   {0, 58.0, false}};
    Welkara::ThreadCameraStreamData* stream = atmosphere_->GetDefaultStream();
    const Vector3 centre(0, 0, -1000);
    Vector3 box[8];
    for (int i = 0; i < 8; ++i) box[i] = centre + Vector3(i & 1 ? 10 : -10, i & 2 ? 10 : -10, i & 4 ? 10 : -10);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shared side " << c.side << ", step " << c.step);
        stream->GetCumulusCloudRenderingParameters()->SetCardAtlasSide(c.side);
        Welkara::CloudImpostor impostor(stream);
        EXPECT_EQ(impostor.CapturesTogether(), c.side > 0);
        for (double x : {0.0, c.step}) {
            Welkara::Camera camera(true);
            camera.LookAt(Vector3(x, 0, 0), Vector3(x, 0, -1), Vector3(0, 1, 0));
            camera.SetPerspective(1.0, 100000.0, 1.5, 1.5, 0.0f, 1.0f, false);
            ASSERT_TRUE(impostor.Frame(camera, centre, box, centre, 20.0, 640, 480));
        }
        EXPECT_EQ(impostor.WorthCapturing(0.5), c.worth);
    }
}

TEST_P(CloudCardsOnBackends, CardsSharingATextureFollowTheirCloudsLightAFewFramesBehind)
{
    // The afternoon run on as a time-lapse: every cloud is relit, its puffs
    // coloured anew, whenever the sun has moved a degree. Where the cards
    // share one texture, a card drawn is shown for three to five frames
    // however the light moves, so that the clouds are drawn into their cards
    // again spread over the frames rather than all in every frame; cards in
    // textures of their own (a graphics processor's) are not shown out of
    // date.
    Welkara::CumulusCloudRenderingParameters* cumulus =
        atmosphere_->GetDefaultStream()->GetCumulusCloudRenderingParameters();
    Welkara::AtmosphericConditions* conditions = atmosphere_->GetConditions();
    const Vector3 eye(0, 1000, 16000);
    Welkara::LocalTime time = conditions->GetTime();
    auto minutesPastOne = [&](int minutes) {
        time.SetHour(13 + minutes / 60);
        time.SetMinute(minutes % 60);
        conditions->SetTime(time);
    };
    for (int side : {2048, 0}) {
        SCOPED_TRACE(::testing::Message() << "shared side " << side);
        cumulus->SetCardAtlasSide(side);
        conditions->RemoveAllCloudLayers(nullptr, true, true);
        minutesPastOne(0);
        ASSERT_NE(AddDeck(), nullptr);
        const int carded = SettledCards(eye);
        ASSERT_GT(carded, 0);

        // Seven minutes a frame, near two degrees: a new look in every frame.
        std::vector<int> captures;
        for (int frame = 1; frame <= 7; ++frame) {
            minutesPastOne(7 * frame);
            Frame(eye, false);
            captures.push_back(captures_);
        }
        EXPECT_EQ(captures[0], carded) << "cards settled long ago were not drawn again at once";
        if (side == 0) {
            // Drawn again, or the puffs drawn: what the frame shows is now's.
            const RgbFrame cards = Frame(eye, false);
            EXPECT_EQ(ChangedPixels(Frame(eye, true), cards, 0.0), 0);
            continue;
        }
        EXPECT_EQ(captures[1] + captures[2] + captures[3], 0);
        EXPECT_EQ(captures[4] + captures[5] + captures[6], carded);
        EXPECT_LT(std::max({captures[4], captures[5], captures[6]}), carded) << "not spread over the frames";

        // A minute a frame, the sun a degree every fourth: the cards shown
        // keep close to the puffs as they are drawn now.
        for (int frame = 1; frame <= 16; ++frame) {
            minutesPastOne(60 + frame);
            Frame(eye, false);
        }
        const RgbFrame cards = Frame(eye, false);
        const RgbFrame puffs = Frame(eye, true);
        EXPECT_LT(ChangedPixels(puffs, cards, kNear), kSize * kSize / 500);
        EXPECT_LT(MeanDifference(puffs, cards), 0.002);
    }
}

TEST_P(CloudCardsOnBackends, CardsNotDrawnForAWhileLetTheirTexturesGo)
{
    ASSERT_NE(AddDeck(), nullptr);
    Welkara::CumulusCloudRenderingParameters* cumulus =
        atmosphere_->GetDefaultStream()->GetCumulusCloudRenderingParameters();
    const Vector3 eye(0, 1000, 16000);
    ASSERT_GT(SettledCards(eye), 0);
    const int held = cumulus->GetCardTextures();
    ASSERT_GT(held, 0);

    // Flying to and fro 2 km a frame, 2 and 4 km aside, the clouds draw
    // their puffs (flying on, the clouds left far behind would be worth
    // cards again): the cards stay for a while, then go.
    const std::uint32_t start = cumulus->GetPassCount();
    auto fly = [&] {
        const bool far = (cumulus->GetPassCount() - start) % 2 != 0;
        Frame(eye + Vector3(far ? 4000 : 2000, 0, 0), false);
    };
    while (cumulus->GetPassCount() - start < Welkara::CumulusCloudRenderingParameters::kCardIdlePasses / 2) fly();
    EXPECT_EQ(cumulus->GetCardTextures(), held);
    while (cumulus->GetPassCount() - start <= Welkara::CumulusCloudRenderingParameters::kCardIdlePasses + 1) fly();
    EXPECT_EQ(cumulus->GetCardTextures(), 0);

    // Back and still, the cards come again and show the puffs.
    EXPECT_GT(SettledCards(eye), 0);
    EXPECT_GT(cumulus->GetCardTextures(), 0);
    const RgbFrame cards = Frame(eye, false);
    const RgbFrame puffs = Frame(eye, true);
    EXPECT_LT(ChangedPixels(puffs, cards, kNear), kSize * kSize / 500);
}

INSTANTIATE_TEST_SUITE_P(Modules, CloudCardsOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
