// How the scene starts: its progress as it goes, the decks a run names, the
// threads it lends the sky, straight into interactive mode without the tour's
// decks, and on a clock of its own with a sea that no timing of the machine
// chose. Decks are the sky's test decks, made for every type.
#include "support/HeadlessScene.h"
#include "support/RecordingDeck.h"

#include <TestSupport/MessageCapture.h>

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

HeadlessOptions WithDecks(const char* names)
{
    HeadlessOptions options;
    std::string error;
    EXPECT_TRUE(DeckChoice::Parse(names, options.decks, error)) << error;
    return options;
}

TEST(SceneStart, TellsItsProgressRisingToTheEndAndMakesTheTourDecksWithoutGrowingThem)
{
    RecordingDecks decks;
    HeadlessScene view;
    HeadlessOptions options;
    std::vector<double> shares;
    options.progress = [&](double share) { shares.push_back(share); };
    std::string error;
    ASSERT_TRUE(view.Open(160, 120, error, options)) << error;
    ASSERT_GE(shares.size(), 4u);
    EXPECT_GT(shares.front(), 0.0);
    for (std::size_t i = 1; i < shares.size(); ++i)
        EXPECT_GT(shares[i], shares[i - 1]) << i;
    EXPECT_DOUBLE_EQ(shares.back(), 1.0);

    // All six made and waiting; only the cirrus is in the sky.
    Environment& scene = view.Scene();
    EXPECT_EQ(scene.Growth().Pending(), 6);
    EXPECT_EQ(scene.GetAtmosphere()->GetConditions()->GetCloudLayers().size(), 1u);
    // The sky relights its clouds on the scene's threads.
    EXPECT_NE(scene.GetAtmosphere()->GetJobRunner(), nullptr);
}

TEST(SceneStart, AfterTheFirstPictureAWorkerGrowsTheTourDecksAndTheFramesHandThemOver)
{
    RecordingDecks decks;
    HeadlessScene view;
    HeadlessOptions options;
    options.growInBackground = true;
    std::string error;
    ASSERT_TRUE(view.Open(160, 120, error, options)) << error;
    Environment& scene = view.Scene();
    EXPECT_FALSE(scene.Growth().WorkerStarted());
    view.Frame();
    EXPECT_TRUE(scene.Growth().WorkerStarted());
    for (int frame = 0; frame < 200 && scene.Growth().Pending() > 0; ++frame)
        view.Frame();
    EXPECT_EQ(scene.Growth().Pending(), 0);
    EXPECT_EQ(scene.GetAtmosphere()->GetConditions()->GetCloudLayers().size(), 7u);
    EXPECT_NE(scene.GetTourStratocumulus()->GetHandle(), 0);
}

TEST(SceneStart, OnlyTheNamedDecksAreMadeInTheTourAndInInteractiveMode)
{
    RecordingDecks decks;
    HeadlessScene view;
    std::string error;
    ASSERT_TRUE(view.Open(160, 120, error, WithDecks("stratus,cumulonimbus"))) << error;
    Environment& scene = view.Scene();
    EXPECT_EQ(scene.GetTourCumulus(), nullptr);
    EXPECT_NE(scene.GetTourCumulonimbus(), nullptr);
    EXPECT_NE(scene.GetTourStratus(), nullptr);
    EXPECT_EQ(scene.GetTourStratocumulus(), nullptr);
    EXPECT_EQ(scene.GetTourOvercast(), nullptr);
    EXPECT_EQ(scene.GetTourUpperOvercast(), nullptr);
    EXPECT_EQ(scene.Growth().Pending(), 2);
    EXPECT_EQ(scene.GetCirrusHandle(), 0);

    // The dialogs' decks: cumulus and cirrus are not made, stratus is.
    scene.SetInteractiveMode(true);
    EXPECT_EQ(scene.GetCumulusHandle(), 0);
    EXPECT_EQ(scene.GetCirrusHandle(), 0);
    scene.SetStratusSettings(1800, 200, 1.0, true, 1, 10.0);
    EXPECT_NE(scene.GetStratusHandle(), 0);
    EXPECT_EQ(scene.GetAtmosphere()->GetConditions()->GetCloudLayers().size(), 1u);
}

TEST(SceneStart, StraightIntoInteractiveModeTheTourDecksAreDroppedUngrown)
{
    RecordingDecks decks;
    HeadlessScene view;
    HeadlessOptions options;
    options.interactive = true;
    std::string error;
    ASSERT_TRUE(view.Open(160, 120, error, options)) << error;
    Environment& scene = view.Scene();
    EXPECT_TRUE(scene.IsInteractive());
    EXPECT_TRUE(scene.Buttons().interactive);
    EXPECT_EQ(scene.GetTourCumulus(), nullptr);
    EXPECT_EQ(scene.Growth().Pending(), 0);
    EXPECT_NE(scene.GetCumulusHandle(), 0);
    EXPECT_NE(scene.GetCirrusHandle(), 0);
    EXPECT_EQ(scene.GetAtmosphere()->GetConditions()->GetCloudLayers().size(), 2u);
    // The tour stays where it was: nothing fires.
    EXPECT_FALSE(scene.AdvanceTour());
    EXPECT_EQ(scene.GetTourStep(), 0);
}

TEST(SceneStart, OnAClockOfItsOwnTheSeaKeepsTheTransformsTheFactoryChose)
{
    // Timed against the CPU transforms, the IPP module here loses nearly
    // always, but not on every run of a busy machine, and the two draw the
    // sea a few levels apart: the gallery's pictures would not repeat.
    RecordingDecks decks;
    TestSupport::MessageCapture messages;
    HeadlessScene view;
    HeadlessOptions options;
    std::uint32_t now = 9000000;
    options.clock = [&now] { return now; };
    std::string error;
    ASSERT_TRUE(view.Open(160, 120, error, options)) << error;
    ASSERT_TRUE(messages.DebugContains("Using FFTIPP")) << "the factory chose otherwise here:\n"
                                                        << messages.DebugText();
    EXPECT_FALSE(messages.DebugContains("than FFTIPP")) << messages.DebugText();
}

} // namespace
