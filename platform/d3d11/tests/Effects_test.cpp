/*
 * Compiles one small effect source on a headless Direct3D 11 device and checks how the Effects 11
 * interfaces treat it: lookup, typed writes, binding by a pass, draw recording, injected failures,
 * feature levels and compile errors. The fixture builds the effect before a test body runs, and
 * the tests reach its variables, techniques and passes from that one pointer. Values travel from a
 * typed setter into the effect, and from there to the device context when a pass is applied. A
 * test that releases the effect itself must null the pointer, since teardown releases whatever is
 * still there.
 */
#include "support/HeadlessDevice.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const char* const kSea = R"(
#ifdef DX11
#define VS_PROFILE vs_5_0
#define PS_PROFILE ps_5_0
#elif defined(DX10)
#define VS_PROFILE vs_4_0
#define PS_PROFILE ps_4_0
#else
#define VS_PROFILE vs_4_0_level_9_3
#define PS_PROFILE ps_4_0_level_9_3
#endif
struct CircularWave { float amplitude; float k; float halfWavelength; float radius; float3 position; };
CircularWave circularWaves[MAX_CIRCULAR_WAVES];
int numCircularWaves;
bool doWakes;
float fogDensity = 0.5;
float4 fogColor;
float3 cameraPos;
float4x4 mvProj : WORLDVIEWPROJECTION;
float3x3 basis3;
static const float kHidden = 2.0;
Texture2D heightMap;
TextureCube cubeMap;
SamplerState linearSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = Wrap; AddressV = Wrap; };
BlendState additive { BlendEnable[0] = TRUE; SrcBlend = ONE; DestBlend = ONE; };
RasterizerState noCull { CullMode = NONE; };
struct VSIn { float2 position : POSITION; };
float4 VS(VSIn v) : SV_Position { return mul(float4(v.position, 0, 1), mvProj); }
float4 PS(float4 p : SV_Position) : SV_Target { return fogColor * heightMap.Sample(linearSampler, p.xy); }
technique11 ColorTech {
    pass P0 {
        SetVertexShader(CompileShader(VS_PROFILE, VS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(PS_PROFILE, PS()));
        SetBlendState(additive, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetRasterizerState(noCull);
    }
}
)";

} // namespace

// Owns one reference to the effect from SetUp until TearDown, or until a test gives it up early.
class EffectTest : public HeadlessDevice {
protected:
    void SetUp() override
    {
        HeadlessDevice::SetUp();
        // Array size 25 makes circularWaves[0] to [24] the valid elements. The compile log test
        // expects these three macros back in this order.
        effect = MakeEffect(kSea, {{"DX11", "1"}, {"PS30", "1"}, {"MAX_CIRCULAR_WAVES", "25"}});
        // A fatal failure here keeps the test body from running, so the bodies can use the effect
        // without a null test. TearDown still runs in that case.
        ASSERT_NE(effect, nullptr);
    }

    void TearDown() override
    {
        // Null when SetUp failed or when the test has already released the effect.
        if (effect) effect->Release();
        // The context holds references to whatever a pass left bound, so they are dropped before
        // the base class takes the device down.
        context->ClearState();
        HeadlessDevice::TearDown();
    }

    // The result can be used without a null test: an unknown name gives an object that answers
    // IsValid with false. The variable belongs to the effect and is not released by the caller.
    ID3DX11EffectVariable* Variable(const char* name) { return effect->GetVariableByName(name); }

    ID3DX11Effect* effect = nullptr;
};

TEST_F(EffectTest, VariablesAreFoundByNameSemanticElementAndMember)
{
    EXPECT_TRUE(effect->IsValid());
    EXPECT_TRUE(Variable("fogDensity")->IsValid());
    EXPECT_TRUE(Variable("fogDensity")->AsScalar()->IsValid());
    // Asking for the wrong kind gives an invalid interface rather than null, which is why the
    // calls can be chained.
    EXPECT_FALSE(Variable("fogDensity")->AsVector()->IsValid());
    EXPECT_TRUE(Variable("fogColor")->AsVector()->IsValid());
    EXPECT_TRUE(Variable("mvProj")->AsMatrix()->IsValid());
    EXPECT_TRUE(Variable("heightMap")->AsShaderResource()->IsValid());
    EXPECT_FALSE(Variable("linearSampler")->AsShaderResource()->IsValid());
    // The source spells the semantic in capitals, so the match ignores case. Equal pointers show
    // that both lookups lead to the same variable object.
    EXPECT_EQ(effect->GetVariableBySemantic("worldViewProjection"), Variable("mvProj"));
    // Static constants belong to the shaders, not to the effect's variables.
    EXPECT_FALSE(Variable("kHidden")->IsValid());

    ID3DX11EffectVariable* waves = Variable("circularWaves");
    // With 25 elements, 24 is the last valid index and 25 the first one outside.
    EXPECT_TRUE(waves->GetElement(24)->IsValid());
    EXPECT_FALSE(waves->GetElement(25)->IsValid());
    EXPECT_TRUE(waves->GetElement(3)->GetMemberByName("position")->AsVector()->IsValid());
    EXPECT_FALSE(waves->GetMemberByName("amplitude")->IsValid()) << "members belong to elements";
    // The struct has halfWavelength but no wavelength, and a near miss must not match.
    EXPECT_FALSE(waves->GetElement(3)->GetMemberByName("wavelength")->IsValid());

    // A name the effect lacks gives a variable whose validity test fails and whose setters fail.
    ID3DX11EffectVariable* missing = Variable("antiAliasing");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->IsValid());
    // Failure carries through the conversion: the invalid variable still hands out a scalar and a
    // matrix interface, and their setters answer E_FAIL, even with a null matrix pointer.
    EXPECT_EQ(missing->AsScalar()->SetFloat(1.0f), E_FAIL);
    EXPECT_EQ(missing->AsMatrix()->SetMatrix(nullptr), E_FAIL);
    EXPECT_FALSE(missing->GetElement(0)->GetMemberByName("k")->IsValid());

    ID3DX11EffectTechnique* technique = effect->GetTechniqueByName("ColorTech");
    EXPECT_TRUE(technique->IsValid());
    EXPECT_TRUE(technique->GetPassByIndex(0)->IsValid());
    EXPECT_FALSE(technique->GetPassByIndex(1)->IsValid());
    ID3DX11EffectTechnique* absent = effect->GetTechniqueByName("DepthTech");
    EXPECT_FALSE(absent->IsValid());
    // An absent technique still yields a pass object, so the error first shows as the result of
    // Apply.
    EXPECT_EQ(absent->GetPassByIndex(0)->Apply(0, context), E_FAIL);
}

// Writes go through the typed interfaces and are read back by name in a separate set of values, so
// a mistake in size or layout on the way shows up.
TEST_F(EffectTest, ValuesAreStoredInTheVariablesTypes)
{
    EXPECT_FLOAT_EQ(D3D11Test::CurrentValues(effect).Float("fogDensity"), 0.5f) << "the declared initial value";
    EXPECT_EQ(Variable("fogDensity")->AsScalar()->SetFloat(0.0039f), S_OK);
    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(Variable("fogColor")->AsVector()->SetFloatVector(colour), S_OK);
    // cameraPos is a float3 but is given four floats; the fourth, 0.4, must not be stored.
    EXPECT_EQ(Variable("cameraPos")->AsVector()->SetFloatVector(colour), S_OK);
    EXPECT_EQ(Variable("numCircularWaves")->AsScalar()->SetInt(7), S_OK);
    EXPECT_EQ(Variable("doWakes")->AsScalar()->SetBool(TRUE), S_OK);
    float matrix[16];
    // Row r, column c holds 4r + c + 1, so a transposed or wrongly packed matrix gives different
    // numbers.
    for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(i + 1);
    EXPECT_EQ(Variable("mvProj")->AsMatrix()->SetMatrix(matrix), S_OK);
    EXPECT_EQ(Variable("basis3")->AsMatrix()->SetMatrix(matrix), S_OK);
    ID3DX11EffectVariable* wave = Variable("circularWaves")->GetElement(24);
    // The last element is written, where an error in the array stride would be largest. 6.2831853
    // / 40 is 0.15707963, the number expected below.
    EXPECT_EQ(wave->GetMemberByName("k")->AsScalar()->SetFloat(6.2831853f / 40.0f), S_OK);
    EXPECT_EQ(wave->GetMemberByName("position")->AsVector()->SetFloatVector(colour), S_OK);

    // Fetched after the writes above, so one set of values shows them all together.
    D3D11Test::EffectValues values = D3D11Test::CurrentValues(effect);
    EXPECT_FLOAT_EQ(values.Float("fogDensity"), 0.0039f);
    EXPECT_EQ(values.Values("fogColor"), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(values.Values("cameraPos"), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(values.Int("numCircularWaves"), 7);
    EXPECT_TRUE(values.Bool("doWakes"));
    EXPECT_EQ(values.Values("mvProj")[1], 2.0f);   // row-major in and out
    EXPECT_EQ(values.Values("mvProj")[4], 5.0f);
    // The setter reads a 4x4 source even for a float3x3: it keeps the first three columns of the
    // first three rows and skips 4, 8 and 12 to 16.
    EXPECT_EQ(values.Values("basis3"), (std::vector<float>{1, 2, 3, 5, 6, 7, 9, 10, 11}));
    EXPECT_FLOAT_EQ(values.Float("circularWaves[24].k"), 0.15707963f);
    EXPECT_EQ(values.Values("circularWaves[24].position"), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    // The neighbour of the written element keeps its zero, so the write stayed within element 24.
    EXPECT_EQ(values.Float("circularWaves[23].k"), 0.0f);
    // Names are matched with their index, so an element past the end is an unknown name. Reading
    // the four-component fogColor as a single float throws as well.
    EXPECT_THROW(values.Float("circularWaves[25].k"), std::out_of_range);
    EXPECT_THROW(values.Float("fogColor"), std::out_of_range);

    // Sixteen floats are needed although the variable is 3x3, because GetMatrix fills a whole 4x4.
    // Index 5 is row 1, column 1, and index 15 is row 3, column 3.
    float read[16];
    EXPECT_EQ(Variable("basis3")->AsMatrix()->GetMatrix(read), S_OK);
    EXPECT_EQ(read[5], 6.0f);
    EXPECT_EQ(read[15], 1.0f);  // the 4x4 around a 3x3 is the identity's
    int count = 0;
    EXPECT_EQ(Variable("numCircularWaves")->AsScalar()->GetInt(&count), S_OK);
    EXPECT_EQ(count, 7);
}

// Follows one pass from its description to the draws made under it. The order of the steps
// matters: the draw records are compared by index, and the reference counts at the end hold only
// after the context and the effect have let go.
TEST_F(EffectTest, ApplyBindsThePassAndDrawsRecordItsValues)
{
    ID3D11Texture2D* texture = MakeTexture(4, 4, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_SHADER_RESOURCE);
    ID3D11ShaderResourceView* view = nullptr;
    device->CreateShaderResourceView(texture, nullptr, &view);
    EXPECT_EQ(Variable("heightMap")->AsShaderResource()->SetResource(view), S_OK);
    // One reference is the test's own from creation, the other is the effect's.
    EXPECT_EQ(D3D11Test::RefCount(view), 2u) << "the effect holds the view it was given";
    Variable("fogDensity")->AsScalar()->SetFloat(0.25f);

    ID3DX11EffectPass* pass = effect->GetTechniqueByName("ColorTech")->GetPassByIndex(0);
    D3DX11_PASS_DESC desc;
    ASSERT_EQ(pass->GetDesc(&desc), S_OK);
    EXPECT_STREQ(desc.Name, "P0");
    const D3D11_INPUT_ELEMENT_DESC position = {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    ID3D11InputLayout* layout = nullptr;
    // The layout is checked against the input signature of the pass's vertex shader, which wants a
    // float2 POSITION.
    ASSERT_EQ(device->CreateInputLayout(&position, 1, desc.pIAInputSignature, desc.IAInputSignatureSize, &layout), S_OK);
    const D3D11_INPUT_ELEMENT_DESC normal = {"NORMAL", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    ID3D11InputLayout* wrong = nullptr;
    // NORMAL alone leaves POSITION0 without a source, so creation fails and the reason goes to the
    // error list.
    EXPECT_EQ(device->CreateInputLayout(&normal, 1, desc.pIAInputSignature, desc.IAInputSignatureSize, &wrong), E_INVALIDARG);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("the shader input POSITION0 is not fed by any element (shader VS)")));

    ASSERT_EQ(pass->Apply(0, context), S_OK);
    D3D11Test::PipelineState state = D3D11Test::CaptureState(context);
    ASSERT_NE(state.StageOf(D3D11Test::Stage::Vertex).shader, nullptr);
    ASSERT_NE(state.StageOf(D3D11Test::Stage::Pixel).shader, nullptr);
    // The pass sets the geometry shader to NULL explicitly, so the stage must be empty.
    EXPECT_EQ(state.StageOf(D3D11Test::Stage::Geometry).shader, nullptr);
    ASSERT_NE(state.StageOf(D3D11Test::Stage::Vertex).constantBuffers[0], nullptr);
    // The vertex shader reads mvProj and the pixel shader fogColor. Both are globals of the
    // effect, so the two stages share one constant buffer.
    EXPECT_EQ(state.StageOf(D3D11Test::Stage::Pixel).constantBuffers[0], state.StageOf(D3D11Test::Stage::Vertex).constantBuffers[0]);
    EXPECT_EQ(state.StageOf(D3D11Test::Stage::Pixel).shaderResources[0], view);  // heightMap is t0
    EXPECT_NE(state.StageOf(D3D11Test::Stage::Pixel).samplers[0], nullptr);
    D3D11_BLEND_DESC blend;
    ASSERT_NE(state.blendState, nullptr);
    state.blendState->GetDesc(&blend);
    EXPECT_TRUE(blend.RenderTarget[0].BlendEnable);
    EXPECT_EQ(blend.RenderTarget[0].DestBlend, D3D11_BLEND_ONE);
    D3D11_RASTERIZER_DESC raster;
    state.rasterizerState->GetDesc(&raster);
    EXPECT_EQ(raster.CullMode, D3D11_CULL_NONE);
    // The pass names a blend and a rasterizer state but no depth-stencil state, so the context's
    // default, null, remains.
    EXPECT_EQ(state.depthStencilState, nullptr) << "a state the pass does not set is left alone";

    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    ID3D11Buffer* vertices = MakeBuffer(sizeof quad, D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, 0, quad);
    // A vertex is two floats, 8 bytes, so the 32-byte buffer holds the four corners of the strip.
    UINT stride = 8, offset = 0;
    context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->IASetInputLayout(layout);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->Draw(4, 0);
    // A write after Apply reaches no draw until the pass is applied again.
    Variable("fogDensity")->AsScalar()->SetFloat(0.75f);
    // This second draw must still record 0.25, because the 0.75 has been written to the effect but
    // not yet applied.
    context->Draw(4, 0);
    pass->Apply(0, context);
    // The third draw follows the new Apply and is the first to see 0.75.
    context->Draw(4, 0);
    // Shaders bound over the pass's take its values out of force.
    ID3DBlob* other = Compile("float4 VS(float2 p : POSITION) : SV_Position { return p.xyxy; }", "vs_5_0", "VS");
    ID3D11VertexShader* host = nullptr;
    device->CreateVertexShader(other->GetBufferPointer(), other->GetBufferSize(), nullptr, &host);
    // Only the vertex shader is replaced. That is enough for the next draw to record no effect at
    // all, although the pass's other bindings are still in place.
    context->VSSetShader(host, nullptr, 0);
    context->Draw(4, 0);

    std::vector<D3D11Test::DrawCall> calls = D3D11Test::DrawCalls(context);
    // Fatal, because the lines below index four records.
    ASSERT_EQ(calls.size(), 4u);
    ASSERT_NE(calls[0].effect, nullptr);
    EXPECT_EQ(calls[0].effect->SourceName(), "test.fx");
    EXPECT_EQ(calls[0].effect->Technique(), "ColorTech");
    EXPECT_EQ(calls[0].effect->Pass(), "P0");
    EXPECT_FLOAT_EQ(calls[0].effect->Float("fogDensity"), 0.25f);
    EXPECT_EQ(calls[0].effect->Resource("heightMap"), view);
    EXPECT_FLOAT_EQ(calls[1].effect->Float("fogDensity"), 0.25f);
    EXPECT_FLOAT_EQ(calls[2].effect->Float("fogDensity"), 0.75f);
    // A draw under foreign shaders has a null effect, so code that reads the records has to test
    // the pointer first.
    EXPECT_EQ(calls[3].effect, nullptr);
    // The input assembler calls and VSSetShader were made too but do not appear: this list shows
    // the applies and draws, not those state changes.
    EXPECT_THAT(D3D11Test::CommandNames(context), ElementsAre("Apply", "Draw", "Draw", "Apply", "Draw", "Draw"));

    // Bindings are cleared first; otherwise the context would keep the layout, the buffer and the
    // view alive and the counts below would be too high.
    context->ClearState();
    for (IUnknown* object : std::initializer_list<IUnknown*>{layout, vertices, other, host, texture}) object->Release();
    effect->Release();
    // Keeps TearDown from releasing the effect a second time.
    effect = nullptr;
    // The draw records and the captured state are still in scope here, so a count of 1 also shows
    // that they add no reference to the view.
    EXPECT_EQ(D3D11Test::RefCount(view), 1u) << "the effect let its view go";
    view->Release();
    EXPECT_EQ(D3D11Test::LiveObjectCount(device), 1u) << "only the immediate context is left";
}

TEST_F(EffectTest, UseOfAReleasedEffectsVariablesIsReported)
{
    // Both interfaces are fetched while the effect lives and used after its release. The calls
    // must fail with a message that names the call and the effect.
    ID3DX11EffectScalarVariable* density = Variable("fogDensity")->AsScalar();
    ID3DX11EffectPass* pass = effect->GetTechniqueByIndex(0)->GetPassByIndex(0);
    effect->Release();
    effect = nullptr;
    EXPECT_EQ(density->SetFloat(1.0f), E_FAIL);
    EXPECT_EQ(pass->Apply(0, context), E_FAIL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("SetFloat: ID3DX11Effect 'test.fx' was already released"),
                                          HasSubstr("Apply: ID3DX11Effect 'test.fx' was already released")));
}

// Each block arms one failure by the name of the call, and leaving the block disarms it, so the
// blocks do not affect one another.
TEST_F(EffectTest, InjectedFailuresReachEveryEffectCall)
{
    {
        // The number picks which call fails: with 2 the first SetFloat succeeds and stores 1.0,
        // the second fails and must leave that 1.0 in place.
        D3DTest::ScopedFailure failure("ID3DX11EffectScalarVariable::SetFloat", 2);
        EXPECT_EQ(Variable("fogDensity")->AsScalar()->SetFloat(1.0f), S_OK);
        EXPECT_EQ(Variable("fogDensity")->AsScalar()->SetFloat(2.0f), E_FAIL);
        EXPECT_FLOAT_EQ(D3D11Test::CurrentValues(effect).Float("fogDensity"), 1.0f);
    }
    {
        D3DTest::ScopedFailure failure("ID3DX11EffectPass::Apply");
        EXPECT_EQ(effect->GetTechniqueByIndex(0)->GetPassByIndex(0)->Apply(0, context), E_FAIL);
        // A failed Apply leaves no entry in the command list.
        EXPECT_THAT(D3D11Test::CommandNames(context), IsEmpty());
    }
    {
        D3DTest::ScopedFailure failure("ID3DX11EffectPass::GetDesc");
        D3DX11_PASS_DESC desc;
        EXPECT_EQ(effect->GetTechniqueByIndex(0)->GetPassByIndex(0)->GetDesc(&desc), E_FAIL);
    }
    {
        // IsValid has no HRESULT to return, so its injected failure shows as false.
        D3DTest::ScopedFailure failure("ID3DX11Effect::IsValid");
        EXPECT_FALSE(effect->IsValid());
    }
    // Compiled before the failure is armed, so that creating the effect is the step that fails.
    ID3DBlob* code = Compile(kSea, "fx_5_0", "", {{"DX11", "1"}, {"MAX_CIRCULAR_WAVES", "1"}});
    ASSERT_NE(code, nullptr);
    {
        D3DTest::ScopedFailure failure("D3DX11CreateEffectFromMemory");
        ID3DX11Effect* second = nullptr;
        EXPECT_EQ(D3DX11CreateEffectFromMemory(code->GetBufferPointer(), code->GetBufferSize(), 0, device, &second), E_FAIL);
        EXPECT_EQ(second, nullptr);
    }
    code->Release();
    {
        D3DTest::ScopedFailure failure("D3DCompile");
        std::string errors;
        EXPECT_EQ(Compile(kSea, "fx_5_0", "", {}, &errors), nullptr);
        // The text is compared whole, so it must be the injected failure that is reported and not
        // some error in the source.
        EXPECT_EQ(errors, "test.fx(1): error: compilation failed (injected failure)\n");
    }
    // The test released its own blob, and the failed compile must not have left one either.
    EXPECT_EQ(D3DTest::LiveBlobCount(), 0u);
}

TEST_F(EffectTest, ProfilesMustSuitTheDevicesFeatureLevel)
{
    for (D3D_FEATURE_LEVEL level : {D3D_FEATURE_LEVEL_9_3, D3D_FEATURE_LEVEL_10_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_11_0}) {
        // The effect was made on the old device, so it goes before Recreate replaces that device.
        effect->Release();
        effect = nullptr;
        D3D11Test::DeviceOptions options;
        options.featureLevel = level;
        Recreate(options);
        // Feature level constants grow with the level, so >= works. 11_0 takes DX11; 10_1 and 10_0
        // take DX10; 9_3 takes DX10LEVEL9, which the source does not test for and so falls to its
        // #else profiles.
        const char* macro = level >= D3D_FEATURE_LEVEL_11_0 ? "DX11" : level >= D3D_FEATURE_LEVEL_10_0 ? "DX10" : "DX10LEVEL9";
        effect = MakeEffect(kSea, {{macro, "1"}, {"PS30", "1"}, {"MAX_CIRCULAR_WAVES", "25"}});
        EXPECT_NE(effect, nullptr) << macro;
    }
    // Shader model 5 code on a 10_0 device cannot be made.
    effect->Release();
    effect = nullptr;
    D3D11Test::DeviceOptions options;
    options.featureLevel = D3D_FEATURE_LEVEL_10_0;
    Recreate(options);
    // Compiling does not depend on the device: DX11 selects vs_5_0 and the compile succeeds. The
    // mismatch is found only when the effect is created on the 10_0 device.
    ID3DBlob* code = Compile(kSea, "fx_5_0", "", {{"DX11", "1"}, {"MAX_CIRCULAR_WAVES", "25"}});
    ID3DX11Effect* rejected = nullptr;
    EXPECT_EQ(D3DX11CreateEffectFromMemory(code->GetBufferPointer(), code->GetBufferSize(), 0, device, &rejected), E_INVALIDARG);
    EXPECT_EQ(rejected, nullptr);
    code->Release();
    // Two messages are expected in order: first the shader that was refused, then the effect that
    // failed because of it.
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("VS (vs_5_0): shader model 5.0 is above this feature level"),
                                          HasSubstr("the effect's device objects could not be made")));
    EXPECT_EQ(D3D11Test::LiveObjectCount(device), 1u) << "a failed creation leaves nothing behind";
}

TEST_F(EffectTest, CompileErrorsNameFileAndLineAndTheLogKeepsEveryCall)
{
    std::string errors;
    // With no circular waves allowed the wave array cannot be declared.
    EXPECT_EQ(Compile(kSea, "fx_5_0", "", {{"DX11", "1"}, {"MAX_CIRCULAR_WAVES", "0"}}, &errors), nullptr);
    EXPECT_EQ(errors, "test.fx(13): error: array dimension of 'circularWaves' must be between 1 and 65536 (it is 0)\n");

    // A source, the target and entry point to compile it with, and the one error expected, without
    // its closing line break.
    struct Case {
        const char* source;
        const char* target;
        const char* entry;
        const char* error;
    };
    const Case cases[] = {
        {"float4 f;\nTexture2D t;\nSamplerState s { Filter = BILINEAR; };\n", "fx_5_0", "",
         "test.fx(3): error: 'BILINEAR' is not a value of state 'Filter'"},
        {"BlendState b {\n  SrcBlnd = ONE;\n};\n", "fx_5_0", "", "test.fx(2): error: 'SrcBlnd' is not a member of BlendState"},
        {"sampler2D s;\n", "fx_5_0", "", "test.fx(1): error: 'sampler2D' samplers belong to fx_2_0 effects; use SamplerState"},
        {"float4 VS() : SV_Position { return 0; }\n", "vs_5_0", "Main", "test.fx(1): error: entry point 'Main' not found"},
        {"float4 VS() : SV_Position { return 0; }\n", "fx_5_0", "VS", "test.fx(1): error: effect targets take no entry point"},
        {"float4 VS() : SV_Position { return 0; }\n", "xs_5_0", "VS", "test.fx(1): error: unknown compile target 'xs_5_0'"},
    };
    for (const Case& c : cases) {
        // Emptied so that a message from the previous case cannot satisfy this one.
        errors.clear();
        EXPECT_EQ(Compile(c.source, c.target, c.entry, {}, &errors), nullptr);
        EXPECT_EQ(errors, std::string(c.error) + "\n");
    }

    std::vector<D3D11Test::CompileRecord> log = D3D11Test::CompileLog();
    // One from SetUp, one with zero waves and six from the table make 8. Calls that failed are
    // logged too, even the one with an unknown target.
    ASSERT_EQ(log.size(), 8u);  // the fixture's effect, then the calls above
    EXPECT_TRUE(log[0].succeeded);
    EXPECT_EQ(log[0].target, "fx_5_0");
    // Macros are kept in the order they were passed, so the comparison depends on the order in
    // SetUp.
    EXPECT_EQ(log[0].macros, (std::vector<std::pair<std::string, std::string>>{
                                 {"DX11", "1"}, {"PS30", "1"}, {"MAX_CIRCULAR_WAVES", "25"}}));
    EXPECT_FALSE(log[1].succeeded);
    EXPECT_THAT(log[1].errors, HasSubstr("(it is 0)"));
    EXPECT_EQ(D3DTest::LiveBlobCount(), 0u);
}
