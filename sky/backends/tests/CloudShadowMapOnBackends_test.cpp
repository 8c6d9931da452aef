// The cloud shadow map drawn by the sky façade on the real OpenGL back-ends:
// dark where a deck's slab lies between the ground and the sun, white
// elsewhere, and the shadows move with the sun.
#include "support/CloudSceneFixture.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/LocalTime.h>

namespace BackendTest {
namespace {

using Welkara::CloudLayer;
using Welkara::Vector3;

constexpr double kDeckBase = 1500.0;
constexpr double kDeckTop = 2000.0;

class CloudShadowMapOnBackends : public CloudSceneFixture {
protected:
    CloudShadowMapOnBackends() : CloudSceneFixture(64) {}

    // A solid slab 40 km square west of x = 20000, and the camera on the
    // ground just inside it looking east, out from under it.
    void SetUpScene()
    {
        ASSERT_NE(AddDeck(Welkara::CloudType::Stratus,
                          [](CloudLayer* deck) {
                              deck->SetBaseAltitude(kDeckBase, true, nullptr);
                              deck->SetThickness(kDeckTop - kDeckBase);
                              deck->SetBaseLength(40000.0);
                              deck->SetBaseWidth(40000.0);
                              deck->SetDensity(1.0);
                              deck->SetLayerPosition(0.0, 0.0, nullptr);
                          }),
                  nullptr);
        const Vector3 eye(18000, 100, 0);
        LookFrom(eye, Vector3(30000, 100, 0), Vector3(0, 1, 0), 60.0);
    }

    void SetHour(int hour)
    {
        Welkara::LocalTime time = atmosphere_->GetConditions()->GetTime();
        time.SetHour(hour);
        atmosphere_->GetConditions()->SetTime(time);
        DrawFrame();
    }

    // How far, along the ground, the slab's shadow lies from the slab.
    Vector3 ShadowOffset() const
    {
        float x = 0, y = 0, z = 0;
        atmosphere_->GetSunPosition(&x, &y, &z);
        const double t = 0.5 * (kDeckBase + kDeckTop) / y;
        return Vector3(-x * t, 0.0, -z * t);
    }
};

TEST_P(CloudShadowMapOnBackends, DarkUnderTheDeckClearElsewhereAndMovingWithTheSun)
{
    SetUpScene();
    SetHour(12);
    const Vector3 noon = ShadowOffset();
    RenderMap();
    SaveMap("noon");
    SetHour(17);
    const Vector3 evening = ShadowOffset();
    // The low western sun throws the shadow of the deck's eastern edge
    // kilometres out east, where the noon sun left the ground lit.
    ASSERT_GT(evening.x - noon.x, 2000.0);
    const Vector3 underDeck(19000, 0, 0), pastEdge(20000 + 0.5 * evening.x, 0, 0), open(28000, 0, 0);

    SetHour(12);
    RenderMap();
    EXPECT_LT(LightAt(underDeck), 0.5);
    EXPECT_GT(LightAt(pastEdge), 0.95);
    EXPECT_GT(LightAt(open), 0.95);

    SetHour(17);
    RenderMap();
    SaveMap("evening");
    EXPECT_LT(LightAt(underDeck), 0.5);
    EXPECT_LT(LightAt(pastEdge), 0.5);
    EXPECT_GT(LightAt(open), 0.95);
}

INSTANTIATE_TEST_SUITE_P(Modules, CloudShadowMapOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
