// Puff lighting settings: the phase functions and how the configuration
// chooses one.
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MetaballRenderingParameters.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Welkara::Configuration;
using Welkara::MetaballRenderingParameters;
using Welkara::PhaseFunction;

// The configuration is shared by the whole process, so it is emptied on both sides of each test. A
// setting left behind would otherwise change the defaults that another test expects.
class MetaballRenderingParametersTest : public ::testing::Test {
protected:
    MetaballRenderingParametersTest() { Configuration::Clear(); }
    ~MetaballRenderingParametersTest() override { Configuration::Clear(); }
};

struct PhaseCase {
    const char* setting;
    double cosTheta;
    double expected;
};

class PhaseFunctionValues : public MetaballRenderingParametersTest,
                            public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseFunctionValues, MatchTheClosedForms)
{
    // The setting has to be in place before the object is constructed, because the constructor is
    // what reads it; no separate read call follows.
    Configuration::Set("phase-function", GetParam().setting);
    MetaballRenderingParameters parameters;
    EXPECT_NEAR(parameters.EvaluatePhaseFunction(GetParam().cosTheta), GetParam().expected, 1e-6);
}

// Two lobes looking straight ahead, with weights 0.85 and 0.15. For g = 0.8 the denominator is (1
// + 0.64 - 1.6)^1.5 = 0.04^1.5 = 0.008, so that lobe is 45. For g = -0.1 it is 1.21^1.5 = 1.331.
// The weighted sum is about 38.36.
const double kHenyeyGreensteinForward = 0.85 * (1 - 0.64) / 0.008 + 0.15 * (1 - 0.01) / 1.331;

// With c as the cosine, the expected numbers agree with 1 + 0.2c for anisotropic and 0.75(1 + c *
// c) for rayleigh. The lambertian ones agree with 8 / (3 pi) * (sin t + (pi - t) cos t) at t = 0,
// pi and pi / 2.
INSTANTIATE_TEST_SUITE_P(Kinds, PhaseFunctionValues,
                         ::testing::Values(PhaseCase{"isotropic", 1.0, 1.0}, PhaseCase{"isotropic", -0.3, 1.0},
                                           PhaseCase{"anisotropic", 1.0, 1.2}, PhaseCase{"anisotropic", -1.0, 0.8},
                                           PhaseCase{"rayleigh", 1.0, 1.5}, PhaseCase{"rayleigh", 0.0, 0.75},
                                           PhaseCase{"lambertian", 1.0, 8.0 / 3.0},
                                           PhaseCase{"lambertian", -1.0, 0.0},
                                           PhaseCase{"lambertian", 0.0, 8.0 / (3.0 * 3.14159265)},
                                           PhaseCase{"henyey-greenstein", 1.0, kHenyeyGreensteinForward}));

// Each phase function is normalised so that its mean over the sphere is 1.
TEST_F(MetaballRenderingParametersTest, EveryKindAveragesOneOverTheSphere)
{
    for (const char* kind : {"isotropic", "anisotropic", "lambertian", "rayleigh", "henyey-greenstein"}) {
        Configuration::Set("phase-function", kind);
        MetaballRenderingParameters parameters;
        // Mean over the sphere = half the integral over cos theta in [-1, 1].
        const int steps = 200000;
        double sum = 0.0;
        // Midpoint rule: each sample stands for a slice of width 2 / steps, and half the integral
        // cancels the 2, which leaves sum / steps. The slices must stay narrow because the
        // Henyey-Greenstein peak near cos theta = 1 is steep.
        for (int i = 0; i < steps; ++i) sum += parameters.EvaluatePhaseFunction(-1.0 + (i + 0.5) * 2.0 / steps);
        EXPECT_NEAR(sum / steps, 1.0, 2e-3) << kind;
    }
}

TEST_F(MetaballRenderingParametersTest, DefaultsAreLambertianWithTheTableValues)
{
    MetaballRenderingParameters parameters;
    EXPECT_EQ(parameters.GetPhaseFunction(), PhaseFunction::Lambertian);
    EXPECT_FLOAT_EQ(parameters.GetMaxMetaballColor(), 0.9f);
    EXPECT_EQ(*parameters.GetLightDirection(), Welkara::Vector3());
    EXPECT_EQ(*parameters.GetCameraPosition(), Welkara::Vector3());
    EXPECT_EQ(parameters.GetPositionOffset(), Welkara::Vector3());
}

TEST_F(MetaballRenderingParametersTest, HenyeyGreensteinLobesAreReadOnlyForThatKind)
{
    // The lobe keys and the cap are set before either object exists, so the two constructors see
    // the same values and differ only in the kind they are given.
    Configuration::Set("henyey-greenstein-g1", "0.5");
    Configuration::Set("henyey-greenstein-g2", "0");
    Configuration::Set("henyey-greenstein-f", "1");
    Configuration::Set("max-metaball-color", "0.7");

    Configuration::Set("phase-function", "mie");
    MetaballRenderingParameters unknown;
    EXPECT_EQ(unknown.GetPhaseFunction(), PhaseFunction::Lambertian) << "unknown text keeps the current kind";
    EXPECT_FLOAT_EQ(unknown.GetMaxMetaballColor(), 0.7f) << "the cap is read whatever the kind";

    Configuration::Set("phase-function", "henyey-greenstein");
    MetaballRenderingParameters hg;
    EXPECT_EQ(hg.GetPhaseFunction(), PhaseFunction::HenyeyGreenstein);
    // f = 1 leaves the first lobe alone: (1 - 0.25) / (1.25 - 1)^1.5 = 6 forward.
    EXPECT_NEAR(hg.EvaluatePhaseFunction(1.0), 6.0, 1e-9);

    // Re-reading after the kind is dropped keeps the kind already chosen.
    Configuration::Set("phase-function", "");
    // Reads the settings again on a live object, so the kind it falls back on is the one it
    // already holds and not the Lambertian default.
    hg.ReadPhaseFunctionSettings();
    EXPECT_EQ(hg.GetPhaseFunction(), PhaseFunction::HenyeyGreenstein);
}

TEST_F(MetaballRenderingParametersTest, SettersStoreWhatTheSkyPassHandsOver)
{
    MetaballRenderingParameters parameters;
    // Each setter gets a different vector, so a value stored in the wrong member would show up in
    // the getters below.
    parameters.SetLightDirection(Welkara::Vector3(0, 1, 0));
    parameters.SetCameraPosition(Welkara::Vector3(1, 2, 3));
    parameters.SetPositionOffset(Welkara::Vector3(-4, 0, 4));
    EXPECT_EQ(*parameters.GetLightDirection(), Welkara::Vector3(0, 1, 0));
    EXPECT_EQ(*parameters.GetCameraPosition(), Welkara::Vector3(1, 2, 3));
    EXPECT_EQ(parameters.GetPositionOffset(), Welkara::Vector3(-4, 0, 4));
}

} // namespace
