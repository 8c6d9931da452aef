// The stream's precipitation manager: the conditions' settings per kind,
// what the decks add each frame, the snow shared by its two kinds, the
// visibility it takes away, its clock, its draw, and the façade's path to it.
#include "support/WeatherFixture.h"

#include "clouds/precipitation/ParticlePrecipitationManager.h"
#include "clouds/precipitation/Rain.h"
#include "clouds/precipitation/Sleet.h"
#include "clouds/precipitation/Snow.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/PrecipitationType.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace Kind = Welkara::PrecipitationType;
using Welkara::Vector3;

class PrecipitationManagerTest : public WelkaraTest::WeatherFixture {
protected:
    PrecipitationManagerTest()
        : WeatherFixture("rain-max-particles = 300\nsnow-max-particles = 300\nsleet-max-particles = 300\n")
    {
    }

    // Drawn particle by particle.
    void SetUp() override
    {
        WeatherFixture::SetUp();
        if (control_) control_->results["HasBindlessTextures"] = 0;
    }

    Welkara::ParticlePrecipitationManager* Manager() const
    {
        return dynamic_cast<Welkara::ParticlePrecipitationManager*>(Stream()->GetPrecipitationManager());
    }
    Welkara::Rain* Rain() const { return Manager()->GetRain(nullptr, Stream()); }
    Welkara::Snow* Snow() const { return Manager()->GetSnow(nullptr, Stream()); }
    Welkara::Sleet* Sleet() const { return Manager()->GetSleet(nullptr, Stream()); }

    // The manager's part of an objects pass.
    void Frame()
    {
        Manager()->ResetIntensities();
        Manager()->ApplySettings();
    }
};

TEST_F(PrecipitationManagerTest, TheFacadesDefaultStreamHasTheLibrarysManager)
{
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Rain(), Rain()) << "one object per pair, made on first use";
    atmosphere_.GetConditions()->SetPrecipitation(Kind::Rain, 12.0, -1.0, -1.0, false, nullptr);
    Frame();
    EXPECT_EQ(Rain()->GetIntensity(), 12.0);
    EXPECT_EQ(Snow()->GetIntensity(), 0.0);
    EXPECT_LE(Sleet()->GetIntensity(), 0.0) << "the default stream's sleet does not fall";
}

TEST_F(PrecipitationManagerTest, NoneOrAnUnknownKindForgetsEveryKind)
{
    for (int clearing : {static_cast<int>(Kind::None), 7, -2}) {
        Manager()->SetPrecipitation(Kind::Rain, 5.0, 1.0, 6.0, false);
        Manager()->SetPrecipitation(Kind::Sleet, 3.0, 1.0, 6.0, false);
        Frame();
        ASSERT_EQ(Sleet()->GetIntensity(), 3.0);
        Manager()->SetPrecipitation(clearing, 9.0, 1.0, 6.0, false);
        Frame();
        EXPECT_EQ(Rain()->GetIntensity(), 0.0) << clearing;
        EXPECT_EQ(Sleet()->GetIntensity(), 0.0) << clearing;
    }
    Manager()->SetPrecipitation(Kind::Rain, -4.0, 1.0, 6.0, false);
    Frame();
    EXPECT_EQ(Rain()->GetIntensity(), 0.0);
}

TEST_F(PrecipitationManagerTest, TheEffectRangeReachesTheKindOnlyWithPositiveDistances)
{
    Manager()->SetPrecipitation(Kind::WetSnow, 1.0, 2.0, 5.0, true);
    Frame();
    EXPECT_EQ(Snow()->GetNearClip(), 2.0);
    EXPECT_EQ(Snow()->GetVolumeRadius(), 5.0);
    EXPECT_TRUE(Snow()->GetUseDepthBuffer());
    for (const auto& range : {std::pair<double, double>{0.0, 4.0}, {1.0, -1.0}, {-1.0, -1.0}}) {
        Manager()->SetEffectRange(Kind::DrySnow, range.first, range.second, false);
        EXPECT_EQ(Snow()->GetNearClip(), 2.0);
        EXPECT_TRUE(Snow()->GetUseDepthBuffer());
    }
    Manager()->SetEffectRange(Kind::Rain, 1.0, 3.0, false);
    EXPECT_EQ(Rain()->GetVolumeRadius(), 3.0);
    EXPECT_EQ(Snow()->GetVolumeRadius(), 5.0);
}

TEST_F(PrecipitationManagerTest, RangesNoShellCanHaveAreRefusedAndChangeNothing)
{
    // Seeding drew offsets in the cube around such a shell for ever (an
    // infinite radius, or one infinite in single precision, made every
    // draw NaN) or for minutes (a shell a centimetre thick).
    const double inf = HUGE_VAL, nan = std::nan("");
    const std::pair<double, double> refused[] = {{1.0, inf},  {1.0, 1e300}, {10.0, 3.5e38}, {nan, 8.0}, {1.0, nan},
                                                 {-inf, 8.0}, {4.0, 4.0},   {5.0, 2.0},     {1.0, 2e5}};
    Welkara::AtmosphericConditions* conditions = atmosphere_.GetConditions();
    Welkara::CloudLayer* deck = Welkara::CloudLayerFactory::Create(Welkara::CloudType::Cirrus, &atmosphere_);
    ASSERT_NE(deck, nullptr);
    ASSERT_TRUE(conditions->SetPrecipitation(Kind::Rain, 5.0, 1.0, 6.0, false, nullptr));
    ASSERT_TRUE(deck->SetPrecipitation(Kind::Rain, 5.0, 1.0, 6.0, false));
    for (const auto& range : refused) {
        SCOPED_TRACE(std::to_string(range.first) + " to " + std::to_string(range.second));
        EXPECT_FALSE(conditions->SetPrecipitation(Kind::Rain, 10.0, range.first, range.second, true, nullptr));
        EXPECT_FALSE(deck->SetPrecipitation(Kind::Rain, 10.0, range.first, range.second, true));
        EXPECT_EQ(deck->GetPrecipitation().at(Kind::Rain), 5.0);
        EXPECT_EQ(deck->GetPrecipitationRanges().at(Kind::Rain).volumeRadius, 6.0);
        Frame();
        EXPECT_EQ(Rain()->GetIntensity(), 5.0);
        EXPECT_EQ(Rain()->GetVolumeRadius(), 6.0);
    }
    delete deck;

    // No range at all, and a thin shell far out, are taken; the thin shell's
    // particles are seeded in it.
    EXPECT_TRUE(conditions->SetPrecipitation(Kind::Rain, 7.0, -1.0, -1.0, false, nullptr));
    EXPECT_TRUE(conditions->SetPrecipitation(Kind::Rain, 7.0, 999.99, 1000.0, false, nullptr));
    Frame();
    EXPECT_EQ(Rain()->GetNearClip(), 999.99);
    for (const Vector3& p : Rain()->GetParticles()) {
        EXPECT_GE(p.Length(), 999.99 - 1e-3);
        EXPECT_LE(p.Length(), 1000.0 + 1e-3);
    }
}

TEST_F(PrecipitationManagerTest, DryAndWetSnowShareOneObjectAndTheLaterKindDecides)
{
    Manager()->SetPrecipitation(Kind::WetSnow, 2.0, -1.0, -1.0, false);
    Manager()->SetPrecipitation(Kind::DrySnow, 1.0, -1.0, -1.0, false);
    Frame();
    // Dry snow (2) is applied before wet snow (3).
    EXPECT_TRUE(Snow()->IsWet());
    EXPECT_EQ(Snow()->GetIntensity(), 2.0);
    // A deck's dry snow in the same frame comes after the conditions'.
    Manager()->SetIntensity(Kind::DrySnow, 0.5);
    EXPECT_FALSE(Snow()->IsWet());
    EXPECT_EQ(Snow()->GetIntensity(), 0.5);
}

TEST_F(PrecipitationManagerTest, VisibilityShrinksOnlyWhenItsEffectsAreOn)
{
    Manager()->SetPrecipitation(Kind::Rain, 30.0, -1.0, -1.0, false);
    Manager()->SetPrecipitation(Kind::DrySnow, 3.0, -1.0, -1.0, false);
    Frame();
    EXPECT_EQ(Manager()->GetVisibilityReduction(), 0.0);
    Welkara::Configuration::Set("enable-precipitation-visibility-effects", "yes");
    EXPECT_NEAR(Manager()->GetVisibilityReduction(), 0.00220984 + 0.0113412, 1e-7);

    // A frame key of its own gets its own objects when first asked.
    int key = 0;
    Manager()->SetFrameKey(&key);
    EXPECT_EQ(Manager()->GetVisibilityReduction(), 0.0);
    EXPECT_NE(Manager()->GetRain(&key, Stream()), Rain());
}

TEST_F(PrecipitationManagerTest, TheTimeStepCountsFromThePairsPreviousCall)
{
    timer_.now = 5000;
    EXPECT_EQ(Manager()->GetTimeStep(nullptr), 0.0);
    timer_.now = 5250;
    EXPECT_DOUBLE_EQ(Manager()->GetTimeStep(nullptr), 0.25);
    int key = 0;
    EXPECT_EQ(Manager()->GetTimeStep(&key), 0.0) << "another pair";
    // The clock went back: a negative step, which the objects raise to
    // their shortest.
    timer_.now = 5000;
    EXPECT_DOUBLE_EQ(Manager()->GetTimeStep(nullptr), -0.25);
    // Wrapping round 2^32 milliseconds is a short step forward.
    timer_.now = 0xFFFFFF00u;
    Manager()->GetTimeStep(nullptr);
    timer_.now = 0x100u;
    EXPECT_DOUBLE_EQ(Manager()->GetTimeStep(nullptr), 0.512);
}

TEST_F(PrecipitationManagerTest, NothingFallingDrawsNothingAndLeavesTheRendererAlone)
{
    Manager()->SetPrecipitation(Kind::Sleet, 4.0, -1.0, -1.0, false);
    Manager()->SetPrecipitation(Kind::None, 0.0, -1.0, -1.0, false);
    Frame();
    control_->calls.clear();
    timer_.now = 2000;
    Manager()->Draw(Welkara::Color(1, 1, 1, 1));
    EXPECT_EQ(control_->calls, std::vector<std::string>{});

    // Rain comes: its first draw's time step is 0 (the pair's clock never
    // ran), raised to the shortest step.
    Manager()->SetPrecipitation(Kind::Rain, 30.0, -1.0, -1.0, false);
    Frame();
    const Vector3 before = Rain()->GetParticles()[0];
    timer_.now = 2500;
    Manager()->Draw(Welkara::Color(1, 1, 1, 1));
    EXPECT_NEAR((Rain()->GetParticles()[0] - before).y, -Rain()->GetFallSpeed(0) / 60.0, 1e-12);
    ASSERT_GE(control_->calls.size(), 2u);
    EXPECT_EQ(control_->calls.front().rfind("PushAllState", 0), 0u);
    EXPECT_EQ(control_->Count("PushAllState"), control_->Count("PopAllState"));
    EXPECT_EQ(control_->Count("SetDefaultState"), 1);
    EXPECT_GT(control_->Count("DrawStrip"), 0);
}

TEST_F(PrecipitationManagerTest, AnotherStreamGetsItsOwnManagerWithItsObjectsMadeAtOnce)
{
    Welkara::ThreadCameraStreamData other(true, 1.0, false);
    ASSERT_EQ(other.InitRenderer(0, true, nullptr, false), 0);
    const int buffers = control_->liveVertexBuffers;
    other.CreateSkyObjects(atmosphere_.GetFrameContext());
    ASSERT_NE(other.GetPrecipitationManager(), nullptr);
    EXPECT_NE(other.GetPrecipitationManager(), Stream()->GetPrecipitationManager());
    // Rain, sleet and snow with their quads, before any frame.
    EXPECT_GE(control_->liveVertexBuffers, buffers + 3);
    atmosphere_.GetConditions()->SetPrecipitation(Kind::Sleet, 2.0, -1.0, -1.0, false, &other);
    other.GetPrecipitationManager()->ApplySettings();
    auto* manager = dynamic_cast<Welkara::ParticlePrecipitationManager*>(other.GetPrecipitationManager());
    EXPECT_EQ(manager->GetSleet(nullptr, &other)->GetIntensity(), 2.0);
    EXPECT_LE(Sleet()->GetIntensity(), 0.0) << "the default stream's sleet does not fall";
}

} // namespace
