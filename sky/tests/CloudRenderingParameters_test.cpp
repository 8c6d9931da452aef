// The cloud and cumulus settings records: configuration keys, unit scaling and
// the two per-frame counters.
#include "clouds/cumulus/CumulusCloudRenderingParameters.h"

#include <Welkara/Extension/CloudRenderingParameters.h>
#include <Welkara/Extension/Configuration.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Welkara::CloudRenderingParameters;
using Welkara::Configuration;
using Welkara::CumulusCloudRenderingParameters;

// Nine digits only. The threshold checks below hold to 1e-12, so the code under test has to use
// the same shortened pi: with full precision the cosine of 10 degrees would already differ by
// about 3.5e-11.
const double kPi = 3.14159265;

// Settings live in a static table that outlasts a test, so it is emptied both before and after
// each one; a key left behind would replace a default that the next test expects.
class CloudRenderingParametersTest : public ::testing::Test {
protected:
    CloudRenderingParametersTest() { Configuration::Clear(); }
    ~CloudRenderingParametersTest() override { Configuration::Clear(); }
};

TEST_F(CloudRenderingParametersTest, RelightThresholdIsTheCosineOfTheAngle)
{
    CloudRenderingParameters byDefault;
    // With no key set the angle is one degree, whose cosine is about 0.9998477; the tolerance of
    // 1e-6 covers the rounded literal.
    EXPECT_NEAR(byDefault.GetRelightThreshold(), 0.999847, 1e-6);

    Configuration::Set("cloud-light-change-angle", "60");
    CloudRenderingParameters configured;
    // The cosine of 60 degrees is 0.5. The shortened pi moves it by about 1e-9, which the 1e-8
    // tolerance allows.
    EXPECT_NEAR(configured.GetRelightThreshold(), 0.5, 1e-8);
}

TEST_F(CloudRenderingParametersTest, CumulusDefaultsScaleTheAttenuations)
{
    // The argument multiplies both attenuations and nothing else checked here: the unscaled
    // defaults are 2000 and 3000, which a scale of 2 turns into 4000 and 6000.
    CumulusCloudRenderingParameters p(2.0);
    EXPECT_NEAR(p.GetSortingThreshold(), std::cos(10.0 * kPi / 180.0), 1e-12);
    EXPECT_EQ(p.GetRecompileBudget(), 1);
    EXPECT_DOUBLE_EQ(p.GetColorRandomness(), 0.2);
    EXPECT_DOUBLE_EQ(p.GetColorRandomnessHiRes(), 0.4);
    EXPECT_FLOAT_EQ(p.GetVoxelSizeVariation(), 0.2f);
    EXPECT_DOUBLE_EQ(p.GetLightingAttenuation(), 4000.0);
    EXPECT_DOUBLE_EQ(p.GetLightingAttenuationHiRes(), 6000.0);
    EXPECT_TRUE(p.GetDisableCloudGrowth());
    EXPECT_FALSE(p.GetCullInteriorVoxels());
    EXPECT_DOUBLE_EQ(p.GetCullFadeThreshold(), 0.1);
    EXPECT_TRUE(p.GetDarkenWithDensity());
    EXPECT_DOUBLE_EQ(p.GetDensityDarkening(), 0.1);
    EXPECT_TRUE(p.GetSpreadOutFog());
    EXPECT_FALSE(p.GetCloudAtlasNormalBlend());
    EXPECT_EQ(p.GetFogRefreshFrequency(), 10u);
}

TEST_F(CloudRenderingParametersTest, CumulusKeysOverrideDefaults)
{
    Configuration::Set("cumulus-sorting-threshold-angle", "20");
    Configuration::Set("cumulus-recompile-budget", "5");
    Configuration::Set("cumulus-lighting-attenuation", "100");
    Configuration::Set("cumulus-lighting-attenuation-hi-res", "300");
    Configuration::Set("disable-cloud-growth", "no");
    Configuration::Set("cull-interior-voxels", "yes");
    Configuration::Set("cumulus-cull-fade-threshold", "0.25");
    Configuration::Set("metaball-color-randomness", "0.5");
    Configuration::Set("metaball-color-randomness-hi-res", "0.6");
    Configuration::Set("cumulus-voxel-size-variation", "0.7");
    Configuration::Set("cumulus-darken-with-density", "no");
    Configuration::Set("cumulus-density-darkening", "0.3");
    Configuration::Set("cumulus-spread-out-fog", "no");
    Configuration::Set("cloud-atlas-normal-blend", "yes");
    Configuration::Set("cumulus-fog-refresh-frequency", "4");

    // Configured attenuations are scaled just as the defaults are: 100 and 300 times 0.5 give 50
    // and 150. The other overrides come back as they were set, apart from the angle, which is
    // returned as its cosine.
    CumulusCloudRenderingParameters p(0.5);
    EXPECT_NEAR(p.GetSortingThreshold(), std::cos(20.0 * kPi / 180.0), 1e-12);
    EXPECT_EQ(p.GetRecompileBudget(), 5);
    EXPECT_DOUBLE_EQ(p.GetLightingAttenuation(), 50.0);
    EXPECT_DOUBLE_EQ(p.GetLightingAttenuationHiRes(), 150.0);
    EXPECT_FALSE(p.GetDisableCloudGrowth());
    EXPECT_TRUE(p.GetCullInteriorVoxels());
    EXPECT_DOUBLE_EQ(p.GetCullFadeThreshold(), 0.25);
    EXPECT_DOUBLE_EQ(p.GetColorRandomness(), 0.5);
    EXPECT_DOUBLE_EQ(p.GetColorRandomnessHiRes(), 0.6);
    EXPECT_FLOAT_EQ(p.GetVoxelSizeVariation(), 0.7f);
    EXPECT_FALSE(p.GetDarkenWithDensity());
    EXPECT_DOUBLE_EQ(p.GetDensityDarkening(), 0.3);
    EXPECT_FALSE(p.GetSpreadOutFog());
    EXPECT_TRUE(p.GetCloudAtlasNormalBlend());
    EXPECT_EQ(p.GetFogRefreshFrequency(), 4u);
}

TEST_F(CloudRenderingParametersTest, FogRefreshCounterCyclesThroughTheFrequency)
{
    Configuration::Set("cumulus-fog-refresh-frequency", "3");
    CumulusCloudRenderingParameters p(1.0);
    std::vector<unsigned> seen;
    // Each call returns the current count and then steps it, so the first result is 0 and the
    // count wraps before reaching the frequency of 3.
    for (int i = 0; i < 7; ++i) seen.push_back(p.NextFogRefreshCounter());
    EXPECT_EQ(seen, (std::vector<unsigned>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(CloudRenderingParametersTest, RecompileCounterCountsUntilReset)
{
    CumulusCloudRenderingParameters p(1.0);
    EXPECT_EQ(p.GetRecompilesThisFrame(), 0);
    p.CountRecompile();
    p.CountRecompile();
    // The count is not capped by the budget: the default budget is 1, yet two recompiles are
    // reported as 2. Only the explicit reset brings it back to 0.
    EXPECT_EQ(p.GetRecompilesThisFrame(), 2);
    p.ResetRecompileCount();
    EXPECT_EQ(p.GetRecompilesThisFrame(), 0);
}

} // namespace
