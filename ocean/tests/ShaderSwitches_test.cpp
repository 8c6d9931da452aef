// The configuration switches and values every renderer compiles its grid
// programs with: what a switch's need makes of weak pixel shaders, and the
// values' defaults and reading.
#include <Marova/Configuration.h>

#include "base/ShaderSwitches.h"

#include <gtest/gtest.h>

using namespace Marova;

namespace {

class ShaderSwitchesTest : public testing::Test {
protected:
    void SetUp() override { Configuration::Clear(); }
    void TearDown() override { Configuration::Clear(); }
};

TEST_F(ShaderSwitchesTest, TheNeedDecidesWithoutTheFullPixelShaderModel)
{
    // keyOn is written to the configuration as "yes" or "no", fullPixelShaders is passed to the
    // call, and defined is the expected answer.
    struct Case {
        ShaderSwitchNeed need;
        bool keyOn;
        bool fullPixelShaders;
        bool defined;
    };
    // kAny follows the key alone, kFull needs the key and full pixel shaders, and kFallback is on
    // when either the key is on or the pixel shaders are weak. So with the key off and weak
    // shaders, kAny gives false but kFallback gives true.
    const Case cases[] = {
        {ShaderSwitchNeed::kAny, true, true, true},        {ShaderSwitchNeed::kAny, true, false, true},
        {ShaderSwitchNeed::kAny, false, false, false},     {ShaderSwitchNeed::kFull, true, true, true},
        {ShaderSwitchNeed::kFull, true, false, false},     {ShaderSwitchNeed::kFull, false, true, false},
        {ShaderSwitchNeed::kFallback, false, true, false}, {ShaderSwitchNeed::kFallback, true, true, true},
        {ShaderSwitchNeed::kFallback, false, false, true},
    };
    for (const Case& c : cases) {
        // The same key is overwritten on each pass, so no case sees the setting of the one before.
        Configuration::Set("some-switch", c.keyOn ? "yes" : "no");
        EXPECT_EQ(IsSwitchedOn("some-switch", c.need, c.fullPixelShaders), c.defined)
            << static_cast<int>(c.need) << (c.keyOn ? " on" : " off")
            << (c.fullPixelShaders ? ", full pixel shaders" : ", weak pixel shaders");
    }
    EXPECT_FALSE(IsSwitchedOn("absent-switch"));
    EXPECT_TRUE(IsSwitchedOn("absent-switch", true)) << "the fallback when the key is absent";
}

TEST_F(ShaderSwitchesTest, ValuesComeFromTheConfigurationOrTheirDefaults)
{
    const ShaderValue factor = ConfiguredDetailFactor();
    EXPECT_STREQ(factor.define, "DISPLACEMENT_DETAIL_FACTOR");
    EXPECT_STREQ(factor.format, "%f");
    EXPECT_EQ(factor.value, 0.5);
    const ShaderValue depth = ConfiguredDefaultDepth();
    EXPECT_STREQ(depth.define, "DEFAULT_DEPTH");
    EXPECT_STREQ(depth.format, "%.2f");
    EXPECT_EQ(depth.value, 1000.0);

    Configuration::Set("detail-displacement-intensity", "0.3");
    Configuration::Set("shader-default-depth", "12.345");
    // 0.3f widened to double is about 0.300000012, so comparing with a plain 0.3 would fail.
    EXPECT_EQ(ConfiguredDetailFactor().value, static_cast<double>(0.3f)) << "read as a float, as it always was";
    // The value stays unrounded: the two decimals of "%.2f" are not applied to it here.
    EXPECT_EQ(ConfiguredDefaultDepth().value, 12.345);
}

} // namespace
