// Refraction colours, material settings and their messages.
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "water/OceanLightingModel.h"
#include "grid/ProjectedGrid.h"
#include "support/InitializedEnvironment.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace Marova;
using MarovaTest::InitializedEnvironment;

namespace {

using Settings = std::vector<std::pair<const char*, const char*>>;

void ExpectNear(const Vector3& actual, const Vector3& expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Replaces the shader steps with ones that succeed without a device, which leaves the settings and
// colour handling of the base class as the thing under test.
class PlainLighting : public OceanLightingModel {
public:
    explicit PlainLighting(Environment* environment) : OceanLightingModel(environment) {}
    bool PrepShaders(void*) override { return true; }
    bool PrepPatchShaders(void*) override { return true; }
};

// A lighting model on an environment of the given renderer, with settings
// applied to the loaded configuration.
class Lit {
public:
    // The settings go in after the environment member is built and before Initialize reads them.
    // With withEnvironment false the environment is still created, but the model is handed null,
    // so the case covers a model without an environment rather than a missing configuration.
    explicit Lit(const Settings& settings = {}, RendererType renderer = NO_RENDERER, bool withEnvironment = true)
        : environment(FLAT_YUP, renderer), grid(false), model(withEnvironment ? environment.Get() : nullptr)
    {
        for (const auto& setting : settings) Configuration::Set(setting.first, setting.second);
    }

    bool Initialize() { return model.Initialize(&grid); }

    // The order of these members matters: the model's constructor takes the pointer from
    // environment, and destruction in reverse order removes the model before the grid and
    // environment it was given.
    InitializedEnvironment environment;
    ProjectedGrid grid;
    PlainLighting model;
};

} // namespace

TEST(OceanLightingModelTest, DefaultsAfterInitialize)
{
    Lit lit;
    ASSERT_TRUE(lit.Initialize());
    EXPECT_EQ(lit.model.GetGrid(), &lit.grid);
    ExpectNear(lit.model.GetRefractColorWithEnvironmentMap(), Vector3(0, 0.2, 0.3));
    ExpectNear(lit.model.GetRefractColorWithoutEnvironmentMap(), Vector3(0, 0.2, 0.3));
    EXPECT_EQ(lit.model.GetShininess(), 5.0);
    EXPECT_EQ(lit.model.GetFoamScale(), 16.0f);
    EXPECT_EQ(lit.model.GetFoamBlend(), 0.5f);
    EXPECT_EQ(lit.model.GetPropWashLODBias(), 1.0f);
}

TEST(OceanLightingModelTest, ColourWithoutEnvironmentMapDefaultsToTheOneJustRead)
{
    // Each channel falls back on its own. Red is set to 0.4 for the mapped colour and is inherited
    // by the other one, green is overridden there with 0.9 while the mapped colour keeps 0.2, and
    // blue stays at 0.3 in both.
    Lit lit({{"refract-color-red", "0.4"}, {"refract-color-no-env-green", "0.9"}});
    ASSERT_TRUE(lit.Initialize());
    ExpectNear(lit.model.GetRefractColorWithEnvironmentMap(), Vector3(0.4, 0.2, 0.3));
    ExpectNear(lit.model.GetRefractColorWithoutEnvironmentMap(), Vector3(0.4, 0.9, 0.3));
}

TEST(OceanLightingModelTest, MaterialKeysAreReadAndReadAgainOnRequest)
{
    Lit lit({{"shininess-opengl", "12"}, {"foam-scale", "8"}, {"foam-blend", "0.25"}, {"prop-wash-lod-bias", "-2"}});
    ASSERT_TRUE(lit.Initialize());
    EXPECT_EQ(lit.model.GetShininess(), 12.0);
    EXPECT_EQ(lit.model.GetFoamScale(), 8.0f);
    EXPECT_EQ(lit.model.GetFoamBlend(), 0.25f);
    // A negative bias is allowed: it sharpens the wash texture.
    EXPECT_EQ(lit.model.GetPropWashLODBias(), -2.0f);

    // A change to the configuration does not reach the model by itself at this point; the explicit
    // read is what moves the blend from 0.25 to 0.75.
    Configuration::Set("foam-blend", "0.75");
    EXPECT_TRUE(lit.model.ReadMaterialSettings());
    EXPECT_EQ(lit.model.GetFoamBlend(), 0.75f);
}

TEST(OceanLightingModelTest, RefractColourFollowsTheEnvironmentMapAndTheHostColour)
{
    // Only red differs between the two colours, 0.1 with a map and 0.6 without, so the red channel
    // alone tells which one was chosen.
    Lit lit({{"refract-color-red", "0.1"}, {"refract-color-no-env-red", "0.6"}});
    ASSERT_TRUE(lit.Initialize());
    ExpectNear(*lit.model.GetRefractColor(), Vector3(0.6, 0.2, 0.3));

    // A non-zero texture handle counts as having a map, and setting it back to 0 below returns the
    // choice to the colour without one. The colour is asked for again after each change because
    // the choice follows the environment's current state.
    lit.environment->SetEnvironmentMap(42, Matrix3());
    ExpectNear(*lit.model.GetRefractColor(), Vector3(0.1, 0.2, 0.3));

    lit.environment->SetEnvironmentMap(0, Matrix3());
    ExpectNear(*lit.model.GetRefractColor(), Vector3(0.6, 0.2, 0.3));

    // The host's colour replaces the configured 0.6, 0.2, 0.3 even though both configured colours
    // are still present.
    lit.model.SetUserRefractColor(Vector3(0.9, 0.8, 0.7));
    ExpectNear(*lit.model.GetRefractColor(), Vector3(0.9, 0.8, 0.7));
}

struct ShininessCase {
    const char* name;
    RendererType renderer;
    bool withEnvironment;
    Settings settings;
    double expected;
};

// GoogleTest uses this operator to print a parameter in its output, so a failing case shows its
// name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const ShininessCase& c) { return out << c.name; }

class OceanLightingShininessTest : public ::testing::TestWithParam<ShininessCase> {};

TEST_P(OceanLightingShininessTest, ShininessKeyDependsOnTheGraphicsInterface)
{
    const ShininessCase& c = GetParam();
    Lit lit(c.settings, c.renderer, c.withEnvironment);
    ASSERT_TRUE(lit.Initialize());
    EXPECT_EQ(lit.model.GetShininess(), c.expected);
}

// Where both keys are given their values differ, so reading the wrong one shows: the OpenGL case
// expects 9 and would get 1. The last case names a Direct3D renderer but hides the environment
// from the model, which then takes the OpenGL key and gives 7.
INSTANTIATE_TEST_SUITE_P(
    Renderers, OceanLightingShininessTest,
    ::testing::Values(ShininessCase{"OpenGLDefault", OPENGL_CORE_A, true, {}, 5.0},
                      ShininessCase{"OpenGLKey", OPENGL_LEGACY, true, {{"shininess-opengl", "9"}, {"shininess-directx", "1"}}, 9.0},
                      ShininessCase{"NoRendererUsesOpenGLKey", NO_RENDERER, true, {{"shininess-opengl", "9"}}, 9.0},
                      ShininessCase{"Direct3DDefault", DIRECTX9, true, {}, 80.0},
                      ShininessCase{"Direct3DKey", DIRECTX11, true, {{"shininess-directx", "30"}, {"shininess-opengl", "1"}}, 30.0},
                      ShininessCase{"NoEnvironmentUsesOpenGLKey", DIRECTX11, false, {{"shininess-opengl", "7"}}, 7.0}),
    [](const ::testing::TestParamInfo<ShininessCase>& info) { return std::string(info.param.name); });

// One failing key with the state it must leave behind. Settings read before the failure keep their
// new values, and those not reached keep what the model held before Initialize.
struct NegativeCase {
    const char* name;
    const char* key;
    const char* message;
    // What was read before the failing key and so stays.
    Vector3 refract, refractNoEnvironment;
    double shininess;
    float foamScale;
};

std::ostream& operator<<(std::ostream& out, const NegativeCase& c) { return out << c.name; }

class OceanLightingNegativeTest : public ::testing::TestWithParam<NegativeCase> {};

TEST_P(OceanLightingNegativeTest, NegativeValueIsReportedAndStopsInitialize)
{
    const NegativeCase& c = GetParam();
    // The 6 shows whether shininess was reached: it is expected only when the failing key comes
    // later, otherwise the model still holds 5. In the shininess case the second entry has the
    // same key and replaces the 6 with -0.5.
    Lit lit({{"shininess-opengl", "6"}, {c.key, "-0.5"}});
    // Capturing starts after the environment is set up, so the single message expected below can
    // only come from Initialize.
    TestSupport::MessageCapture capture;
    EXPECT_FALSE(lit.Initialize());

    ASSERT_EQ(capture.debug.size(), 1u);
    EXPECT_EQ(capture.debug[0], std::string("MAROVA: ") + c.message + "\n");
    ExpectNear(lit.model.GetRefractColorWithEnvironmentMap(), c.refract);
    ExpectNear(lit.model.GetRefractColorWithoutEnvironmentMap(), c.refractNoEnvironment);
    EXPECT_EQ(lit.model.GetShininess(), c.shininess);
    EXPECT_EQ(lit.model.GetFoamScale(), c.foamScale);
    // Holds for every row, since a negative blend is refused without being stored and the other
    // keys fail before the blend is read. The default of 0.5 therefore never appears.
    EXPECT_EQ(lit.model.GetFoamBlend(), 0.0f);
}

const char kRefract[] = "Negative refraction color value specified.";
const Vector3 kDefaultRefract(0, 0.2, 0.3);

// The rows trace the reading order: mapped colour, colour without a map, shininess, foam scale,
// foam blend. A negative foam-blend, for instance, comes after everything else listed, so both
// colours have their defaults, shininess is 6 and the foam scale is already 16. A colour is stored
// as a whole, so one bad channel leaves all three at their initial values.
INSTANTIATE_TEST_SUITE_P(
    Keys, OceanLightingNegativeTest,
    ::testing::Values(
        NegativeCase{"Red", "refract-color-red", kRefract, {}, {}, 5.0, 0.0f},
        NegativeCase{"Blue", "refract-color-blue", kRefract, {}, {}, 5.0, 0.0f},
        NegativeCase{"Green", "refract-color-green", kRefract, {}, {}, 5.0, 0.0f},
        NegativeCase{"NoEnvRed", "refract-color-no-env-red", kRefract, kDefaultRefract, {}, 5.0, 0.0f},
        NegativeCase{"NoEnvBlue", "refract-color-no-env-blue", kRefract, kDefaultRefract, {}, 5.0, 0.0f},
        NegativeCase{"NoEnvGreen", "refract-color-no-env-green", kRefract, kDefaultRefract, {}, 5.0, 0.0f},
        NegativeCase{"Shininess", "shininess-opengl", "Negative shininess specified.", kDefaultRefract,
                     kDefaultRefract, 5.0, 0.0f},
        NegativeCase{"FoamScale", "foam-scale", "Negative foam-scale specified.", kDefaultRefract, kDefaultRefract,
                     6.0, 0.0f},
        NegativeCase{"FoamBlend", "foam-blend", "Negative foam-blend specified.", kDefaultRefract, kDefaultRefract,
                     6.0, 16.0f}),
    [](const ::testing::TestParamInfo<NegativeCase>& info) { return std::string(info.param.name); });
