// The cloud shadow map over the recording back-end: the box it fits, the
// light camera that holds it, the shadow strength with the sun's height,
// and the façade's pass that draws the decks into it without fog.
#include "EffectsFixture.h"

#include "../support/TestCloudLayer.h"
#include "model/effects/CloudShadowMap.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/Extension/Renderer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Welkara::CloudShadowMap;
using Welkara::Vector3;
using WelkaraTest::TestCloudLayer;
namespace CloudType = Welkara::CloudType;

class CloudShadowMapTest : public WelkaraTest::EffectsFixture {
protected:
    // The map belongs to the stream; the cast gives null if there is none or it is of another
    // class, so tests that doubt it check first.
    CloudShadowMap* Map()
    {
        return dynamic_cast<CloudShadowMap*>(Stream()->GetOrCreateShadowMap(atmosphere_.GetFrameContext()));
    }

    // A deck of the type, 1000 square around (x, z), from 1000 to 1700.
    TestCloudLayer* AddDeck(int type, double x, double z)
    {
        auto* deck = new TestCloudLayer(atmosphere_.GetFrameContext(), type);
        deck->SetBaseLength(1000.0);
        deck->SetBaseWidth(1000.0);
        deck->SetLayerPosition(x, z, nullptr);
        atmosphere_.GetConditions()->AddCloudLayer(deck);
        return deck;
    }

    // Corner 0 holds the smallest x, y and z, and corner 7 the largest.
    void BoxOf(CloudShadowMap* map, Vector3* low, Vector3* high)
    {
        *low = map->boxCorners[0];
        *high = map->boxCorners[7];
    }
};

TEST_F(CloudShadowMapTest, TheBoxHoldsTheViewAndStratocumulusOrEveryDeckButTheCirrusKinds)
{
    // The decks stand apart so that each would push the box out on a side of its own: the cirrus
    // deck to x = -5500, the stratus deck to x = 5500 and the stratocumulus deck to z = 5500.
    AddDeck(CloudType::Cirrus, -5000, 0);
    AddDeck(CloudType::Stratus, 5000, 0);
    AddDeck(CloudType::Stratocumulus, 0, 5000);
    CloudShadowMap* map = Map();
    ASSERT_NE(map, nullptr);
    const Vector3 light(0, 1, 0);
    Vector3 low, high;

    // With true the box covers the decks without the view, and -1 sets no distance limit. Stratus
    // and stratocumulus together span -500 to 5500 in x and z; low.x would be -5500 if the cirrus
    // deck counted.
    map->Update(light, true, -1.0, Stream()->GetCamera(), Stream());
    ASSERT_TRUE(map->valid);
    BoxOf(map, &low, &high);
    EXPECT_EQ(low, Vector3(-500, 1000, -500));
    EXPECT_EQ(high, Vector3(5500, 1700, 5500));

    // The view (1 to 1000 ahead, north) and the stratocumulus deck only.
    map->Update(light, false, -1.0, Stream()->GetCamera(), Stream());
    BoxOf(map, &low, &high);
    // The view spans 1000 to each side at its far end. Since high.x stays at 1000, the stratus
    // deck at 5500 is left out, while the stratocumulus deck raises y to 1700 and z to 5500.
    EXPECT_NEAR(low.x, -1000.0, 1e-3);
    EXPECT_NEAR(low.y, -1000.0, 1e-3);
    EXPECT_NEAR(low.z, -1000.0, 1e-3);
    EXPECT_NEAR(high.x, 1000.0, 1e-3);
    EXPECT_NEAR(high.y, 1700.0, 1e-6);
    EXPECT_NEAR(high.z, 5500.0, 1e-6);
    EXPECT_NEAR(map->boxRadius, (high - low).Length() / 2.0, 1e-6);
}

TEST_F(CloudShadowMapTest, PointsBeyondTheLimitComeInOntoItsSphere)
{
    TestCloudLayer* deck = AddDeck(CloudType::Stratus, 0, 0);
    // A flat deck puts all its corners at height 1000 and so at one distance, sqrt(500² + 500² +
    // 1000²), about 1224.7, which lets a single limit meet them all exactly.
    deck->SetThickness(0.0);
    CloudShadowMap* map = Map();
    // The deck's corners lie exactly at the limit: nothing moves.
    const double corner = std::sqrt(2.0 * 500.0 * 500.0 + 1000.0 * 1000.0);
    map->Update(Vector3(0, 1, 0), true, corner, Stream()->GetCamera(), Stream());
    Vector3 low, high;
    BoxOf(map, &low, &high);
    EXPECT_NEAR(low.x, -500.0, 1e-9);
    EXPECT_NEAR(high.y, 1000.0, 1e-9);
    // A tighter limit pulls them in along their directions.
    map->Update(Vector3(0, 1, 0), true, corner / 2.0, Stream()->GetCamera(), Stream());
    BoxOf(map, &low, &high);
    EXPECT_NEAR(low.x, -250.0, 1e-9);
    EXPECT_NEAR(high.y, 500.0, 1e-9);
}

TEST_F(CloudShadowMapTest, TheLightCameraLooksFromTheLightAndHoldsTheBox)
{
    AddDeck(CloudType::Stratus, 5000, 0);
    CloudShadowMap* map = Map();
    // Slanting, and straight down the up vector, which leaves no side
    // vector across it without a fallback.
    for (const Vector3& light : {Vector3(0.6, 0.8, 0.0), Vector3(0.0, 1.0, 0.0)}) {
        map->Update(light, true, -1.0, Stream()->GetCamera(), Stream());
        // The light stands on the sphere around the box, one radius from its centre in the light's
        // direction.
        EXPECT_NEAR((map->lightPosition - map->boxCenter).Length(), map->boxRadius, 1e-6);
        Vector3 toLight = map->lightPosition - map->boxCenter;
        toLight.Normalize();
        EXPECT_NEAR(toLight.Dot(light), 1.0, 1e-9);
        const Welkara::Matrix4& mvp = map->GetLightCamera()->GetModelviewProjectionMatrix();
        double extreme[2] = {0.0, 0.0};
        for (const Vector3& corner : map->boxCorners) {
            const Vector3 ndc = mvp.MultiplyVector3(corner);
            // This has to come before the maxima: std::max keeps its first argument when the
            // second is not a number, so a broken matrix could go unnoticed there.
            ASSERT_TRUE(std::isfinite(ndc.x) && std::isfinite(ndc.y) && std::isfinite(ndc.z));
            EXPECT_LE(std::fabs(ndc.x), 1.0 + 1e-9);
            EXPECT_LE(std::fabs(ndc.y), 1.0 + 1e-9);
            EXPECT_LE(std::fabs(ndc.z), 1.0 + 1e-9);
            extreme[0] = std::max(extreme[0], std::fabs(ndc.x));
            extreme[1] = std::max(extreme[1], std::fabs(ndc.y));
        }
        // The box fills the map.
        EXPECT_NEAR(extreme[0], 1.0, 1e-9);
        EXPECT_NEAR(extreme[1], 1.0, 1e-9);
    }
}

TEST_F(CloudShadowMapTest, TheShadowsWeakenAsTheSunNearsTheHorizonAndVanishBelowIt)
{
    AddDeck(CloudType::Stratus, 0, 0);
    CloudShadowMap* map = Map();
    // The light given here stays overhead for all the cases; the strength follows the sun's height
    // in the fake sky, which is set before each BeginRender.
    map->Update(Vector3(0, 1, 0), true, -1.0, Stream()->GetCamera(), Stream());
    Welkara::BillboardRenderingParameters* billboards = Stream()->GetBillboardRenderingParameters();
    billboards->SetFogDensity(0.001);
    WelkaraTest::ProbeRenderable probe;
    const Welkara::Color light(0.2f, 0.4f, 0.6f, 1.0f);
    struct Case {
        double sunHeight;
        float strength;
    };
    for (const Case& c : {Case{0.5, 1.0f}, Case{0.05, 0.5f}, Case{-0.1, 0.0f}}) {
        SCOPED_TRACE(c.sunHeight);
        // The x part keeps the sun's direction at unit length for the chosen height.
        sky_->sun = Vector3(std::sqrt(1.0 - c.sunHeight * c.sunHeight), c.sunHeight, 0.0);
        probe.draws = 0;
        ASSERT_TRUE(map->BeginRender(light, false, 1.0, Stream()->GetCamera(), Stream()));
        EXPECT_NEAR(map->strength, c.strength, 1e-6);
        Welkara::Color tint;
        EXPECT_TRUE(billboards->GetColorOverride(&tint));
        // The tint blends from white to the light colour by the strength. For red 0.2 that gives
        // 0.2 at full strength, 0.5 + 0.5 * 0.2 = 0.6 at half, and 1 at none, where the shadow
        // changes nothing.
        EXPECT_NEAR(tint.r, 1.0 - c.strength + c.strength * 0.2, 1e-6);
        EXPECT_NEAR(tint.b, 1.0 - c.strength + c.strength * 0.6, 1e-6);
        EXPECT_DOUBLE_EQ(billboards->GetFogDensity(), Welkara::BillboardRenderingParameters::kNoFogDensity);
        EXPECT_FALSE(billboards->GetFogEnabled());

        Stream()->GetRenderer()->AddRenderable(&probe);
        EXPECT_TRUE(map->DrawQueuedObjects(Stream()->GetCamera(), map->GetLightCamera(), true, Stream()));
        // The probe is taken out again so that the next case does not find it queued twice.
        Stream()->GetRenderer()->ClearRenderables();
        // At zero strength the queued objects are skipped, yet the call still reports success.
        EXPECT_EQ(probe.draws, c.strength > 0.0f ? 1 : 0);
        // EndRender has to undo what BeginRender set on the stream's shared billboard parameters:
        // the colour override goes, and the earlier fog density and fog switch come back.
        map->EndRender(Stream());
        EXPECT_FALSE(billboards->GetColorOverride(&tint));
        EXPECT_DOUBLE_EQ(billboards->GetFogDensity(), 0.001);
        EXPECT_TRUE(billboards->GetFogEnabled());
    }
}

// Notes the billboard fog density its pass-1 draws see.
class FogProbeDeck : public TestCloudLayer {
public:
    using TestCloudLayer::TestCloudLayer;
    // Reads the density while the pass is running, because it is restored afterwards and could not
    // be seen from outside. Other passes are ignored, and a later pass-1 draw replaces the value.
    bool DrawPass(const Welkara::CloudPass& pass) override
    {
        if (pass.pass == 1) seen = pass.stream->GetBillboardRenderingParameters()->GetFogDensity();
        return true;
    }
    // Stays at -1 until a pass-1 draw happens.
    double seen = -1.0;
};

TEST_F(CloudShadowMapTest, TheFacadesPassDrawsTheDecksWithoutFogAndGivesTheFogBack)
{
    auto* deck = new FogProbeDeck(atmosphere_.GetFrameContext(), CloudType::Stratus);
    deck->SetBaseLength(1000.0);
    deck->SetBaseWidth(1000.0);
    atmosphere_.GetConditions()->AddCloudLayer(deck);
    Welkara::BillboardRenderingParameters* billboards = Stream()->GetBillboardRenderingParameters();
    // A density set beforehand, so that the test can tell the value was given back and not merely
    // reset.
    billboards->SetFogDensity(0.002);
    void* texture = nullptr;
    Welkara::Matrix4 lightViewProjection, textureMatrix;
    ASSERT_TRUE(atmosphere_.GenerateShadowMap(texture, lightViewProjection, textureMatrix, true, 0.1f, false, -1.0,
                                              1.0, nullptr));
    // Seen by the deck during the pass; the next check reads the same parameter after it.
    EXPECT_DOUBLE_EQ(deck->seen, Welkara::BillboardRenderingParameters::kNoFogDensity);
    EXPECT_DOUBLE_EQ(billboards->GetFogDensity(), 0.002);
    // Each saved back-end state must be restored, or the pass would leave its state behind for
    // later drawing.
    EXPECT_EQ(Control()->Count("PushAllState"), Control()->Count("PopAllState"));
}

} // namespace
