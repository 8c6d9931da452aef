// Stratocumulus decks drawn by the sky façade on the real OpenGL back-ends
// at noon: the volumetric deck seen from below, from the side and from
// inside its volume, and the particle deck from below.
#include "support/CloudSceneFixture.h"

#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/RandomNumberGenerator.h>

#include <cmath>

namespace BackendTest {
namespace {

using Welkara::CloudLayer;
using Welkara::Vector3;

class StratocumulusOnBackends : public CloudSceneFixture {
protected:
    StratocumulusOnBackends() : CloudSceneFixture(256) {}

    // A 12 km deck, its base at 1500 m, half covered.
    CloudLayer* AddVolumetric()
    {
        atmosphere_->GetRandomNumberGenerator()->Seed(7);
        return AddDeck(Welkara::CloudType::Stratocumulus, [](CloudLayer* deck) {
            deck->SetBaseLength(12000.0);
            deck->SetBaseWidth(12000.0);
            deck->SetBaseAltitude(1500.0, true, nullptr);
            deck->SetThickness(600.0);
            deck->SetDensity(0.6);
        });
    }

    RgbFrame View(const Vector3& eye, const Vector3& target, const Vector3& up, double fov)
    {
        LookFrom(eye, target, up, fov);
        DrawFrame();
        return DrawFrame();
    }
};

TEST_P(StratocumulusOnBackends, Explore)
{
    ASSERT_NE(AddVolumetric(), nullptr);
    const Vector3 ground(0, 100, 0);
    Save(View(ground, ground + Vector3(0, 1, 0), Vector3(0, 0, -1), 90.0), "sc-below");
    const Vector3 side(-9000, 1900, 0);
    Save(View(side, Vector3(0, 1700, 0), Vector3(0, 1, 0), 60.0), "sc-side");
    const Vector3 under(-7000, 900, 0);
    Save(View(under, Vector3(0, 1500, 0), Vector3(0, 1, 0), 60.0), "sc-under");
    const Vector3 inside(0, 1750, 0);
    Save(View(inside, inside + Vector3(0, 0, -1), Vector3(0, 1, 0), 70.0), "sc-inside");
    const Vector3 above(0, 4000, 6000);
    Save(View(above, Vector3(0, 1500, 0), Vector3(0, 1, 0), 70.0), "sc-above");
}

TEST_P(StratocumulusOnBackends, ExploreParticles)
{
    ASSERT_NE(AddDeck(Welkara::CloudType::StratocumulusParticle, [](CloudLayer* deck) {
                  deck->SetBaseLength(30000.0);
                  deck->SetBaseWidth(30000.0);
                  deck->SetBaseAltitude(1500.0, true, nullptr);
                  deck->SetThickness(600.0);
                  deck->SetDensity(0.6);
              }),
              nullptr);
    const Vector3 ground(0, 100, 0);
    Save(View(ground, ground + Vector3(0, 1, 0), Vector3(0, 0, -1), 90.0), "scp-below");
    const Vector3 under(-14000, 900, 0);
    Save(View(under, Vector3(0, 1500, 0), Vector3(0, 1, 0), 60.0), "scp-under");
    const Vector3 above(0, 5000, 9000);
    Save(View(above, Vector3(0, 1500, 0), Vector3(0, 1, 0), 70.0), "scp-above");
}

INSTANTIATE_TEST_SUITE_P(Modules, StratocumulusOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
