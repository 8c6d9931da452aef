/*
 * Checks the rules that tie passes, shaders and states to the effect target, and the description
 * derived from a shader function. ErrorOf appends one technique with one pass to the common
 * shaders, parses the text and runs CheckEffect for the chosen target. The second test calls
 * DescribeShader on the same shaders without a technique, then sends the result through
 * serialisation and back. The line numbers in the expected messages depend on the layout of the
 * common source.
 */
#include <HalvaneFX/CompileError.h>
#include <HalvaneFX/EffectChecks.h>
#include <HalvaneFX/EffectParser.h>

#include <gtest/gtest.h>

using namespace HalvaneFX;

namespace {

const char* const kShaders = R"(
struct VSIn { float4 position : POSITION; float4 velocity : NORMAL; float2 uv : TEXCOORD1; };
float4 VS(VSIn input, float4x2 rows : BLENDWEIGHT, uint id : SV_VertexID) : SV_Position { return input.position; }
float4 PS() : SV_Target { return 1; }
float4 NoSemantic(float2 position) : SV_Position { return 0; }
[numthreads(16, 16, 1)] void ProcessWater(uint3 id : SV_DispatchThreadID) { }
void NoThreads() { }
BlendState additive { BlendEnable[0] = TRUE; };
)";

std::string ErrorOf(const std::string& passBody, const char* technique = "technique11", const char* target = "fx_5_0")
{
    std::string text = std::string(kShaders) + technique + " T {\n pass P {\n" + passBody + "\n }\n}\n";
    try {
        EffectSyntax syntax = ParseEffect(Preprocess(text, "test.fx", {}));
        ShaderProfile profile;
        // target must be a name ParseShaderProfile knows, since CheckEffect judges the syntax by
        // this profile.
        ParseShaderProfile(target, profile);
        CheckEffect(syntax, profile);
    } catch (const CompileError& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(EffectChecks, PassesMustNameSuitableShadersAndStates)
{
    struct Case {
        const char* pass;
        const char* technique;
        const char* target;
        // The whole message is compared, position included; no error stands for success.
        const char* error;
    };
    // The first three rows are accepted combinations, among them a level_9_3 shader under an
    // fx_5_0 target. The rest break one rule or another: technique keyword against target, old
    // assignments against Set calls, shader stage, shader model, declared names, input semantics,
    // thread groups and state types. opaque is not declared at all, while additive exists but is a
    // blend state, so it fails only as a depth-stencil state.
    const Case cases[] = {
        {"SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS()));", "technique11", "fx_5_0", "no error"},
        {"SetVertexShader(CompileShader(vs_4_0_level_9_3, VS()));", "technique10", "fx_5_0", "no error"},
        {"VertexShader = compile vs_3_0 VS(); ZEnable = true;", "technique", "fx_2_0", "no error"},
        {"SetVertexShader(CompileShader(vs_5_0, VS()));", "technique", "fx_5_0", "test.fx(9): error: 'technique' techniques are not accepted for fx_5_0"},
        {"VertexShader = compile vs_3_0 VS();", "technique11", "fx_5_0", "test.fx(11): error: state assignment 'VertexShader' needs an fx_2_0 target; use Set...() calls"},
        {"SetVertexShader(CompileShader(vs_5_0, VS()));", "technique", "fx_2_0", "test.fx(10): error: Set...() pass calls need an fx_4_0 or later target"},
        {"ZEnable = true;", "technique11", "fx_5_0", "test.fx(11): error: state assignment 'ZEnable' needs an fx_2_0 target; use Set...() calls"},
        {"SetVertexShader(CompileShader(ps_5_0, PS()));", "technique11", "fx_5_0", "test.fx(11): error: profile 'ps_5_0' cannot build a vertex shader"},
        {"SetVertexShader(CompileShader(vs_3_0, VS()));", "technique11", "fx_5_0", "test.fx(11): error: profile 'vs_3_0' does not suit this effect target"},
        {"SetVertexShader(CompileShader(vs_9_9, VS()));", "technique11", "fx_5_0", "test.fx(11): error: unknown shader profile 'vs_9_9'"},
        {"SetPixelShader(CompileShader(ps_5_0, Missing()));", "technique11", "fx_5_0", "test.fx(11): error: undeclared shader function 'Missing'"},
        {"SetVertexShader(CompileShader(vs_5_0, NoSemantic()));", "technique11", "fx_5_0", "test.fx(5): error: vertex shader input 'position' has no semantic"},
        {"SetComputeShader(CompileShader(cs_5_0, NoThreads()));", "technique11", "fx_5_0", "test.fx(7): error: compute shader 'NoThreads' needs [numthreads(x, y, z)]"},
        {"SetBlendState(opaque, float4(0, 0, 0, 0), 0xFFFFFFFF);", "technique11", "fx_5_0", "test.fx(11): error: 'opaque' is not a blend state"},
        {"SetDepthStencilState(additive, 0);", "technique11", "fx_5_0", "test.fx(11): error: 'additive' is not a depth-stencil state"},
    };
    // The pass text is printed on failure because the rows share this one line.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.pass, c.technique, c.target), c.error) << c.pass;
}

TEST(EffectChecks, VertexShadersDescribeTheirInputsAndComputeShadersTheirGroups)
{
    EffectSyntax syntax = ParseEffect(Preprocess(kShaders, "test.fx", {}));
    // DescribeShader needs only the parsed function and a profile name, so no pass has to use the
    // shader.
    ShaderCode vs = DescribeShader(syntax, *syntax.FindFunction("VS"), "vs_5_0");
    // Struct members in order, a matrix as one input per row, SV_VertexID left to the input assembler.
    ASSERT_EQ(vs.inputs.size(), 7u);
    // The seven are three struct members and four rows of the float4x2; the vertex ID is not
    // counted.
    EXPECT_EQ(vs.inputs[0].semanticName, "POSITION");
    EXPECT_EQ(vs.inputs[0].components, 4u);
    // TEXCOORD1 is split into a name and an index, the two parts a Direct3D input layout uses.
    EXPECT_EQ(vs.inputs[2].semanticName, "TEXCOORD");
    EXPECT_EQ(vs.inputs[2].semanticIndex, 1u);
    EXPECT_EQ(vs.inputs[2].components, 2u);
    // The matrix starts at input 3, so its fourth row is input 6 and has semantic index 3.
    EXPECT_EQ(vs.inputs[6].semanticName, "BLENDWEIGHT");
    EXPECT_EQ(vs.inputs[6].semanticIndex, 3u);

    ShaderCode cs = DescribeShader(syntax, *syntax.FindFunction("ProcessWater"), "cs_5_0");
    EXPECT_EQ(cs.threadGroup[0], 16u);
    EXPECT_EQ(cs.threadGroup[1], 16u);
    EXPECT_EQ(cs.threadGroup[2], 1u);

    // The serialised form is the "bytecode" devices take back.
    std::vector<unsigned char> bytes = SerializeShaderCode(vs);
    ShaderCode read;
    ASSERT_TRUE(DeserializeShaderCode(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read.entryPoint, "VS");
    EXPECT_EQ(read.profile.stage, ShaderStage::Vertex);
    EXPECT_EQ(read.inputs.size(), 7u);
    // Data cut short by a single byte must be refused, and so must four bytes that merely spell
    // another format's tag.
    EXPECT_FALSE(DeserializeShaderCode(bytes.data(), bytes.size() - 1, read));
    EXPECT_FALSE(DeserializeShaderCode("DXBC", 4, read));
}
