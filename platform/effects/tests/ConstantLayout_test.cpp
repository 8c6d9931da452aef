/*
 * Checks where effect variables land in constant buffers and registers, and which bytes the store
 * and load functions write and read there. Build takes source text through Preprocess, ParseEffect
 * and BuildLayout, and the tests look variables up in the result by name or path. The value tests
 * share one zeroed byte array per test, sized from buffer 0, and hand its start to the store and
 * load calls. ErrorOf runs the same path and returns the message of the CompileError.
 */
#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/ConstantValues.h>
#include <HalvaneFX/EffectParser.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace HalvaneFX;

namespace {

struct Compiled {
    // Declared before layout, so it is destroyed after the layout that points into it.
    EffectSyntax syntax;
    EffectLayout layout;
};

// The layout points into the syntax: keep both on the heap together.
std::unique_ptr<Compiled> Build(const std::string& text)
{
    auto compiled = std::make_unique<Compiled>();
    compiled->syntax = ParseEffect(Preprocess(text, "test.fx", {}));
    // The syntax must already sit in its final place here, because the layout keeps pointers to
    // it.
    compiled->layout = BuildLayout(compiled->syntax);
    return compiled;
}

std::string ErrorOf(const std::string& text)
{
    try {
        Build(text);
    } catch (const CompileError& error) {
        return error.what();
    }
    return "no error";
}

// The order of declarations exercises the 16-byte register rules. a and b fill the first register,
// so c starts at 16; m must start a register, so it goes to 32. The array e puts its elements 16
// bytes apart but ends after 4 bytes of the last one: 16 + 16 + 4 = 36. That lets f follow at 148.
// cm has three columns, 16 + 16 + 12 = 44 bytes, and g fills the gap at 252.
const char* const kPacked = R"(
float a;
float3 b;
float2 c;
float4x4 m;
float d;
float e[3];
float f;
row_major float3x4 r;
float3x3 cm;
float g;
struct W { float amplitude; float3 position; float k; };
W waves[2];
cbuffer Frame : register(b0) { float time; };
Texture2D later;
TextureCube placed : register(t0);
SamplerState s1;
Texture2D pair[2];
)";

} // namespace

TEST(ConstantLayout, PacksByTheRegisterRules)
{
    auto compiled = Build(kPacked);
    const EffectLayout& layout = compiled->layout;
    struct Expected {
        const char* path;
        unsigned offset;
        unsigned size;
    };
    // A struct W ends at byte 20 but is repeated every 32 bytes, so waves takes 32 + 20 = 52, and
    // waves[1].k lies at 256 + 32 + 16 = 304. time starts again at 0 because it is in another
    // buffer.
    const Expected expected[] = {
        {"a", 0, 4},          {"b", 4, 12},         {"c", 16, 8},           {"m", 32, 64},
        {"d", 96, 4},         {"e", 112, 36},       {"e[2]", 144, 4},       {"f", 148, 4},
        {"r", 160, 48},       {"cm", 208, 44},      {"g", 252, 4},          {"waves", 256, 52},
        {"waves[0].position", 260, 12},             {"waves[1].k", 304, 4}, {"time", 0, 4},
    };
    for (const Expected& e : expected) {
        const VariableInfo* variable = layout.FindByPath(e.path);
        ASSERT_NE(variable, nullptr) << e.path;
        EXPECT_EQ(variable->offset, e.offset) << e.path;
        EXPECT_EQ(variable->size, e.size) << e.path;
    }
    ASSERT_EQ(layout.buffers.size(), 2u);
    EXPECT_EQ(layout.buffers[0].name, "$Globals");
    // The last member ends at 308, which is rounded up to whole registers.
    EXPECT_EQ(layout.buffers[0].size, 320u);
    EXPECT_EQ(layout.buffers[0].slot, 1u);  // b0 was given to Frame
    EXPECT_EQ(layout.buffers[1].slot, 0u);
    // This is the index into layout.buffers, not the slot: Frame is buffer 1 bound to b0.
    EXPECT_EQ(layout.FindByPath("time")->cbuffer, 1);

    // Explicit registers are taken first, so placed keeps t0 although it is declared after later.
    // The others fill the free slots in order, and pair takes two in a row.
    EXPECT_EQ(layout.FindByName("placed")->slot, 0);
    EXPECT_EQ(layout.FindByName("later")->slot, 1);
    EXPECT_EQ(layout.FindByName("pair")->slot, 2);
    EXPECT_EQ(layout.FindByPath("pair[1]")->slot, 3);
    EXPECT_EQ(layout.FindByName("s1")->registerKind, 's');
    EXPECT_EQ(layout.FindByName("s1")->slot, 0);

    // Bad paths give null: an index past the end, an index on a non-array, a member of an
    // unindexed array, an unknown name and an index that is no number.
    for (const char* bad : {"nothing", "e[3]", "a[0]", "waves.k", "waves[0].nothing", "waves[x]"})
        EXPECT_EQ(layout.FindByPath(bad), nullptr) << bad;
}

TEST(ConstantLayout, ValuesGoWhereThePackingSays)
{
    auto compiled = Build(kPacked);
    const EffectLayout& layout = compiled->layout;
    std::vector<std::uint8_t> bytes(layout.buffers[0].size, 0);
    float matrix[16];
    // The source matrix is in row-major order, so element (row, column) holds row * 4 + column and
    // shows where it came from.
    for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(i);

    // Column-major: element (row 0, column 1) lies in the second register.
    StoreMatrix(*layout.FindByName("m"), bytes.data(), matrix);
    float stored;
    std::memcpy(&stored, bytes.data() + 32 + 16, 4);
    EXPECT_EQ(stored, 1.0f);
    // Row-major 3x4: element (1, 2) in the second register, third component.
    StoreMatrix(*layout.FindByName("r"), bytes.data(), matrix);
    std::memcpy(&stored, bytes.data() + 160 + 16 + 8, 4);
    EXPECT_EQ(stored, 6.0f);
    // The 3x3 takes the upper-left corner of the 4x4 it is given, and reads back row-major.
    StoreMatrix(*layout.FindByName("cm"), bytes.data(), matrix);
    EXPECT_EQ(LoadValues(*layout.FindByName("cm"), bytes.data()), (std::vector<double>{0, 1, 2, 4, 5, 6, 8, 9, 10}));

    const float vector[4] = {1.5f, 2.5f, 3.5f, 4.5f};
    // Four floats are offered to a float3; three are read back.
    StoreFloats(*layout.FindByName("b"), bytes.data(), vector, 4);
    EXPECT_EQ(LoadValues(*layout.FindByName("b"), bytes.data()), (std::vector<double>{1.5, 2.5, 3.5}));
    EXPECT_EQ(LoadValues(*layout.FindByName("a"), bytes.data()), std::vector<double>{0});  // untouched neighbour

    StoreFloats(*layout.FindByPath("waves[1].k"), bytes.data(), vector, 1);
    EXPECT_EQ(LoadValues(*layout.FindByPath("waves[1].k"), bytes.data()), std::vector<double>{1.5});
}

TEST(ConstantLayout, ConvertsToTheComponentType)
{
    auto compiled = Build("int i; uint u; bool flag; float f; int2 init = {7, -8}; float arr[2] = {1, 2};");
    const EffectLayout& layout = compiled->layout;
    std::vector<std::uint8_t> bytes(layout.buffers[0].size, 0);
    const float value = -2.75f;
    StoreFloats(*layout.FindByName("i"), bytes.data(), &value, 1);
    // Conversion to int cuts toward zero, so -2.75 becomes -2 and not -3.
    EXPECT_EQ(LoadValues(*layout.FindByName("i"), bytes.data()), std::vector<double>{-2});
    const int seven = 7;
    StoreInts(*layout.FindByName("flag"), bytes.data(), &seven, 1);
    // A nonzero number stored in a bool reads back as 1.
    EXPECT_EQ(LoadValues(*layout.FindByName("flag"), bytes.data()), std::vector<double>{1});
    StoreInts(*layout.FindByName("f"), bytes.data(), &seven, 1);
    EXPECT_EQ(LoadValues(*layout.FindByName("f"), bytes.data()), std::vector<double>{7});
    for (const VariableInfo& variable : layout.variables)
        StoreInitialValues(variable, bytes.data(), variable.decl->initialValues);
    EXPECT_EQ(LoadValues(*layout.FindByName("init"), bytes.data()), (std::vector<double>{7, -8}));
    EXPECT_EQ(LoadValues(*layout.FindByPath("arr[1]"), bytes.data()), std::vector<double>{2});
}

TEST(ConstantLayout, RegisterClashesAreErrors)
{
    EXPECT_EQ(ErrorOf("Texture2D t : register(s0);"),
              "test.fx(1): error: register s0 does not suit 't', which needs a t register");
    // b needs t0 and t1, and a already holds t1. The message names the register that collides, not
    // the one b asked for.
    EXPECT_EQ(ErrorOf("Texture2D a : register(t1);\nTexture2D b[2] : register(t0);"),
              "test.fx(2): error: register t1 of 'b' is already taken");
    EXPECT_EQ(ErrorOf("cbuffer A : register(b3) { float x; };\ncbuffer B : register(b3) { float y; };"),
              "test.fx(2): error: register b3 of 'B' is taken or out of range");
    // Direct3D 11 gives a shader stage 16 sampler slots, so 17 cannot fit.
    EXPECT_EQ(ErrorOf("SamplerState s[17];"), "test.fx(1): error: no free s registers for 's'");
}
