// Crepuscular rays drawn by the sky façade on the real OpenGL back-ends:
// with the sun low behind broken cloud, the shafts brighten the sky seen
// through the gaps.
#include "support/CloudSceneFixture.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/LocalTime.h>

#include <cmath>

namespace BackendTest {
namespace {

using Welkara::CloudLayer;
using Welkara::Vector3;

class CrepuscularRaysOnBackends : public CloudSceneFixture {
protected:
    CrepuscularRaysOnBackends() : CloudSceneFixture(96) {}
};

TEST_P(CrepuscularRaysOnBackends, ShaftsBrightenTheSkyBetweenTheGapsOfBrokenCloud)
{
    // Early evening: the sun some fifteen degrees up in the west.
    Welkara::LocalTime time = atmosphere_->GetConditions()->GetTime();
    time.SetHour(18);
    time.SetMinute(0);
    atmosphere_->GetConditions()->SetTime(time);
    DrawFrame();
    float x = 0, y = 0, z = 0;
    atmosphere_->GetSunPosition(&x, &y, &z);
    Vector3 sun(x, y, z);
    ASSERT_GT(sun.y, 0.15);
    ASSERT_LT(sun.y, 0.45);

    // A broken deck before the sun: the line of sight toward the sun meets
    // its base 12 km out.
    const Vector3 along = Vector3(sun.x, 0.0, sun.z) * (1.0 / std::sqrt(sun.x * sun.x + sun.z * sun.z));
    const double base = 12000.0 * sun.y / std::sqrt(1.0 - sun.y * sun.y);
    ASSERT_NE(AddDeck(Welkara::CloudType::Stratus,
                      [&](CloudLayer* deck) {
                          deck->SetBaseAltitude(base, true, nullptr);
                          deck->SetThickness(300.0);
                          deck->SetBaseLength(40000.0);
                          deck->SetBaseWidth(40000.0);
                          deck->SetDensity(0.5);
                          deck->SetLayerPosition(along.x * 30000.0, along.z * 30000.0, nullptr);
                      }),
              nullptr);
    const Vector3 eye(0, 10, 0);
    LookFrom(eye, eye + sun, Vector3(0, 1, 0), 60.0);
    DrawFrame(0.0f);
    const RgbFrame off = DrawFrame(0.0f);
    DrawFrame(0.8f);
    const RgbFrame on = DrawFrame(0.8f);
    Save(off, "rays-off");
    Save(on, "rays-on");

    // The sky seen through the gaps gains light.
    double gapGain = 0.0;
    int gaps = 0;
    for (int py = 0; py < on.Height(); ++py)
        for (int px = 0; px < on.Width(); ++px) {
            const RgbColor before = off.Pixel(px, py);
            if (before.Blueness() <= 1.15) continue;
            gapGain += on.Pixel(px, py).Brightness() - before.Brightness();
            ++gaps;
        }
    ASSERT_GT(gaps, on.Width() * on.Height() / 10) << "the deck leaves gaps";
    EXPECT_GT(gapGain / gaps, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Modules, CrepuscularRaysOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
