// Cirrus and cirrocumulus decks drawn by the sky façade on the real OpenGL
// back-ends: a high sheet adds thin bright strands to the noon sky while the
// sky between them stays blue, and at dawn its far strands fade into the
// glow over the horizon.
#include "support/CloudSceneFixture.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/LocalTime.h>

#include <cmath>
#include <string>

namespace BackendTest {
namespace {

using Welkara::CloudLayer;
using Welkara::Vector3;

class CirrusOnBackends : public CloudSceneFixture {
protected:
    CirrusOnBackends() : CloudSceneFixture(96) {}

    // Straight up from the ground through a wide view, away from the sun.
    RgbFrame LookUp()
    {
        const Vector3 eye(0, 10, 0);
        LookFrom(eye, eye + Vector3(0, 1, 0), Vector3(0, 0, -1), 90.0);
        DrawFrame();
        return DrawFrame();
    }

    CloudLayer* AddSheet(int type)
    {
        return AddDeck(type, [](CloudLayer* deck) {
            deck->SetBaseAltitude(8000.0, true, nullptr);
            deck->SetThickness(500.0);
            deck->SetBaseLength(100000.0);
            deck->SetBaseWidth(100000.0);
            deck->SetLayerPosition(0.0, 0.0, nullptr);
            deck->SetWrapAroundCamera(true);
        });
    }

    // Pixels that the sheet made brighter (darker) than the clear sky by more
    // than the threshold.
    static int Brightened(const RgbFrame& sheet, const RgbFrame& clear, double threshold)
    {
        int count = 0;
        for (int y = 0; y < sheet.Height(); ++y)
            for (int x = 0; x < sheet.Width(); ++x)
                if (sheet.Pixel(x, y).Brightness() > clear.Pixel(x, y).Brightness() + threshold) ++count;
        return count;
    }
    static int Darkened(const RgbFrame& sheet, const RgbFrame& clear, double threshold)
    {
        return Brightened(clear, sheet, threshold);
    }
    // Pixels still clearly blue.
    static int Blue(const RgbFrame& frame)
    {
        int count = 0;
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x)
                if (frame.Pixel(x, y).Blueness() > 1.3) ++count;
        return count;
    }
};

TEST_P(CirrusOnBackends, ASheetAddsThinBrightStrandsWithoutHidingTheBlue)
{
    struct Case {
        int type;
        const char* name;
    };
    const RgbFrame clear = LookUp();
    Save(clear, "clear-overhead");
    const int pixels = clear.Width() * clear.Height();
    ASSERT_GT(Blue(clear), pixels * 9 / 10);
    for (const Case& c : {Case{Welkara::CloudType::Cirrus, "cirrus"}, Case{Welkara::CloudType::CirroCumulus,
                                                                           "cirrocumulus"}}) {
        SCOPED_TRACE(c.name);
        atmosphere_->GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
        ASSERT_NE(AddSheet(c.type), nullptr);
        const RgbFrame sheet = LookUp();
        Save(sheet, c.name);
        // Some of the view is brightened by the strands or puffs, but most
        // of the sky keeps its blue.
        EXPECT_GT(Brightened(sheet, clear, 0.05), pixels / 50);
        EXPECT_GT(Blue(sheet), pixels / 2);
        EXPECT_GT(sheet.Mean(0, 0, 96, 96).Brightness(), clear.Mean(0, 0, 96, 96).Brightness());
    }
}


TEST_P(CirrusOnBackends, AtDawnItsFarStrandsFadeIntoTheGlowOverTheHorizonRatherThanDarkenIt)
{
    // The sky low over the horizon is brighter at dawn than the sky overhead.
    for (int hour : {7, 8}) {
        SCOPED_TRACE(hour);
        atmosphere_->GetConditions()->RemoveAllCloudLayers(nullptr, true, true);
        Welkara::LocalTime time;
        time.SetYear(2011);
        time.SetMonth(8);
        time.SetDay(22);
        time.SetHour(hour);
        time.SetMinute(0);
        time.SetSeconds(0.0);
        atmosphere_->GetConditions()->SetTime(time);
        // Toward the horizon a radian to the side of the sun, clear of its
        // glare.
        const Vector3 eye(0, 10, 0);
        LookFrom(eye, eye + Vector3(0, 0.2, -1), Vector3(0, 1, 0), 60.0);
        DrawFrame();
        float x = 0.0f, y = 0.0f, z = 0.0f;
        atmosphere_->GetSunOrMoonPosition(&x, &y, &z);
        const double azimuth = std::atan2(z, x) + 1.0;
        LookFrom(eye, eye + Vector3(std::cos(azimuth), 0.2, std::sin(azimuth)), Vector3(0, 1, 0), 60.0);
        DrawFrame();
        const RgbFrame clear = DrawFrame();
        ASSERT_NE(AddSheet(Welkara::CloudType::Cirrus), nullptr);
        DrawFrame();
        const RgbFrame sheet = DrawFrame();
        Save(sheet, "cirrus-at-" + std::to_string(hour));
        const int pixels = sheet.Width() * sheet.Height();
        EXPECT_GT(Brightened(sheet, clear, 1.5 / 255) + Darkened(sheet, clear, 1.5 / 255), pixels / 200)
            << "the sheet shows";
        EXPECT_LT(Darkened(sheet, clear, 3.0 / 255), pixels / 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, CirrusOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
