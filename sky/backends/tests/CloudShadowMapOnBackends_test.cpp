// The cloud shadow map drawn by the sky façade on the real OpenGL back-ends:
// dark where a deck's slab lies between the ground and the sun, white
// elsewhere, and the shadows move with the sun; a cumulus cloud casts its
// shadow wherever the view stands.
#include "support/CloudSceneFixture.h"
#include "clouds/cumulus/CumulusCloud.h"
#include "clouds/cumulus/Voxel.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/LocalTime.h>

#include <string>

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

// A cumulus deck over the camera, which looks down to the ground ahead of
// it: every cloud is above the view, and the map culled each cloud against
// the view, so that none cast a shadow on the ground in sight (a view turned
// 25 degrees down kept 5 of some 700 shadows). Each cloud casts its shadow
// where the sun's rays through its puffs meet the ground, whether the view
// shows it or not: in a map fitted to 12 km of the view, whose texels are
// finer than the voxels (80 m), drawn puff by puff, and in one fitted to
// 150 km, drawn a level at a time.
TEST_P(CloudShadowMapOnBackends, CumulusCloudsOutOfViewCastTheirShadows)
{
    CloudLayer* deck = AddDeck(Welkara::CloudType::CumulusMediocris, [](CloudLayer* deck) {
        deck->SetBaseAltitude(kDeckBase, true, nullptr);
        deck->SetThickness(20.0);
        deck->SetBaseLength(8000.0);
        deck->SetBaseWidth(8000.0);
        deck->SetDensity(0.4);
        deck->SetRandomSeed(7);
        deck->SetLayerPosition(0.0, 0.0, nullptr);
    });
    ASSERT_NE(deck, nullptr);
    const Vector3 eye(0, 100, 0);
    LookFrom(eye, Vector3(3000, -3000, 0), Vector3(0, 1, 0), 60.0);
    SetHour(12);
    float x = 0, y = 0, z = 0;
    atmosphere_->GetSunPosition(&x, &y, &z);
    ASSERT_GT(y, 0.5f);
    // Where the sun's ray through a point meets the ground.
    auto ground = [&](const Vector3& p) { return Vector3(p.x - x * p.y / y, 0.0, p.z - z * p.y / y); };

    // A stream's first map draws every cloud, as its first frame does.
    RenderMap();
    for (double reach : {12000.0, 150000.0}) {
        DrawFrame();
        RenderMap(reach);
        SaveMap("cumulus-out-of-view-" + std::to_string(static_cast<int>(reach / 1000)) + "km");
        int clouds = 0, puffs = 0, shaded = 0;
        for (Welkara::Cloud* cloud : deck->GetStreamData(atmosphere_->GetDefaultStream())->clouds) {
            auto* cumulus = dynamic_cast<Welkara::CumulusCloud*>(cloud);
            ASSERT_NE(cumulus, nullptr);
            Vector3 base;
            cumulus->GetWorldPosition(&base, nullptr);
            if (LightAt(ground(base)) < 0.0) continue;
            ++clouds;
            for (int i = 0; i < cumulus->GetCountX(); ++i)
                for (int j = 0; j < cumulus->GetCountZ(); ++j)
                    for (int k = 0; k < cumulus->GetCountY(); ++k) {
                        const Welkara::Voxel* voxel = cumulus->GetVoxel(i, j, k);
                        if (!voxel || !voxel->Has(Welkara::Voxel::kCloud)) continue;
                        float p[3];
                        voxel->GetPosition(p);
                        const double light = LightAt(ground(base + Vector3(p[0], p[1], p[2])));
                        if (light < 0.0) continue;
                        ++puffs;
                        shaded += light < 0.5;
                    }
        }
        EXPECT_GT(clouds, 5) << reach << " m: clouds whose shadows the map holds";
        EXPECT_GT(puffs, 100) << reach << " m";
        // Nine in ten: in the coarse map a texel at a cloud's rim is partly lit.
        EXPECT_GT(shaded, 0.9 * puffs) << reach << " m: puffs in shadow of " << puffs;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, CloudShadowMapOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
