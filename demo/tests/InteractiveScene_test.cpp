// The interactive scene and the setters the dialogs call: what entering it
// builds (camera, decks, buttons), how each deck is rebuilt from its
// settings, and which values the time, location, wind and turbidity setters
// keep. Decks are the sky's test decks, made for every type.
#include "base/CommandIds.h"
#include "base/PostedCommand.h"
#include "base/SceneFlags.h"
#include "support/HeadlessScene.h"
#include "support/RecordingDeck.h"

#include <TestSupport/MessageCapture.h>

#include <Marova/Environment.h>
#include <Marova/Vector3.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A headless 640 by 360 scene with its tour running is opened for each test, which then calls the
// setters the dialogs use and reads the results back from the scene, the sky's conditions, the
// button row and the ocean. Decks are reached by the handle the scene reports, looked up in the
// map of cloud layers. Time stands still unless a test adds to the fixture's clock value. The
// tests switch to interactive mode themselves, since the scene opens in the tour.
class InteractiveScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessOptions options;
        options.runTour = true;
        // The clock reads the member at each call instead of a copied value, so adding to it in a
        // test moves the scene's time at once.
        options.clock = [this] { return now; };
        std::string error;
        ASSERT_TRUE(view.Open(640, 360, error, options)) << error;
    }

    Environment& Scene() { return view.Scene(); }
    Welkara::AtmosphericConditions& Conditions() { return *Scene().GetAtmosphere()->GetConditions(); }

    // Gives null for a handle that is not in the map, which is how the tests show that a deck was
    // removed. The cast is unchecked and holds only while every layer in the map is a
    // RecordingDeck.
    RecordingDeck* Deck(int handle)
    {
        const auto& decks = Conditions().GetCloudLayers();
        auto found = decks.find(handle);
        return found == decks.end() ? nullptr : static_cast<RecordingDeck*>(found->second);
    }

    // Members are built in this order and destroyed in reverse, so the deck support and the clock
    // value exist before the scene and outlast it. Keep the scene last, as its clock reads the
    // value above it.
    RecordingDecks decks;
    std::uint32_t now = 7000000;
    HeadlessScene view;
};

TEST_F(InteractiveScene, EnteringEndsTheSplashAndBuildsTheUsersView)
{
    // One step into the tour puts up the splash. Without these two assertions, the check below
    // that the splash has ended could pass on a scene that never showed one.
    now += 50;
    ASSERT_TRUE(Scene().AdvanceTour());
    ASSERT_TRUE(g_splashMode);
    Scene().SetInteractiveMode(true);
    EXPECT_TRUE(Scene().IsInteractive());
    EXPECT_FALSE(g_splashMode);
    EXPECT_DOUBLE_EQ(Scene().GetFadeAlpha(), 0.0);
    EXPECT_STREQ(Scene().GetCaption(), "");
    // With the clock far ahead a running tour would have something to do; false and an unchanged
    // step show that it has stopped.
    now += 10000;
    EXPECT_FALSE(Scene().AdvanceTour());
    EXPECT_EQ(Scene().GetTourStep(), 1);

    const CameraPose& camera = Scene().Camera();
    EXPECT_DOUBLE_EQ(camera.x, 68091);
    EXPECT_DOUBLE_EQ(camera.y, 1304);
    EXPECT_DOUBLE_EQ(camera.z, -36952);
    EXPECT_DOUBLE_EQ(camera.yaw, -233);
    EXPECT_DOUBLE_EQ(camera.pitch, 1);
    EXPECT_DOUBLE_EQ(Scene().GetTerrainDrawDistance(), 100000);
    EXPECT_DOUBLE_EQ(Scene().GetVisibility(), 100000);
    EXPECT_EQ(Conditions().GetTime().GetHour(), 14);
    EXPECT_EQ(Conditions().GetTime().GetMinute(), 0);
    // Both start at values other than the expected ones, so the checks fail if the getter leaves
    // either untouched.
    double heading = 0, speed = 0;
    Scene().GetWind(heading, speed);
    EXPECT_DOUBLE_EQ(heading, 180);
    EXPECT_DOUBLE_EQ(speed, 5);
    EXPECT_TRUE(g_drawOcean && g_reflectionsOn && g_oceanHeightMapOn && g_cloudShadowsOn);

    // The tour's decks are gone; cirrus and cumulus are built, stratus waits.
    EXPECT_EQ(Conditions().GetCloudLayers().size(), 2u);
    EXPECT_EQ(Scene().GetTourCumulus(), nullptr);
    // Handle 0 stands for a deck that is not built; a deck that is switched off later reports the
    // same.
    EXPECT_EQ(Scene().GetStratusHandle(), 0);
    RecordingDeck* cirrus = Deck(Scene().GetCirrusHandle());
    ASSERT_NE(cirrus, nullptr);
    EXPECT_EQ(cirrus->GetType(), 1);
    EXPECT_DOUBLE_EQ(cirrus->GetBaseAltitude(nullptr), 8000);
    EXPECT_DOUBLE_EQ(cirrus->GetThickness(), 500);
    EXPECT_DOUBLE_EQ(cirrus->GetBaseLength(), 100000);
    EXPECT_TRUE(cirrus->GetWrapAroundCamera());
    RecordingDeck* cumulus = Deck(Scene().GetCumulusHandle());
    ASSERT_NE(cumulus, nullptr);
    EXPECT_EQ(cumulus->GetType(), 4);
    EXPECT_DOUBLE_EQ(cumulus->GetBaseAltitude(nullptr), 1500);
    EXPECT_DOUBLE_EQ(cumulus->GetThickness(), 100);
    EXPECT_DOUBLE_EQ(cumulus->GetBaseWidth(), 80000);
    EXPECT_DOUBLE_EQ(cumulus->GetDensity(), 0.2);
    // The deck is centred 5000 m east and 5000 m south of the camera: 68091 + 5000 = 73091 and
    // -36952 + 5000 = -31952. Moving the first viewpoint therefore calls for new numbers here too.
    double east = 0, south = 0;
    cumulus->GetLayerPosition(&east, &south, nullptr);
    EXPECT_DOUBLE_EQ(east, 73091);
    EXPECT_DOUBLE_EQ(south, -31952);
    EXPECT_TRUE(cumulus->GetWrapAroundCamera());
    EXPECT_TRUE(cumulus->fadeEdges);
    EXPECT_DOUBLE_EQ(cumulus->alpha, 0.6);
    EXPECT_EQ(cumulus->ListenerCount(), 1u);
    EXPECT_EQ(cumulus->optionFlag, 0);

    // The interactive buttons, the web-site button in the top right corner.
    struct Expected {
        int x, y, width, command;
    };
    // The row steps by 96 pixels, a 64-pixel button and a gap of 32: 10, 106, 202 and so on to
    // 490. The last button is placed from the window's size: 640 - 138 = 502, and with its width
    // of 128 it ends at 630, 10 pixels short of the right edge.
    const Expected buttons[] = {{10, 10, 64, kIdSetWind}, {106, 10, 64, kIdSetTime}, {202, 10, 64, kIdSetLocation},
        {298, 10, 64, kIdEditCumulus}, {394, 10, 64, kIdEditStratus}, {490, 0, 89, kIdEditCirrus},
        {640 - 138, 360 - 74, 128, kIdVisitWebSite}};
    // Must hold before the loop, which fetches seven buttons by index and dereferences each.
    ASSERT_EQ(Scene().Buttons().Count(), 7u);
    EXPECT_TRUE(Scene().Buttons().interactive);
    for (std::size_t i = 0; i < 7; ++i) {
        const GLButton& button = *Scene().Buttons().At(i);
        EXPECT_EQ(button.x, buttons[i].x) << i;
        EXPECT_EQ(button.y, buttons[i].y) << i;
        EXPECT_EQ(button.width, buttons[i].width) << i;
        EXPECT_EQ(button.command, buttons[i].command) << i;
        EXPECT_TRUE(button.visible) << i;
        EXPECT_NE(button.GetTexture(), 0u) << i;
    }

    // A click on the time button posts its command.
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    // x = 130 falls within the time button, which spans 106 to 170. The press and the release must
    // both hit for the click to count.
    EXPECT_TRUE(Scene().OnMouseDownHit(130, 40));
    EXPECT_TRUE(Scene().OnMouseUpHit(130, 40));
    std::vector<int> posted;
    SDL_Event event;
    // Empties the whole queue and passes over events that yield no command id. Comparing the full
    // list then shows that the click posted one command, not one for the press and another for the
    // release.
    while (SDL_PollEvent(&event))
        if (int id = PostedCommandId(event))
            posted.push_back(id);
    EXPECT_EQ(posted, std::vector<int>{kIdSetTime});
    SDL_Quit();

    // Back to the tour: its decks and buttons again.
    Scene().SetInteractiveMode(false);
    EXPECT_FALSE(Scene().Buttons().interactive);
    // Both modes have seven buttons, so the count alone cannot tell the sets apart; the flag above
    // and the first button's command below do.
    EXPECT_EQ(Scene().Buttons().Count(), 7u);
    EXPECT_EQ(Scene().Buttons().At(0)->command, kIdChangeViewpoint);
    EXPECT_NE(Scene().GetTourCumulus(), nullptr);
    // The cirrus at once; the tour's six decks wait to be grown.
    EXPECT_EQ(Conditions().GetCloudLayers().size(), 1u);
    EXPECT_EQ(Scene().Growth().Pending(), 6);
}

TEST_F(InteractiveScene, EachDeckIsRebuiltFromItsSettingsAndADisabledOneOnlyRemoved)
{
    Scene().SetInteractiveMode(true);
    // A rebuild takes the old deck out and enters the new one under another handle. The handle has
    // to be read from the scene again after each setter call, as the lines below do.
    const int oldCumulus = Scene().GetCumulusHandle();
    Scene().SetCumulusSettings(6, 800, 6000, 0.5, true, true, 1, 12.5);
    EXPECT_EQ(Deck(oldCumulus), nullptr);
    RecordingDeck* thunderhead = Deck(Scene().GetCumulusHandle());
    ASSERT_NE(thunderhead, nullptr);
    EXPECT_EQ(thunderhead->GetType(), 6);
    // Thickness is not among the cumulus settings but goes with the type: 3000 here for type 6,
    // 100 for types 3 and 4. Type 6 also neither follows the camera nor fades at its edges, while
    // type 3 below does both.
    EXPECT_DOUBLE_EQ(thunderhead->GetThickness(), 3000);
    EXPECT_FALSE(thunderhead->GetWrapAroundCamera());
    EXPECT_FALSE(thunderhead->fadeEdges);
    EXPECT_EQ(thunderhead->optionFlag, 1);
    // The kind of precipitation is the key and the rate its value. A missing key makes at() throw,
    // which fails the test.
    EXPECT_DOUBLE_EQ(thunderhead->GetPrecipitation().at(1), 12.5);
    Scene().SetCumulusSettings(3, 1200, 20000, 0.25, false, true, 0, 0);
    RecordingDeck* mediocris = Deck(Scene().GetCumulusHandle());
    ASSERT_NE(mediocris, nullptr);
    EXPECT_DOUBLE_EQ(mediocris->GetThickness(), 100);
    EXPECT_TRUE(mediocris->fadeEdges);
    EXPECT_TRUE(mediocris->GetWrapAroundCamera());

    // The starting values of type, size, option and enabled all differ from what is expected, so
    // an output the getter skipped would show.
    int type = 0, precipitation = -1;
    double base = 0, size = 0, coverage = 0, rate = -1;
    bool option = true, enabled = false;
    Scene().GetCumulusSettings(type, base, size, coverage, option, enabled, precipitation, rate);
    EXPECT_EQ(type, 3);
    EXPECT_DOUBLE_EQ(size, 20000);
    EXPECT_FALSE(option);
    EXPECT_TRUE(enabled);

    // Unlike the cumulus, the stratus takes its thickness (700) as a setting, next to its base of
    // 2500.
    Scene().SetStratusSettings(2500, 700, 0.8, true, 2, 4.0);
    RecordingDeck* stratus = Deck(Scene().GetStratusHandle());
    ASSERT_NE(stratus, nullptr);
    EXPECT_EQ(stratus->GetType(), 2);
    EXPECT_DOUBLE_EQ(stratus->GetBaseAltitude(nullptr), 2500);
    EXPECT_DOUBLE_EQ(stratus->GetThickness(), 700);
    EXPECT_DOUBLE_EQ(stratus->GetDensity(), 0.8);
    EXPECT_DOUBLE_EQ(stratus->GetPrecipitation().at(2), 4.0);
    // The cirrus and cumulus from before, and the stratus just added.
    EXPECT_EQ(Conditions().GetCloudLayers().size(), 3u);

    // All three must be there first, or the zero handles after switching them off would prove
    // nothing.
    for (int handle : {Scene().GetStratusHandle(), Scene().GetCirrusHandle(), Scene().GetCumulusHandle()})
        ASSERT_NE(Deck(handle), nullptr);
    Scene().SetStratusSettings(2500, 700, 0.8, false, 2, 4.0);
    Scene().SetCirrusSettings(9000, false);
    Scene().SetCumulusSettings(3, 1200, 20000, 0.25, false, false, 0, 0);
    EXPECT_EQ(Scene().GetStratusHandle(), 0);
    EXPECT_EQ(Scene().GetCirrusHandle(), 0);
    EXPECT_EQ(Scene().GetCumulusHandle(), 0);
    EXPECT_TRUE(Conditions().GetCloudLayers().empty());
    double altitude = 0;
    bool cirrusEnabled = true;
    // Settings outlive the deck: the altitude of 9000 came in the same call that disabled the
    // cirrus, so no deck was built with it, yet it is kept.
    Scene().GetCirrusSettings(altitude, cirrusEnabled);
    EXPECT_DOUBLE_EQ(altitude, 9000);
    EXPECT_FALSE(cirrusEnabled);
}

TEST_F(InteractiveScene, ACumulusDeckSeededShortOfItsDensitySaysWhy)
{
    Scene().SetInteractiveMode(true);
    // Created after entering interactive mode, so that only the two calls below are counted.
    TestSupport::MessageCapture messages;
    Scene().SetCumulusSettings(4, 1500, 80000, 0.2, false, true, 0, 0);
    EXPECT_TRUE(messages.alerts.empty());
    Scene().SetCumulusSettings(4, 1500, 150000, 1.0, false, true, 0, 0);
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(messages.alerts[0].first, "Halvane");
    EXPECT_EQ(messages.alerts[0].second, "seeded short of its density");
    // Falling short is reported but is not a failure: the deck is still built and registered.
    EXPECT_NE(Deck(Scene().GetCumulusHandle()), nullptr) << "the deck is kept with the clouds it holds";
}

// The arrows' flight as the view flies it, 1000 m a second along the view
// (30 steps a second), each step clamped; the heights it passed.
std::vector<double> Fly(Environment& scene, double seconds)
{
    std::vector<double> heights;
    const double degree = M_PI / 180.0, step = 1000.0 / 30.0;
    // Ten seconds make 300 steps of 33.3 m, a path of 10 km.
    for (int i = 0; i < seconds * 30; ++i) {
        CameraPose pose = scene.Camera();
        // Yaw 0 looks toward negative z and yaw 90 toward positive x. A positive pitch looks down,
        // so it lowers y.
        pose.x += std::cos(pose.pitch * degree) * std::sin(pose.yaw * degree) * step;
        pose.y -= std::sin(pose.pitch * degree) * step;
        pose.z -= std::cos(pose.pitch * degree) * std::cos(pose.yaw * degree) * step;
        // The clamp changes the position in place, so it has to come before the pose is stored and
        // its height noted. The next step then starts from the clamped position, as in real
        // flight.
        scene.ClampCamera(pose.x, pose.y, pose.z);
        scene.SetCamera(pose);
        heights.push_back(pose.y);
    }
    return heights;
}

TEST_F(InteractiveScene, TheUsersFlightKeepsUnderTheCloudBaseUnlessItClimbsOnPurpose)
{
    // Ten seconds along the first view, over the sound and into the hills
    // east of it (up to some 1200 m), under the cumulus deck's base at 1500
    // m. Keeping 1500 m over the hills carried the camera up to 1690 m, into
    // the deck, and on over the higher hills to 3000 m, above it.
    Scene().SetInteractiveMode(true);
    // A copy, since the flights move the camera and the later parts start from this pose again.
    const CameraPose start = Scene().Camera();
    const std::vector<double> heights = Fly(Scene(), 10.0);
    // The limit is the starting height: the clamp may not lift the camera at all. Looking down by
    // 1 degree, the flight alone sinks about 175 m over 10 km, to some 1130 m, well above the
    // lower limit of 1000.
    EXPECT_LE(*std::max_element(heights.begin(), heights.end()), 1304.0);
    EXPECT_GT(*std::min_element(heights.begin(), heights.end()), 1000.0);
    // A deck higher up leaves the room for 1500 m over the ground.
    Scene().SetCamera(start);
    Scene().SetCumulusSettings(4, 4000, 80000, 0.2, false, true, 0, 0);
    // The view still looks down from 1304 m, so only the clamp over the hills can bring the camera
    // above 1600.
    EXPECT_GT(Fly(Scene(), 10.0).back(), 1600.0);
    // Looking up, the flight climbs through the deck and on.
    Scene().SetCumulusSettings(4, 1500, 80000, 0.2, false, true, 0, 0);
    CameraPose up = start;
    up.pitch = -20.0;
    Scene().SetCamera(up);
    // At 20 degrees upward each step climbs 11.4 m; 150 steps add 1710 m to 1304, about 3010 m if
    // nothing holds the flight under the deck at 1500.
    EXPECT_GT(Fly(Scene(), 5.0).back(), 2500.0);
}

TEST_F(InteractiveScene, SettersKeepOnlyWhatIsInRange)
{
    Scene().SetInteractiveMode(true);
    int year, month, day, hour, minute, seconds, zone;
    bool dst;
    // Month 13, hour 25, minute 61, second 60 and zone 13 keep the defaults.
    Scene().SetTime(2020, 13, 5, 25, 61, 60, 13, false);
    // Each field is judged alone: the year and the day are taken although their neighbours are
    // refused. A refused field falls back to a fixed default, not to its last value: the hour
    // becomes 12, though entering had set 14.
    Scene().GetTime(year, month, day, hour, minute, seconds, zone, dst);
    EXPECT_EQ(year, 2020);
    EXPECT_EQ(month, 8);
    EXPECT_EQ(day, 5);
    EXPECT_EQ(hour, 12);
    EXPECT_EQ(minute, 0);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(zone, -8);
    EXPECT_FALSE(dst);
    Scene().SetTime(1500, 2, 29, 23, 59, 59, -12, true);
    Scene().GetTime(year, month, day, hour, minute, seconds, zone, dst);
    // 2011 is the default year; the 2020 stored by the call before is not kept.
    EXPECT_EQ(year, 2011);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(hour, 23);
    EXPECT_EQ(seconds, 59);
    EXPECT_EQ(zone, -12);
    EXPECT_TRUE(dst);

    double latitude = 0, longitude = 0;
    Scene().SetLocation(47.6, -122.3);
    Scene().GetLocation(latitude, longitude);
    EXPECT_DOUBLE_EQ(latitude, 47.6);
    EXPECT_DOUBLE_EQ(longitude, -122.3);
    Scene().SetLocation(95, 181);
    Scene().GetLocation(latitude, longitude);
    // As with the time, refused coordinates give the defaults, not the 47.6 and -122.3 set just
    // before.
    EXPECT_DOUBLE_EQ(latitude, 30);
    EXPECT_DOUBLE_EQ(longitude, -122);
    EXPECT_DOUBLE_EQ(Conditions().GetLocation().altitude, 0);

    // The change is added and the sum held between 1.8 and 8, rather than refused: +10 stops at 8,
    // -0.05 then gives 7.95, and -10 stops at 1.8.
    Scene().AdjustTurbidity(10.0);
    EXPECT_DOUBLE_EQ(Conditions().GetTurbidity(), 8.0);
    Scene().AdjustTurbidity(-0.05);
    EXPECT_DOUBLE_EQ(Conditions().GetTurbidity(), 7.95);
    Scene().AdjustTurbidity(-10.0);
    EXPECT_DOUBLE_EQ(Conditions().GetTurbidity(), 1.8);

    // Wind reaches the sky and, with the heading turned into the ocean's
    // direction, the sea; a negative speed blows from the other side.
    Marova::Environment& ocean = *Scene().GetOceanEnvironment();
    // A swell put in by hand, so that the empty list after SetWind shows that setting the wind
    // clears the swells.
    ocean.AddSwell(100, 2, 0, 0, false);
    Scene().SetWind(90, 25);
    EXPECT_TRUE(ocean.GetSwells().empty());
    double speed = 0, direction = 0, fetch = 0;
    ocean.GetWind(Marova::Vector3(0, 0, 0), speed, direction, fetch);
    EXPECT_NEAR(speed, 25, 1e-9);
    EXPECT_NEAR(direction, M_PI / 2, 1e-6);
    EXPECT_NEAR(fetch, 100000, 1e-6);
    Scene().SetWind(0, -10);
    double heading = 0;
    Scene().GetWind(heading, speed);
    // The scene keeps the sign as given, while the ocean gets a speed of 10 and the heading turned
    // by half a circle.
    EXPECT_DOUBLE_EQ(speed, -10);
    ocean.GetWind(Marova::Vector3(0, 0, 0), speed, direction, fetch);
    EXPECT_NEAR(speed, 10, 1e-9);
    // Pi and -pi are the same direction, so only the size of the angle is compared.
    EXPECT_NEAR(std::fabs(direction), M_PI, 1e-6);
}

} // namespace
