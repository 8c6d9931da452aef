/*
 * Checks the syntax tree that ParseEffect builds from preprocessed effect text. Parse runs
 * Preprocess and ParseEffect in turn, and ErrorOf wraps it to give back the message of a
 * CompileError. One test reads a large modern effect and looks at its declarations, one reads the
 * older sampler and pass syntax, and one goes through broken sources with their exact messages.
 * Register conflicts are outside the parser's work, so a mismatched register still parses here.
 */
#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/EffectParser.h>

#include <gtest/gtest.h>

using namespace HalvaneFX;

namespace {

// The macros stand in for definitions in the text; kEffect needs MAX_CIRCULAR_WAVES from here
// because it does not define it.
EffectSyntax Parse(const std::string& text, const std::vector<MacroDefinition>& macros = {})
{
    return ParseEffect(Preprocess(text, "test.fx", macros));
}

// Only CompileError is turned into text. Another exception escapes and fails the test.
std::string ErrorOf(const std::string& text, const std::vector<MacroDefinition>& macros = {})
{
    try {
        Parse(text, macros);
    } catch (const CompileError& error) {
        return error.what();
    }
    return "no error";
}

// One effect holds many kinds of declaration at once: a constant used in an array size, several
// variables in one statement, annotations, state blocks and a comment with braces inside a
// function body. The body's braces must be matched with that comment left out, or the functions
// after it would be misread.
const char* const kEffect = R"(
struct CircularWave {
    float amplitude;
    float k;
    float3 position;
};
static const int kExtra = 1;
CircularWave circularWaves[MAX_CIRCULAR_WAVES + kExtra];
float4x4 mvProj : WORLDVIEWPROJECTION;
row_major float3x3 basis;
float fogDensity = 0.5, gridSize = 128;
float4 fogColor = float4(0.5, 0.6, 0.7, 1.0);
bool doWakes = true;
int counts[2] = {3, 4};
static const float3 kUp = normalize(float3(0, 1, 0));
cbuffer PerFrame : register(b2) {
    float time;
    float2 textureSize : packoffset(c1.z);
};
Texture2D<float4> displacementMap;
TextureCube cubeMap : register(t5);
SamplerState linearSampler {
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Wrap;
};
BlendState additive { BlendEnable[0] = TRUE; DestBlend = ONE; };
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
VSOut VS(float2 position : POSITION, uint id : SV_VertexID)
{
    VSOut o;
    o.pos = mul(float4(position, 0, 1), mvProj); // braces { in comments } are ignored
    o.uv = position;
    return o;
}
float4 PS(VSOut input, uniform bool depthOnly) : SV_Target { if (depthOnly) { return 1; } return fogColor; }
technique11 ColorTech <string help = "the sea";> {
    pass P0 {
        SetVertexShader(CompileShader(vs_5_0, VS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, PS(false)));
        SetBlendState(additive, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NULL, 0);
    }
}
)";

} // namespace

TEST(EffectParser, ReadsTheDeclarationsOfAnEffect)
{
    EffectSyntax syntax = Parse(kEffect, {{"MAX_CIRCULAR_WAVES", "24"}});

    const VariableDecl* waves = syntax.FindVariable("circularWaves");
    ASSERT_NE(waves, nullptr);
    // The type refers to the struct's own declaration, so its members can be reached from the
    // variable.
    EXPECT_EQ(waves->type.cls, TypeClass::Struct);
    EXPECT_EQ(waves->type.structure->members.size(), 3u);
    // The dimension is worked out while parsing: the macro gives 24 and the static const kExtra
    // adds 1.
    EXPECT_EQ(waves->dims, std::vector<unsigned>{25});

    const VariableDecl* mvProj = syntax.FindVariable("mvProj");
    ASSERT_NE(mvProj, nullptr);
    EXPECT_EQ(mvProj->type.cls, TypeClass::Matrix);
    EXPECT_EQ(mvProj->semantic, "WORLDVIEWPROJECTION");
    EXPECT_TRUE(syntax.FindVariable("basis")->rowMajor);

    // fogDensity and gridSize come from one statement but are separate variables with their own
    // values.
    EXPECT_EQ(syntax.FindVariable("fogDensity")->initialValues, std::vector<double>{0.5});
    EXPECT_EQ(syntax.FindVariable("gridSize")->initialValues, std::vector<double>{128});
    // The values are compared as doubles. Passing 0.6 or 0.7 through a float on the way would make
    // this fail.
    EXPECT_EQ(syntax.FindVariable("fogColor")->initialValues, (std::vector<double>{0.5, 0.6, 0.7, 1.0}));
    // Initial values are kept as numbers whatever the type, so true is 1.
    EXPECT_EQ(syntax.FindVariable("doWakes")->initialValues, std::vector<double>{1});
    EXPECT_EQ(syntax.FindVariable("counts")->initialValues, (std::vector<double>{3, 4}));
    // A static initialiser may be shader code; it is no effect variable's value.
    EXPECT_TRUE(syntax.FindVariable("kUp")->initialValues.empty());

    // Only declared cbuffers are listed here; the loose globals are not given a buffer at this
    // point.
    ASSERT_EQ(syntax.cbuffers.size(), 1u);
    EXPECT_EQ(syntax.cbuffers[0].reg.kind, 'b');
    EXPECT_EQ(syntax.cbuffers[0].reg.index, 2u);
    EXPECT_EQ(syntax.cbuffers[0].variables.size(), 2u);
    // FindVariable also finds variables inside a cbuffer.
    EXPECT_TRUE(syntax.FindVariable("textureSize")->pack.given);
    // In c1.z the z is the third component, counted from 0.
    EXPECT_EQ(syntax.FindVariable("textureSize")->pack.component, 2u);

    const VariableDecl* map = syntax.FindVariable("displacementMap");
    EXPECT_EQ(map->type.object, ObjectKind::Texture2D);
    // The element must exist before the next line follows it, hence ASSERT and not EXPECT.
    ASSERT_TRUE(map->type.element);
    EXPECT_EQ(map->type.element->cols, 4u);
    EXPECT_EQ(syntax.FindVariable("cubeMap")->reg.index, 5u);
    const VariableDecl* sampler = syntax.FindVariable("linearSampler");
    ASSERT_EQ(sampler->stateBlock.size(), 2u);
    EXPECT_EQ(sampler->stateBlock[1].name, "AddressU");
    // State values stay as tokens; Wrap is not resolved to a number here.
    EXPECT_EQ(sampler->stateBlock[1].value.at(0).text, "Wrap");
    // The index comes from the brackets in BlendEnable[0].
    EXPECT_EQ(syntax.FindVariable("additive")->stateBlock[0].index, 0);

    const FunctionDecl* vs = syntax.FindFunction("VS");
    ASSERT_NE(vs, nullptr);
    ASSERT_EQ(vs->parameters.size(), 2u);
    EXPECT_EQ(vs->parameters[0].semantic, "POSITION");
    EXPECT_EQ(syntax.FindFunction("PS")->semantic, "SV_Target");
    EXPECT_TRUE(syntax.FindFunction("PS")->parameters[1].uniform);

    ASSERT_EQ(syntax.techniques.size(), 1u);
    const TechniqueDecl& technique = syntax.techniques[0];
    EXPECT_EQ(technique.keyword, "technique11");
    EXPECT_EQ(technique.name, "ColorTech");
    ASSERT_EQ(technique.passes.size(), 1u);
    const PassDecl& pass = technique.passes[0];
    ASSERT_TRUE(pass.shaders[static_cast<int>(ShaderStage::Vertex)]);
    EXPECT_EQ(pass.shaders[static_cast<int>(ShaderStage::Vertex)]->profile, "vs_5_0");
    EXPECT_EQ(pass.shaders[static_cast<int>(ShaderStage::Pixel)]->function, "PS");
    // A shader set to NULL and a stage the pass does not mention are different: the first has an
    // entry marked isNull, the second has no entry.
    EXPECT_TRUE(pass.shaders[static_cast<int>(ShaderStage::Geometry)]->isNull);
    EXPECT_FALSE(pass.shaders[static_cast<int>(ShaderStage::Hull)]);
    EXPECT_EQ(pass.blend.object, "additive");
    EXPECT_EQ(pass.blend.value, 0xFFFFFFFFu);
    // States make the same distinction. SetDepthStencilState(NULL, 0) is given but names no
    // object, while the rasterizer was never set.
    EXPECT_TRUE(pass.depthStencil.given);
    EXPECT_TRUE(pass.depthStencil.object.empty());
    EXPECT_FALSE(pass.rasterizer.given);
}

TEST(EffectParser, ReadsOlderEffectSyntax)
{
    EffectSyntax syntax = Parse(R"(
texture foamTex;
sampler2D foamSampler = sampler_state { Texture = <foamTex>; MinFilter = Linear; };
float4 VS(float4 p : POSITION) : POSITION { return p; }
float4 PS() : COLOR { return 0; }
technique ColorTech {
    pass P0 {
        VertexShader = compile vs_3_0 VS();
        PixelShader = compile ps_3_0 PS();
        ZEnable = true;
        AlphaBlendEnable = false;
    }
}
)");
    const PassDecl& pass = syntax.techniques.at(0).passes.at(0);
    EXPECT_EQ(pass.shaders[static_cast<int>(ShaderStage::Vertex)]->profile, "vs_3_0");
    // The two shader assignments are kept in this list as well as in pass.shaders, so ZEnable
    // comes third, at index 2.
    ASSERT_EQ(pass.assignments.size(), 4u);
    EXPECT_EQ(pass.assignments[2].name, "ZEnable");
    EXPECT_EQ(syntax.FindVariable("foamSampler")->stateBlock.at(0).value.size(), 3u);  // < foamTex >
}

TEST(EffectParser, BadDeclarationsAreErrorsWithFileAndLine)
{
    struct Case {
        std::string source;
        std::string error;
    };
    const Case cases[] = {
        {"float a;\nflaot4 b;\n", "test.fx(2): error: unknown type 'flaot4'"},
        {"\nfloat w[MAX_PROP_WASHES];\n", "test.fx(2): error: array dimension of 'w' must be between 1 and 65536 (it is 0)"},
        {"float w[N];\n", "test.fx(1): error: 'N' is not a constant"},
        {"float a;\nint a;\n", "test.fx(2): error: redefinition of 'a'"},
        {"float a\nfloat b;\n", "test.fx(2): error: expected ';' after the declaration, found 'float'"},
        {"struct S { float a; float a; };\n", "test.fx(1): error: redefinition of member 'a'"},
        {"float4 f = float4(1, 2);\n", "test.fx(1): error: 'float4' is built from 4 values, given 2"},
        {"float2 f = {1, 2, 3};\n", "test.fx(1): error: initializer of 'f' has 3 values, its type holds 2"},
        {"float f = sin(1);\n", "test.fx(1): error: 'sin' is not a constant this compiler accepts in initializers"},
        {"cbuffer C {\n  Texture2D t;\n};\n", "test.fx(2): error: 't' cannot be declared inside a constant buffer"},
        {"technique11 T {\n}\n", "test.fx(1): error: technique 'T' has no pass"},
        {"technique11 T { pass P {\n SetVertexShaders(NULL);\n } }\n", "test.fx(2): error: unknown pass statement 'SetVertexShaders'"},
        {"float4 f(float4 p : POSITION) {\n  return p;\n", "test.fx(1): error: unmatched '{'"},
        {"Texture2D t : register(s0), u;\n", "no error"},  // the clash is found when registers are assigned
        {"$\n", "test.fx(1): error: unexpected '$' at file scope"},
        {"SamplerState s { Filter };\n", "test.fx(1): error: expected '=' after the state name, found '}'"},
    };
    // MAX_PROP_WASHES is 0 for the whole table, which gives the second case its empty array. N is
    // left undefined on purpose, so it is refused as no constant.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.source, {{"MAX_PROP_WASHES", "0"}}), c.error) << c.source;
}
