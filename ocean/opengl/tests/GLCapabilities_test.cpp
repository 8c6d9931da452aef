// Capability decisions from the driver's strings and the configuration.
#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLSLHeader.h"
#include "opengl/base/GLExtensions.h"
#include "support/FakeGLDriver.h"

#include <Marova/Configuration.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::FakeGLDriver;

namespace {

const std::vector<std::string> kEverything = {
    "GL_ARB_uniform_buffer_object",      "GL_ARB_separate_shader_objects",  "GL_ARB_bindless_texture",
    "GL_NV_vertex_buffer_unified_memory", "GL_NV_uniform_buffer_unified_memory", "GL_NV_shader_buffer_load",
    "GL_ARB_multisample"};

// Rows are filled by position, so the seven trailing numbers follow the order of the last field
// line: 1, 0, 0, 0, 0, 1, 1 means uniform blocks, NV unified memory and multisampling on, and the
// rest off.
struct CapabilityCase {
    const char* name;
    RendererType type;
    std::vector<std::string> extensions;
    std::string vendor;
    std::vector<std::pair<const char*, const char*>> keys;
    int hasUBOs, bindlessTextures, bindlessVertexBuffers, bindlessUBOs, programUniforms, nvUnifiedMemory, multisample;
};

// Asking for the bindless paths is not enough to get them: these keys give three ones with
// OPENGL_BINDLESS and the full extension list, but zeros with the legacy and core types or with
// the extensions missing.
const std::vector<std::pair<const char*, const char*>> kAllBindlessKeys = {
    {"use-gl-bindless-textures", "yes"},
    {"use-gl-bindless-vertex-buffers", "yes"},
    {"use-gl-bindless-uniform-buffer-objects", "yes"}};

class GLCapabilitiesTable : public testing::TestWithParam<CapabilityCase> {
protected:
    // Configuration is static state shared by the tests of this process, so it is emptied on both
    // sides of a row: before, so that keys left by others do not count, and after, so that this
    // row's keys do not reach the next test.
    void SetUp() override { Configuration::Clear(); }
    void TearDown() override { Configuration::Clear(); }
};

TEST_P(GLCapabilitiesTable, DecidesSwitches)
{
    const CapabilityCase& c = GetParam();
    // The keys go in before the capabilities are built, since the switches are decided in the
    // constructor; set afterwards, they would not reach the object under test.
    for (const auto& [key, value] : c.keys) Configuration::Set(key, value);
    FakeGLDriver driver;
    driver.indexed = c.extensions;
    driver.vendor = c.vendor;
    const GLCapabilities caps(c.type, driver);
    EXPECT_EQ(caps.hasUBOs, c.hasUBOs);
    EXPECT_EQ(caps.bindlessTextures, c.bindlessTextures);
    EXPECT_EQ(caps.bindlessVertexBuffers, c.bindlessVertexBuffers);
    EXPECT_EQ(caps.bindlessUBOs, c.bindlessUBOs);
    EXPECT_EQ(caps.programUniforms, c.programUniforms);
    EXPECT_EQ(caps.nvUnifiedMemory, c.nvUnifiedMemory);
    EXPECT_EQ(caps.multisample, c.multisample);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GLCapabilitiesTable,
    testing::Values(
        // Uniform blocks win over program uniforms even when both are offered.
        CapabilityCase{"UBOsByDefault", OPENGL_LEGACY, kEverything, "Mesa", {}, 1, 0, 0, 0, 0, 1, 1},
        CapabilityCase{"IntelVendorDropsUBOs", OPENGL_LEGACY, kEverything, "Intel Open Source", {}, 0, 0, 0, 0, 1, 1, 1},
        CapabilityCase{"UBOKeyOffGivesProgramUniforms", OPENGL_CORE_A, kEverything, "Mesa",
                       {{"use-uniform-buffer-objects", "no"}}, 0, 0, 0, 0, 1, 1, 1},
        CapabilityCase{"ProgramUniformKeyOff", OPENGL_CORE_A, kEverything, "Mesa",
                       {{"use-uniform-buffer-objects", "no"}, {"use-program-uniforms", "no"}}, 0, 0, 0, 0, 0, 1, 1},
        CapabilityCase{"CoreTypesNeverBindless", OPENGL_CORE_C, kEverything, "Mesa", kAllBindlessKeys, 1, 0, 0, 0, 0, 1, 1},
        CapabilityCase{"LegacyNeverBindless", OPENGL_LEGACY, kEverything, "Mesa", kAllBindlessKeys, 1, 0, 0, 0, 0, 1, 1},
        CapabilityCase{"BindlessTypeWithKeys", OPENGL_BINDLESS, kEverything, "Mesa", kAllBindlessKeys, 1, 1, 1, 1, 0, 1, 1},
        CapabilityCase{"BindlessKeysDefaultOff", OPENGL_BINDLESS, kEverything, "Mesa", {}, 1, 0, 0, 0, 0, 1, 1},
        // Loaders hand out stubs for every name: without the extension, no switch.
        CapabilityCase{"StubsWithoutExtensions", OPENGL_BINDLESS, {"GL_ARB_uniform_buffer_object"}, "Mesa",
                       kAllBindlessKeys, 1, 0, 0, 0, 0, 0, 0},
        CapabilityCase{"BindlessUBOsNeedUBOs", OPENGL_BINDLESS, kEverything, "Mesa",
                       {{"use-uniform-buffer-objects", "no"},
                        {"use-gl-bindless-uniform-buffer-objects", "yes"}}, 0, 0, 0, 0, 1, 1, 1},
        CapabilityCase{"NothingOffered", OPENGL_BINDLESS, {}, "Mesa", kAllBindlessKeys, 0, 0, 0, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<CapabilityCase>& info) { return info.param.name; });

TEST(GLCapabilitiesLimits, RejectedQueriesLeaveZero)
{
    Configuration::Clear();
    FakeGLDriver driver;
    // Only these four limits have an answer. GL_MAX_TEXTURE_UNITS is left out, which makes the
    // fake driver turn that query down as a core context does, and the field for it is expected to
    // hold 0.
    driver.limits = {{GL_MAX_TEXTURE_IMAGE_UNITS, 16}, {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 96},
                     {GL_MAX_CLIP_PLANES, 8}, {GL_POINT_SIZE_MAX, 255}};
    driver.indexed = {"GL_ARB_multisample"};
    const GLCapabilities caps(OPENGL_CORE_A, driver);
    EXPECT_EQ(caps.maxTextureImageUnits, 16);
    EXPECT_EQ(caps.maxCombinedTextureImageUnits, 96);
    EXPECT_EQ(caps.maxTextureUnits, 0); // a core context rejects it
    EXPECT_EQ(caps.maxClipPlanes, 8);
    EXPECT_EQ(caps.maxPointSize, 255);
    // The rejected query's error does not hide the extensions queried after it.
    EXPECT_EQ(caps.multisample, 1);
}

// Each trade the renderer makes for a rasterizer on the host, by its name:
// none on another driver; on the host all of them, but those that need the
// textures on units or the grid's indices bound as buffers where the paths
// bind them by handle or by address.
TEST(GLCapabilitiesOnHost, EachTradeFollowsTheRasterizerAndThePathsItNeeds)
{
    const char* const host = "llvmpipe (LLVM 15.0.6, 256 bits)";
    // This name holds LLVM too, as the host's does, so a check that looked for that word alone
    // would take the graphics card for a rasterizer on the host.
    const char* const gpu = "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)";
    const std::vector<std::pair<const char*, const char*>> handles = {{"use-gl-bindless-textures", "yes"}};
    const std::vector<std::pair<const char*, const char*>> addresses = {{"use-gl-bindless-vertex-buffers", "yes"}};
    const struct {
        const char* name;
        const char* renderer;
        RendererType type;
        std::vector<std::pair<const char*, const char*>> keys;
        // The second flag, compresses, runs the other way from its neighbours: it is true on
        // another driver and false on the host, where the trade is to leave textures uncompressed.
        bool paced, compresses, builtLevels, trims, standsIn, laysStrips, shadesThroughSurface;
    } cases[] = {
        {"another driver", gpu, OPENGL_CORE_A, {}, false, true, false, false, false, false, false},
        {"another driver, bindless", gpu, OPENGL_BINDLESS, kAllBindlessKeys, false, true, false, false, false, false,
         false},
        {"host", host, OPENGL_CORE_A, {}, true, false, true, true, true, true, true},
        {"host, texture handles", host, OPENGL_BINDLESS, handles, true, false, true, true, false, true, false},
        {"host, vertices by address", host, OPENGL_BINDLESS, addresses, true, false, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys from the row before would add up otherwise: the last row would still ask for
        // texture handles, and StandsInForUnusedTextures would come out false instead of true.
        Configuration::Clear();
        for (const auto& [key, value] : c.keys) Configuration::Set(key, value);
        FakeGLDriver driver;
        driver.indexed = kEverything;
        driver.renderer = c.renderer;
        const GLCapabilities caps(c.type, driver);
        EXPECT_EQ(caps.PacesStrips(), c.paced);
        EXPECT_EQ(caps.CompressesTextures(), c.compresses);
        EXPECT_EQ(caps.UploadsBuiltMipLevels(), c.builtLevels);
        EXPECT_EQ(caps.TrimsGridPrograms(), c.trims);
        EXPECT_EQ(caps.StandsInForUnusedTextures(), c.standsIn);
        EXPECT_EQ(caps.LaysGridStrips(), c.laysStrips);
        EXPECT_EQ(caps.ShadesSeaThroughSurfaceBuffer(), c.shadesThroughSurface);
    }
    Configuration::Clear();
}

struct ExtensionCase {
    const char* name;
    // True with an empty indexed list is a case of its own: the driver has the indexed query but
    // reports nothing by it, and the lookup is then expected to read the old string.
    bool indexedList;
    std::vector<std::string> indexed;
    const char* extensionString;
    const char* query;
    bool expected;
};

class HasExtensionTable : public testing::TestWithParam<ExtensionCase> {};

TEST_P(HasExtensionTable, Finds)
{
    const ExtensionCase& c = GetParam();
    FakeGLDriver driver;
    driver.hasIndexedList = c.indexedList;
    driver.indexed = c.indexed;
    driver.extensionString = c.extensionString;
    EXPECT_EQ(HasExtension(driver, c.query), c.expected);
}

// The string rows pin down whole-word matching. In "GL_A_one_more GL_A_one" the name is first
// found at offset 0 but followed by an underscore, so the search has to go on to offset 14, where
// the string ends after it. The empty name is a case apart, as a plain substring search finds it
// at offset 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HasExtensionTable,
    testing::Values(
        ExtensionCase{"IndexedExact", true, {"GL_A_one", "GL_B_two"}, nullptr, "GL_B_two", true},
        ExtensionCase{"IndexedPrefixIsNotAMatch", true, {"GL_B_two_more"}, nullptr, "GL_B_two", false},
        ExtensionCase{"IndexedIgnoresOldString", true, {"GL_A_one"}, "GL_A_one GL_B_two", "GL_B_two", false},
        ExtensionCase{"EmptyIndexedListFallsBack", true, {}, "GL_A_one GL_B_two", "GL_B_two", true},
        ExtensionCase{"StringFirstWord", false, {}, "GL_A_one GL_B_two", "GL_A_one", true},
        ExtensionCase{"StringLastWord", false, {}, "GL_A_one GL_B_two", "GL_B_two", true},
        ExtensionCase{"StringPrefixOnly", false, {}, "GL_A_one_more GL_B_two", "GL_A_one", false},
        ExtensionCase{"StringSuffixOnly", false, {}, "XGL_A_one GL_B_two", "GL_A_one", false},
        ExtensionCase{"StringMatchAfterRejectedHit", false, {}, "GL_A_one_more GL_A_one", "GL_A_one", true},
        ExtensionCase{"NoStringAtAll", false, {}, nullptr, "GL_A_one", false},
        ExtensionCase{"EmptyNameNeverMatches", false, {}, "GL_A_one", "", false}),
    [](const testing::TestParamInfo<ExtensionCase>& info) { return info.param.name; });

TEST(HasExtension, StaleErrorDoesNotDivertToOldString)
{
    FakeGLDriver driver;
    driver.indexed = {"GL_A_one"};
    driver.extensionString = nullptr; // as in a core context
    // Two errors are queued before the lookup starts. If it took one of them for a failure of its
    // own indexed query, it would turn to the old string, which is null here, and answer false.
    // Having two shows that clearing a single error is not enough.
    driver.pendingErrors = {GL_INVALID_ENUM, GL_INVALID_OPERATION};
    EXPECT_TRUE(HasExtension(driver, "GL_A_one"));
}

struct HeaderCase {
    const char* name;
    RendererType type;
    int hasUBOs;
    int bindlessTextures;
    const char* expected;
};

class GLSLHeaderTable : public testing::TestWithParam<HeaderCase> {};

TEST_P(GLSLHeaderTable, Text)
{
    const HeaderCase& c = GetParam();
    FakeGLDriver driver;
    driver.indexed.clear();
    // Whatever the constructor decides from an empty extension list, the row overwrites the two
    // switches below, so the header text is tested against the renderer type and the switches
    // alone. That is why caps is not const here.
    GLCapabilities caps(c.type, driver);
    caps.hasUBOs = static_cast<std::uint8_t>(c.hasUBOs);
    caps.bindlessTextures = static_cast<std::uint8_t>(c.bindlessTextures);
    // Text already in the string has to stay in front, so GetGLSLHeader must append to it and not
    // assign.
    std::string out = "// kept\n";
    OpenGLUtils::GetGLSLHeader(out, c.type, caps);
    EXPECT_EQ(out, std::string("// kept\n") + c.expected);
}

// Uniform blocks are core from GLSL 1.40 on, so only the version 120 header needs the extension
// line for them, while 150 and 450 get the define alone. The version line comes first in each, as
// GLSL demands.
INSTANTIATE_TEST_SUITE_P(
    Cases, GLSLHeaderTable,
    testing::Values(
        HeaderCase{"Legacy", OPENGL_LEGACY, 0, 0, "#version 120\n"},
        HeaderCase{"LegacyWithUBOs", OPENGL_LEGACY, 1, 0,
                   "#version 120\n#extension GL_ARB_uniform_buffer_object : enable\n#define USE_UBO\n"},
        HeaderCase{"Core", OPENGL_CORE_B, 0, 0, "#version 150\n#define OPENGL32\n"},
        HeaderCase{"CoreWithUBOs", OPENGL_CORE_A, 1, 0, "#version 150\n#define OPENGL32\n#define USE_UBO\n"},
        HeaderCase{"Bindless", OPENGL_BINDLESS, 1, 1,
                   "#version 450\n#define OPENGL32\n#extension GL_ARB_bindless_texture : require\n"
                   "#define BINDLESS_TEXTURES\n#define USE_UBO\n"}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

} // namespace
