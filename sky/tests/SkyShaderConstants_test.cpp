// The sky program's constants taken from the sky's light state.
#include "model/SkyColorModel.h"
#include "model/SkyShaderConstants.h"

#include <Welkara/Extension/ToneMapper.h>

#include <gtest/gtest.h>

namespace {

using L = Welkara::SkyShaderConstantLocations;
using Welkara::SkyShaderConstants;
using Welkara::Vector3;

// Keeps a colour model whose sun and moon have different values, so a constant taken from the
// wrong body shows. The tests build SkyShaderConstants after making their own changes to the
// model.
class SkyShaderConstantsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model_.GetPreetham().ComputePerezCoefficients(2.0);
        model_.GetHosekWilkie().ComputeCoefficients(2.0, Vector3(0, 1, 1));
        // Neither vector has unit length. The sun must come out as (0, 1, 0) and the moon as (3,
        // 0, 4) / 5 = (0.6, 0, 0.8).
        model_.SetLightDirections(Vector3(0, 2, 0), Vector3(3, 0, 4));
        model_.SetSunZenithValues(0.3, 0.31, 0.005);
        // The third value is the zenith luminance. The moon's 0.02 is above the sun's 0.005, so
        // the simple program picks the moon until a test raises the sun.
        model_.SetMoonZenithValues(0.28, 0.29, 0.02);
        model_.SetAltitudeFactor(0.75);
        model_.SetTwilightBlend(0.25);
    }

    Welkara::SkyColorModel model_;
    Welkara::ToneMapper toneMapper_;
};

TEST_F(SkyShaderConstantsTest, CarriesBothBodiesAndTheModelCoefficients)
{
    SkyShaderConstants::Inputs inputs;
    inputs.overcast = true;
    inputs.overcastAmount = 0.5;
    // Given as a negative number and expected as 300 in the last component of the overcast
    // constant.
    inputs.hazeDistance = -300.0;
    inputs.outputScale = 2.0f;
    const SkyShaderConstants c(model_, toneMapper_, inputs);
    EXPECT_EQ(c.Get(L::kSunPos).y, 1.0) << "normalised";
    EXPECT_DOUBLE_EQ(c.Get(L::kMoonPos).x, 0.6);
    EXPECT_DOUBLE_EQ(c.Get(L::kZenithMoonPerez).z, 0.02);
    EXPECT_DOUBLE_EQ(c.Get(L::kLuminancePerezABC).x, 0.1787 * 2.0 - 1.463) << "luminance A";
    EXPECT_DOUBLE_EQ(c.Get(L::kLuminancePerezDE).y, 0.3702 - 0.067 * 2.0) << "luminance E";
    // A channel's nine coefficients end at z of its GHI vector, index 8, so w is free for an
    // unrelated scalar.
    EXPECT_DOUBLE_EQ(c.Get(L::kZHosekGHI).w, 0.75) << "altitude factor";
    EXPECT_DOUBLE_EQ(c.Get(L::kHosekRadiances).w, 0.25) << "twilight blend";
    EXPECT_DOUBLE_EQ(c.Get(L::kHosekRadiances).y, model_.GetHosekWilkie().GetRadiance(1));
    EXPECT_DOUBLE_EQ(c.Get(L::kXHosekGHI).z, model_.GetHosekWilkie().GetConfiguration(0)[8]);
    EXPECT_EQ(c.Get(L::kOvercast), Welkara::Vector4(1.0, 0.5, 0.0, 300.0));
    EXPECT_DOUBLE_EQ(c.Get(L::kOutputScale).x, 2.0);
    EXPECT_TRUE(c.IsSet(L::kKAndLdmax));
    EXPECT_DOUBLE_EQ(c.Get(L::kKAndLdmax).y, toneMapper_.GetDisplayMax());
    EXPECT_DOUBLE_EQ(c.GetXYZToRGB().GetElement(0, 0), 3.240479) << "sRGB, rows X, Y, Z";
    EXPECT_DOUBLE_EQ(c.GetXYZToRGB().GetElement(3, 3), 1.0);
}

TEST_F(SkyShaderConstantsTest, SimpleProgramTakesTheBrighterBodyAlone)
{
    SkyShaderConstants::Inputs inputs;
    inputs.simpleShader = true;
    const SkyShaderConstants moonlit(model_, toneMapper_, inputs);
    EXPECT_DOUBLE_EQ(moonlit.Get(L::kSunPos).x, 0.6) << "the moon is brighter at the zenith";
    EXPECT_DOUBLE_EQ(moonlit.Get(L::kZenithPerez).z, 0.02);
    EXPECT_FALSE(moonlit.IsSet(L::kMoonPos));
    EXPECT_FALSE(moonlit.IsSet(L::kZenithMoonPerez));

    // Now 0.5 against the moon's 0.02, so the choice must turn to the sun in newly built
    // constants.
    model_.SetSunZenithValues(0.3, 0.31, 0.5);
    const SkyShaderConstants sunlit(model_, toneMapper_, inputs);
    EXPECT_DOUBLE_EQ(sunlit.Get(L::kSunPos).y, 1.0);
}

TEST_F(SkyShaderConstantsTest, PreethamSkyAndDisabledToneMappingLeaveTheirConstantsOut)
{
    model_.SetSkyModel(Welkara::Preetham);
    toneMapper_.SetDisabled(true);
    const SkyShaderConstants c(model_, toneMapper_, SkyShaderConstants::Inputs());
    EXPECT_FALSE(c.IsSet(L::kXHosekABC));
    EXPECT_FALSE(c.IsSet(L::kHosekRadiances));
    EXPECT_FALSE(c.IsSet(L::kKAndLdmax));
    // The luminance scales don't depend on either switch, so they show that only the matching
    // constants were left out.
    EXPECT_TRUE(c.IsSet(L::kLuminanceScales));
}

} // namespace
