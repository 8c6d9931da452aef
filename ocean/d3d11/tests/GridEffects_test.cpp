// The grid and patch effects written from the template: at every feature
// level and with the renderer's own macro table they build, hold every
// variable the grid, water model, lighting model and wake manager write
// (with its kind, and the wake arrays as long as the wake limits), take the
// renderer's vertex layouts, and their shader code passes an HLSL front end
// with the options switched on and off.
#include "support/DirectX11Ocean.h"

#include <HlslCheck.h>

#include "d3d11/base/EffectBuilderDirectX11.h"
#include "d3d11/base/WakeLimitsDirectX11.h"
#include "d3d11/grid/GridEffectVariablesDirectX11.h"
#include "d3d11/grid/GridMacrosDirectX11.h"
#include "d3d11/wakes/WakeEffectVariablesDirectX11.h"
#include "d3d11/water/LightingEffectVariablesDirectX11.h"
#include "d3d11/water/WaterEffectVariablesDirectX11.h"

#include <Marova/Configuration.h>

#include <TestSupport/ScratchFolder.h>

using namespace MarovaTest;

namespace {

// The patch flag picks two things in the build test: which column of kGridVariables applies
// (spec.patch or spec.grid) and whether the position element has three floats or two. A new effect
// file needs the right flag here to be checked against the right list.
struct GridFile {
    const char* name;
    bool patch;
};
const GridFile kGridFiles[] = {
    {"flat-fft.fx", false}, {"flat-fft-patch.fx", true}, {"ellipsoid-fft.fx", false}, {"ellipsoid-fft-patch.fx", true}};

// The As... casts of the Effects library do not return null for a variable of another kind; they
// return an object whose IsValid is false. That makes it fine to chain the calls without a null
// check.
bool KindMatches(ID3DX11EffectVariable* variable, Marova::VariableKind kind)
{
    switch (kind) {
    case Marova::VariableKind::Scalar: return variable->AsScalar()->IsValid();
    case Marova::VariableKind::Vector: return variable->AsVector()->IsValid();
    case Marova::VariableKind::Matrix: return variable->AsMatrix()->IsValid();
    case Marova::VariableKind::Resource: return variable->AsShaderResource()->IsValid();
    }
    // Reached only by a kind that has no case above. It counts as a mismatch, so a new kind fails
    // in ExpectVariable until it gets a case.
    return false;
}

// An unknown name also gives an invalid object rather than null, so one expectation covers both a
// missing variable and one of the wrong kind. It does not stop the test, so one run lists every
// name that fails.
void ExpectVariable(ID3DX11Effect* effect, const Marova::EffectVariableSpec& spec)
{
    ID3DX11EffectVariable* variable = effect->GetVariableByName(spec.name);
    EXPECT_TRUE(variable->IsValid() && KindMatches(variable, spec.kind)) << spec.name;
}

// Pins the array's length from both sides: the last element inside the limit must have each
// member, and the element just past it must not exist. With a limit of 25, element 24 is looked
// into and element 25 must be invalid. The length has to be at least 1, since length - 1 is turned
// into an unsigned index.
template <std::size_t N>
void ExpectArray(ID3DX11Effect* effect, const char* name, int length, const char* const (&members)[N])
{
    ID3DX11EffectVariable* array = effect->GetVariableByName(name);
    ASSERT_TRUE(array->IsValid()) << name;
    for (const char* member : members)
        EXPECT_TRUE(array->GetElement(static_cast<UINT>(length - 1))->GetMemberByName(member)->IsValid())
            << name << "." << member;
    EXPECT_FALSE(array->GetElement(static_cast<UINT>(length))->IsValid()) << name << " is longer than the limit";
}

} // namespace

using GridEffectsTest = HeadlessDevice;

// Runs 3 levels, 4 files and 2 breaking wave settings, so 24 builds. A build that returns null
// ends the whole test, because nothing after it could be looked up; the other checks carry on.
TEST_F(GridEffectsTest, EveryFileBuildsAtEveryLevelWithEveryVariableTheRendererWrites)
{
    Marova::ResourceLoader loader(HALVANE_RESOURCE_DIR "/ocean/");
    const Marova::WakeLimitsDX11 limits = Marova::ReadWakeLimitsDX11();
    // The limits are read once, before this loop, so the arrays must have the same lengths at all
    // three levels.
    for (D3D_FEATURE_LEVEL level : {D3D_FEATURE_LEVEL_9_1, D3D_FEATURE_LEVEL_10_0, D3D_FEATURE_LEVEL_11_0}) {
        D3D11Test::DeviceOptions options;
        options.featureLevel = level;
        // Each level gets its own device. Whatever is made from the device is therefore made
        // inside the loops and released before the next round.
        Recreate(options);
        for (const GridFile& file : kGridFiles) {
            for (bool breakingWaves : {false, true}) {
                // The level is printed as the decimal value of the enum: 37120 is 9_1 (0x9100),
                // 40960 is 10_0 (0xa000) and 45056 is 11_0 (0xb000).
                SCOPED_TRACE(std::string(file.name) + " at level " + std::to_string(level) +
                             (breakingWaves ? " with breaking waves" : ""));
                Marova::ShaderMacroTableDX11 macros(device);
                Marova::AddGridMacros(macros, nullptr, breakingWaves);
                ID3DX11Effect* effect = Marova::BuildEffectDX11(&loader, device, file.name, macros, 0,
                                                                {"load", "compile", "create"});
                ASSERT_NE(effect, nullptr);
                for (const Marova::GridVariableSpec& spec : Marova::kGridVariables) {
                    // A variable is demanded only if this kind of file is marked as looking it up
                    // and, when it belongs to breaking waves, only in the build that has them.
                    // Nothing is asserted about the skipped ones, so an effect may hold them all
                    // the same.
                    const Marova::GridNeed need = file.patch ? spec.patch : spec.grid;
                    if (need != Marova::GridNeed::NotLookedUp && (breakingWaves || !spec.breakingWaves))
                        ExpectVariable(effect, spec.variable);
                }
                for (const Marova::EffectVariableSpec& spec : Marova::kWaterVariables) ExpectVariable(effect, spec);
                for (const Marova::EffectVariableSpec& spec : Marova::kLightingVariables) ExpectVariable(effect, spec);
                // The wake names are a plain list with no kind, so only their presence is checked
                // here. The three calls below look inside the arrays.
                for (const char* name : Marova::kWakeVariables) EXPECT_TRUE(effect->GetVariableByName(name)->IsValid()) << name;
                ExpectArray(effect, "circularWaves", limits.circularWaves, Marova::kCircularMembers);
                ExpectArray(effect, "wakes", limits.kelvinWakes, Marova::kKelvinMembers);
                ExpectArray(effect, "washes", limits.propWashes, Marova::kWashMembers);

                // The single vertex element is the position: 8 bytes (x, y) for a grid file and 12
                // bytes (x, y, z) for a patch file. Layout creation checks it against the vertex
                // shader's input signature.
                const D3D11_INPUT_ELEMENT_DESC position = {
                    "POSITION", 0, file.patch ? DXGI_FORMAT_R32G32B32_FLOAT : DXGI_FORMAT_R32G32_FLOAT, 0, 0,
                    D3D11_INPUT_PER_VERTEX_DATA, 0};
                bool creationFailed = false;
                ID3D11InputLayout* layout = Marova::CreatePassInputLayout(
                    device, effect->GetTechniqueByName("ColorTech"), &position, 1, &creationFailed);
                EXPECT_NE(layout, nullptr);
                EXPECT_EQ(effect->GetTechniqueByName("ColorTech")->GetPassByIndex(0)->Apply(0, context), S_OK);
                // Apply has bound the effect's shaders and buffers to the context, which keeps
                // references to them. Clearing the state drops those references before the layout
                // and the effect are released.
                context->ClearState();
                // A missing layout is only an expectation above, so the pointer can still be null
                // when it gets here.
                if (layout) layout->Release();
                effect->Release();
            }
        }
    }
}

// Needs no device: the source text goes straight to the checker. Four files, four option sets and
// two wake array settings make 32 checks.
TEST_F(GridEffectsTest, ShaderCodePassesAnHlslFrontEndWithTheOptionsOnAndOff)
{
    // The checker is an outside program, so a machine without it skips the test instead of failing
    // it.
    if (!HlslCheck::Available()) GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    TestSupport::ScratchFolder scratch;
    using Macros = std::vector<HalvaneFX::MacroDefinition>;
    // These limits are written out by hand and do not follow ReadWakeLimitsDX11. They go in only
    // when wakeArrays is set, so the code must also pass with the three macros undefined.
    const Macros limits = {{"MAX_KELVIN_WAKES", "25"}, {"MAX_CIRCULAR_WAVES", "25"}, {"MAX_PROP_WASHES", "25"}};
    const Macros everything = {{"DISPLACEMENT_DETAIL", "1"}, {"DISPLACEMENT_DETAIL_FACTOR", "0.500000"},
                               {"HIGHALT", "1"},             {"SPARKLE", "1"},
                               {"DEFAULT_DEPTH", "1000.00"}, {"NUM_OCTAVES", "3"},
                               {"PROPELLER_WASH", "1"},      {"KELVIN_WAKES", "1"},
                               {"HDR", "1"},                 {"BREAKING_WAVES", "1"}};
    struct Case {
        const char* level;
        Macros options;
    };
    // A copy of the full set with two more options, 12 in place of 10. Together with the level,
    // the count printed on failure tells the four cases apart: DX11 with 10, 12 or 0, and
    // DX10LEVEL9 with 10.
    Macros perPixelWash = everything;
    perPixelWash.push_back({"PER_FRAGMENT_PROP_WASH", "1"});
    perPixelWash.push_back({"FAST_FRESNEL", "1"});
    const Case cases[] = {{"DX11", everything}, {"DX11", perPixelWash}, {"DX11", {}}, {"DX10LEVEL9", everything}};
    for (const GridFile& file : kGridFiles) {
        const std::string source = ReadOceanResource(file.name);
        for (const Case& c : cases) {
            for (bool wakeArrays : {true, false}) {
                // The list is built afresh for each check, so no macro carries over. The longest
                // one has 2 + 12 + 3 = 17 entries.
                Macros macros = {{c.level, "1"}, {"PS30", "1"}};
                macros.insert(macros.end(), c.options.begin(), c.options.end());
                if (wakeArrays) macros.insert(macros.end(), limits.begin(), limits.end());
                EXPECT_EQ(HlslCheck::Check(source, file.name, macros, scratch.Path() + file.name + ".hlsl"), "")
                    << file.name << " with " << c.level << " and " << c.options.size() << " options"
                    << (wakeArrays ? "" : ", no wake arrays");
            }
        }
    }
}
