// The drawing order of the decks for cameras below, between, inside and
// above them: the farther deck first.
#include "support/TestCloudLayer.h"

#include "clouds/CloudLayerSorter.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Welkara::ThreadCameraStreamData;
using Welkara::Vector3;
using WelkaraTest::TestCloudLayer;

// Carries a label, so that an order can be compared as a list of readable names instead of
// pointers.
class NamedDeck : public TestCloudLayer {
public:
    explicit NamedDeck(const char* deckName) : name(deckName) {}
    std::string name;
};

class CloudLayerSorterTest : public ::testing::Test {
protected:
    CloudLayerSorterTest()
    {
        Welkara::Configuration::Clear();
        conditions_.SetDefaultStream(&stream_);
    }

    // Builds a deck whose height range runs from base to base + thickness and hands it to
    // conditions_. The tests keep the returned pointer just to change settings later and do not
    // delete it.
    NamedDeck* Add(const char* name, double base, double thickness, double east = 0.0)
    {
        auto* deck = new NamedDeck(name);
        deck->SetThickness(thickness);
        deck->SetLayerPosition(east, 0.0, &stream_);
        deck->SetBaseAltitude(base, false, &stream_);
        deck->Update(false, nullptr, 0, nullptr, &stream_);
        conditions_.AddCloudLayer(deck);
        return deck;
    }
    // Places the camera above the origin at the given height, then rebuilds the list before
    // sorting, so changes made to decks between two calls are seen. Without a camera, Sort gets
    // null even though the stream still has one.
    std::vector<std::string> Order(double cameraAltitude, bool strictWeak = false, bool withCamera = true)
    {
        Welkara::Camera* camera = stream_.GetCamera();
        camera->LookAt(Vector3(0, cameraAltitude, 0), Vector3(1, cameraAltitude, 0), Vector3(0, 1, 0));
        sorter_.BuildLayerList(conditions_.GetCloudLayers(), &stream_);
        sorter_.Sort(withCamera ? camera : nullptr, strictWeak, &stream_);
        std::vector<std::string> names;
        // The downcast is valid because all decks in conditions_ were created by Add.
        for (Welkara::CloudLayer* deck : sorter_.GetLayers()) names.push_back(static_cast<NamedDeck*>(deck)->name);
        return names;
    }

    ThreadCameraStreamData stream_{true, 1.0, false};
    Welkara::AtmosphericConditions conditions_;
    Welkara::CloudLayerSorter sorter_;
};

using Names = std::vector<std::string>;

TEST_F(CloudLayerSorterTest, SeparateDecksGoByTheCamerasHeightDistance)
{
    // The decks cover 1000 to 1700 and 5000 to 5500, so their heights do not overlap. The distance
    // is taken to the nearer face: from 9000 it is 7300 to the lower top and 3500 to the upper
    // one, which puts the lower deck first.
    Add("low", 1000, 700);
    Add("high", 5000, 500);
    struct Case {
        double camera;
        Names order;
    } cases[] = {
        {0, {"high", "low"}},     // 5000 against 1000
        {3000, {"high", "low"}},  // 2000 from the upper base, 1300 from the lower top
        {4600, {"low", "high"}},  // 2900 against 400
        {1200, {"high", "low"}},  // inside the lower deck
        {9000, {"low", "high"}},  // above both
    };
    for (const Case& c : cases) EXPECT_EQ(Order(c.camera), c.order) << c.camera;
}

TEST_F(CloudLayerSorterTest, OverlappingDecksGoByTheDistanceToTheirNearestPlanePoint)
{
    // The farther deck horizontally is the nearer one in height.
    NamedDeck* far = Add("far", 1000, 1000, 20000);
    Add("near", 1500, 1000);
    EXPECT_EQ(Order(0), (Names{"far", "near"}));
    // A deck that wraps around the camera brings back the height rule.
    far->SetWrapAroundCamera(true);
    EXPECT_EQ(Order(0), (Names{"near", "far"}));
}

TEST_F(CloudLayerSorterTest, StrictWeakOrderingAlwaysUsesThePlaneDistance)
{
    // These decks do not overlap, so the default rule compares 5000 with 1000 and ignores the
    // 30000 to the east. With the strict flag that offset decides instead. One measure for all
    // pairs keeps the comparison transitive, which a rule chosen pair by pair need not be.
    Add("low but far", 1000, 700, 30000);
    Add("high", 5000, 500);
    EXPECT_EQ(Order(0), (Names{"high", "low but far"}));
    EXPECT_EQ(Order(0, true), (Names{"low but far", "high"}));
}

TEST_F(CloudLayerSorterTest, WithoutACameraTheTableOrderStandsAndDisabledDecksAreLeftOut)
{
    Add("a", 1000, 700);
    NamedDeck* b = Add("b", 5000, 500);
    Add("c", 3000, 500);
    // The bases are 1000, 5000 and 3000, so this result is the order of adding and not one by
    // height in either direction.
    EXPECT_EQ(Order(0, false, false), (Names{"a", "b", "c"}));
    b->SetEnabled(false, 0, &stream_, false);
    // With the camera back, c at 3000 comes before a at 1000, the reverse of the order in which
    // they were added.
    EXPECT_EQ(Order(0), (Names{"c", "a"}));
}

} // namespace
