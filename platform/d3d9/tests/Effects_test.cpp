// D3DX effects over the shared effect language: creation with macros and
// error text, parameter handles, setters by kind, the pass bracket and the
// state it sets and gives back.
#include "support/HeadlessDevice9.h"
#include "support/TestEffect.h"

using D3D9EffectsTest = HeadlessDevice9;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test builds an effect through MakeEffect, mostly from the shared TestEffectSource, drives
// it through the ID3DXEffect interface and compares the result with what the harness recorded.
// Parameter values are read back with CurrentValues, device state with CaptureState, and refusals
// through their HRESULT plus the text that TakeErrors hands over. Values and state are taken as
// snapshots, so a test must capture again after a change it wants to see. Effects that were
// created are released by the test itself.
TEST_F(D3D9EffectsTest, CreationKeepsTheMacrosAndReportsErrorsAtTheirLine)
{
    ID3DXEffect* effect = MakeEffect(TestEffectSource(), {{"DX9", "1"}, {"MAX_WAKES", "25"}}, nullptr,
                                     D3DXSHADER_PREFER_FLOW_CONTROL);
    ASSERT_NE(effect, nullptr);
    const std::vector<D3D9Test::EffectCreation> log = D3D9Test::EffectCreations();
    // A single entry shows that one creation is logged once; the assertion also guards the log[0]
    // reads below.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0].macros, ElementsAre(std::pair<std::string, std::string>{"DX9", "1"},
                                           std::pair<std::string, std::string>{"MAX_WAKES", "25"}));
    EXPECT_EQ(log[0].flags, static_cast<DWORD>(D3DXSHADER_PREFER_FLOW_CONTROL));
    EXPECT_EQ(log[0].effect, effect);
    effect->Release();

    std::string errors;
    // The macro list is empty here, so MAX_WAKES has no value. It is used on the second line of
    // the source, which is why the error must name memory(2).
    EXPECT_EQ(MakeEffect("float a;\nfloat b[MAX_WAKES];\n", {}, &errors), nullptr);
    EXPECT_THAT(errors, HasSubstr("memory(2): error:"));
    // The shader in this source is plain; the pass state is what must make creation fail, and the
    // message must name that state.
    EXPECT_EQ(MakeEffect("float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
                         "technique T { pass P { VertexShader = compile vs_3_0 VS(); FogMode = Sideways; } }",
                         {}, &errors),
              nullptr);
    EXPECT_THAT(errors, HasSubstr("unknown pass state 'FogMode'"));
    // The first effect has been released and the other two creations failed, so a blob still alive
    // here would be a leak, for example an error buffer kept after a failure.
    EXPECT_EQ(D3DTest::LiveBlobCount(), 0u);
}

TEST_F(D3D9EffectsTest, ShadersAboveTheDevicesVersionsAreRefused)
{
    D3D9Test::DeviceOptions options;
    // The limit sits below the vs_3_0 profile the shared effect asks for, so the same source that
    // other tests create without trouble must now fail.
    options.adapter.vertexShaderVersion = D3DVS_VERSION(2, 0);
    Recreate(options);
    EXPECT_EQ(MakeEffect(TestEffectSource()), nullptr);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("vs_3_0 is above the device's vertex shader version")));
}

TEST_F(D3D9EffectsTest, HandlesReachParametersElementsAndMembers)
{
    ID3DXEffect* effect = MakeEffect(TestEffectSource());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetParameterByName(nullptr, "noSuchThing"), nullptr);
    D3DXHANDLE waves = effect->GetParameterByName(nullptr, "waves");
    ASSERT_NE(waves, nullptr);
    // Index 3 is one past the end: waves has elements 0 to 2, and waves[2] is written further
    // down.
    EXPECT_EQ(effect->GetParameterElement(waves, 3), nullptr);
    D3DXHANDLE second = effect->GetParameterElement(waves, 1);
    ASSERT_NE(second, nullptr);
    // Passing the element's handle as parent limits the lookup to that element's members, so this
    // handle means waves[1].amplitude and no other wave's.
    D3DXHANDLE amplitude = effect->GetParameterByName(second, "amplitude");
    ASSERT_NE(amplitude, nullptr);
    EXPECT_EQ(effect->GetParameterByName(second, "missing"), nullptr);
    EXPECT_EQ(effect->SetFloat(amplitude, 2.5f), D3D_OK);
    const D3DXVECTOR4 position(1, 2, 3, 4);
    // A path string can stand in for a handle, so elements and members are reachable without
    // looking them up first.
    EXPECT_EQ(effect->SetVector("waves[2].position", &position), D3D_OK);
    const D3D9Test::EffectValues values = D3D9Test::CurrentValues(effect);
    EXPECT_EQ(values.Float("waves[1].amplitude"), 2.5f);
    // The neighbouring element must stay at zero; a handle that resolved to the wrong offset in
    // the array would show here.
    EXPECT_EQ(values.Float("waves[0].amplitude"), 0.0f);
    // The parameter has three components, so the vector's fourth value, 4, is dropped.
    EXPECT_THAT(values.Values("waves[2].position"), ElementsAre(1.0f, 2.0f, 3.0f));
    effect->Release();
}

TEST_F(D3D9EffectsTest, SettersConvertByKindAndRefuseTheWrongOne)
{
    ID3DXEffect* effect = MakeEffect(TestEffectSource());
    ASSERT_NE(effect, nullptr);
    float rowMajor[16];
    for (int i = 0; i < 16; ++i) rowMajor[i] = static_cast<float>(i);
    const D3DXMATRIX matrix(rowMajor);
    EXPECT_EQ(effect->SetMatrix("mvProj", &matrix), D3D_OK);
    EXPECT_EQ(effect->SetMatrix("basis", &matrix), D3D_OK);
    const D3DXVECTOR4 position(1, 2, 3, 1);
    EXPECT_EQ(effect->SetVector("cameraPos", &position), D3D_OK);
    EXPECT_EQ(effect->SetBool("depthOnly", TRUE), D3D_OK);
    EXPECT_EQ(effect->SetInt("count", 7), D3D_OK);
    const D3D9Test::EffectValues values = D3D9Test::CurrentValues(effect);
    // Index 7 is row 1, column 3, which holds 7 in the input. A transposed copy would have 13
    // there.
    EXPECT_EQ(values.Values("mvProj")[7], 7.0f) << "row-major in, row-major out";
    // Three values are taken from each of the first three rows, at 0, 4 and 8, so the fourth
    // column (3, 7, 11) and the last row are left out.
    EXPECT_THAT(values.Values("basis"), ElementsAre(0, 1, 2, 4, 5, 6, 8, 9, 10)) << "the upper-left 3 x 3";
    EXPECT_THAT(values.Values("cameraPos"), ElementsAre(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(values.Bool("depthOnly"));
    EXPECT_EQ(values.Int("count"), 7);
    EXPECT_THAT(values.Values("color"), ElementsAre(0.25f, 0.5f, 0.75f, 1.0f)) << "initial values";

    // One mismatch per line: a matrix for a vector, a number for a texture, a texture for a
    // number, and a null handle. Each must add one error, which gives the four counted below.
    EXPECT_EQ(effect->SetMatrix("color", &matrix), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat("heightMap", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture("fogDensity", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat(nullptr, 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeErrors().size(), 4u);

    // The injected failure is used up by one call: the first SetFloat fails although its arguments
    // are valid, and the identical second one succeeds.
    D3DTest::ScopedFailure failure("ID3DXEffect::SetFloat");
    EXPECT_EQ(effect->SetFloat("fogDensity", 0.5f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat("fogDensity", 0.5f), D3D_OK);
    effect->Release();
}

TEST_F(D3D9EffectsTest, PassesSetShadersStatesAndSamplersAndEndGivesThemBack)
{
    ID3DXEffect* effect = MakeEffect(TestEffectSource());
    ASSERT_NE(effect, nullptr);
    IDirect3DTexture9* height = MakeTexture(4, 4, D3DFMT_R32F);
    ASSERT_EQ(effect->SetTexture("heightMap", height), D3D_OK);
    EXPECT_EQ(D3D9Test::RefCount(height), 2u) << "the effect holds the texture";
    // The snapshot is taken before Begin, because this is the state that End has to bring back.
    const D3D9Test::DeviceState before = D3D9Test::CaptureState(device);

    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 1u);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    const D3D9Test::DeviceState inPass = D3D9Test::CaptureState(device);
    EXPECT_NE(inPass.vertexShader, nullptr);
    EXPECT_NE(inPass.pixelShader, nullptr);
    // These values differ from the Direct3D 9 defaults (depth writes on, counter-clockwise
    // culling, point filtering, wrapping), so they can be seen to come from the pass.
    EXPECT_EQ(inPass.renderStates[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(inPass.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(inPass.textures[0], height);
    EXPECT_EQ(inPass.samplerStates[0][D3DSAMP_MINFILTER], static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(inPass.samplerStates[0][D3DSAMP_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));

    // Both calls come at the wrong time, with a pass open. Their refusal must leave the bracket
    // intact, since EndPass and End still succeed afterwards.
    EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("already begun"), HasSubstr("still open")));
    ASSERT_EQ(effect->EndPass(), D3D_OK);
    ASSERT_EQ(effect->End(), D3D_OK);
    EXPECT_EQ(D3D9Test::CaptureState(device), before);

    // With D3DXFX_DONOTSAVESTATE the pass's settings stay.
    ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    effect->BeginPass(0);
    effect->EndPass();
    effect->End();
    EXPECT_EQ(D3D9Test::CaptureState(device).renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    // Begin and End have both been closed by now, so there is no open pass to commit changes to.
    EXPECT_EQ(effect->CommitChanges(), D3DERR_INVALIDCALL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("outside BeginPass")));
    // Nothing was restored after the last bracket, so the shaders and the height texture are still
    // bound. They are unbound before the effect is released, so that the count of 1 checked below
    // is the test's own reference.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    effect->Release();
    EXPECT_EQ(D3D9Test::RefCount(height), 1u);
    height->Release();
}
