/*
 * Checks how a headless context keeps, replaces and releases what is bound to it, and how it
 * records draws. The first tests bind objects, capture the state and compare it with what was set,
 * including the cases where Direct3D itself unbinds a view to avoid reading and writing one
 * resource at once. DrawTest adds a complete small pipeline, which its tests draw with or break in
 * one place at a time. Expected warnings and errors are matched exactly, so messages are cleared
 * or taken between steps.
 */
#include "support/StageShaders.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using ContextTest = StageShaderDevice;

// Binds objects across the pipeline, captures the result, reads part of it back through the Get
// calls and then lets go of the test's own references. Each stage shares one state object with the
// next, so the order of the steps matters.
TEST_F(ContextTest, EveryBindingReadsBackAsSetAndGetsAddReferences)
{
    ID3D11Buffer* vertices = MakeBuffer(256, D3D11_BIND_VERTEX_BUFFER);
    ID3D11Buffer* indices = MakeBuffer(64, D3D11_BIND_INDEX_BUFFER);
    ID3D11Buffer* constants = MakeBuffer(64, D3D11_BIND_CONSTANT_BUFFER);
    ID3D11Buffer* streamOut = MakeBuffer(64, D3D11_BIND_STREAM_OUTPUT);
    ID3D11Texture2D* texture = MakeTexture(8, 8, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_BIND_SHADER_RESOURCE);
    ID3D11Texture2D* target = MakeTexture(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    ID3D11Texture2D* depth = MakeTexture(8, 8, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL);
    ID3D11Texture2D* writable = MakeTexture(8, 8, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_UNORDERED_ACCESS);
    ID3D11ShaderResourceView* srv = nullptr;
    ID3D11RenderTargetView* rtv = nullptr;
    ID3D11DepthStencilView* dsv = nullptr;
    ID3D11UnorderedAccessView* uav = nullptr;
    device->CreateShaderResourceView(texture, nullptr, &srv);
    device->CreateRenderTargetView(target, nullptr, &rtv);
    device->CreateDepthStencilView(depth, nullptr, &dsv);
    device->CreateUnorderedAccessView(writable, nullptr, &uav);
    D3D11_SAMPLER_DESC samplerDesc{D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP, D3D11_TEXTURE_ADDRESS_WRAP,
                                   D3D11_TEXTURE_ADDRESS_WRAP, 0, 1, D3D11_COMPARISON_NEVER, {0, 0, 0, 0}, 0, 1000};
    ID3D11SamplerState* sampler = nullptr;
    device->CreateSamplerState(&samplerDesc, &sampler);
    // Differs from the Direct3D defaults in fill mode, culling and other members, so it cannot be
    // mistaken for the default state.
    D3D11_RASTERIZER_DESC rasterDesc{D3D11_FILL_WIREFRAME, D3D11_CULL_NONE, TRUE, 0, 0, 0, TRUE, FALSE, TRUE, TRUE};
    ID3D11RasterizerState* raster = nullptr;
    device->CreateRasterizerState(&rasterDesc, &raster);
    ID3D11ClassLinkage* linkage = nullptr;
    ID3D11ClassInstance* instance = nullptr;
    device->CreateClassLinkage(&linkage);
    linkage->CreateClassInstance("Light", 0, 0, 0, 0, &instance);
    // Position takes 12 bytes and the texture coordinate 8, which gives the 20-byte stride used
    // for slot 15.
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    ID3D11InputLayout* layout = nullptr;
    ASSERT_EQ(device->CreateInputLayout(elements, 2, shaders.vsCode->GetBufferPointer(), shaders.vsCode->GetBufferSize(), &layout), S_OK);

    context->IASetInputLayout(layout);
    // One buffer goes into slots 15 and 16 with different strides and offsets. That shows the
    // values are kept for each slot, and it gives the buffer two bindings for the reference checks
    // further down.
    UINT strides[2] = {20, 32}, offsets[2] = {0, 40};
    ID3D11Buffer* pair[2] = {vertices, vertices};
    context->IASetVertexBuffers(15, 2, pair, strides, offsets);
    context->IASetIndexBuffer(indices, DXGI_FORMAT_R16_UINT, 6);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->RSSetState(raster);
    D3D11_VIEWPORT viewports[3] = {{0, 0, 640, 480, 0, 1}, {10, 20, 30, 40, 0.25f, 0.75f}, {1, 2, 3, 4, 0, 0}};
    context->RSSetViewports(3, viewports);
    D3D11_RECT rects[2] = {{0, 0, 8, 8}, {1, 2, 3, 4}};
    context->RSSetScissorRects(2, rects);
    // Render targets and output-merger views share one range of slots. The single target takes
    // slot 0, so a view starting at slot 3 is allowed.
    context->OMSetRenderTargetsAndUnorderedAccessViews(1, &rtv, dsv, 3, 1, &uav, nullptr);
    const FLOAT factor[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // The state object is null while the factor and mask are not the defaults, which shows that
    // they are kept apart from the object.
    context->OMSetBlendState(nullptr, factor, 0x0000ff00);
    context->OMSetDepthStencilState(nullptr, 7);
    const UINT soOffsets[1] = {0};
    context->SOSetTargets(1, &streamOut, soOffsets);
    context->VSSetShader(shaders.vs, &instance, 1);
    context->HSSetShader(shaders.hs, nullptr, 0);
    context->DSSetShader(shaders.ds, nullptr, 0);
    context->GSSetShader(shaders.gs, nullptr, 0);
    context->PSSetShader(shaders.ps, nullptr, 0);
    context->CSSetShader(shaders.cs, nullptr, 0);
    // Slots 13, 15 and 127 are the last ones for constant buffers, samplers and shader resources,
    // so an array one entry short would show here.
    context->PSSetConstantBuffers(13, 1, &constants);
    context->DSSetSamplers(15, 1, &sampler);
    context->GSSetShaderResources(127, 1, &srv);
    // This has to follow the output-merger call: the same view is already at slot 3 there, and
    // binding it for compute takes it away and causes the one warning expected next.
    context->CSSetUnorderedAccessViews(7, 1, &uav, nullptr);
    EXPECT_THAT(D3DTest::DebugWarnings(), ElementsAre(HasSubstr("OM unordered-access view 3 is forced to null")))
        << "one pipeline at a time may write a resource";
    D3DTest::ClearDebugMessages();

    D3D11Test::PipelineState state = D3D11Test::CaptureState(context);
    EXPECT_EQ(state.inputLayout, layout);
    EXPECT_EQ(state.vertexBuffers[16], vertices);
    EXPECT_EQ(state.vertexStrides[16], 32u);
    EXPECT_EQ(state.vertexOffsets[16], 40u);
    EXPECT_EQ(state.viewports.size(), 3u);
    EXPECT_EQ(state.outputUnorderedAccessViews[3], nullptr) << "the CS binding took the view from the output merger";
    EXPECT_EQ(state.computeUnorderedAccessViews[7], uav);
    EXPECT_EQ(state.StageOf(D3D11Test::Stage::Pixel).constantBuffers[13], constants);
    EXPECT_EQ(state.StageOf(D3D11Test::Stage::Geometry).shaderResources[127], srv);

    // Get calls return what was set, each with a reference of its own.
    ULONG before = D3D11Test::RefCount(vertices);
    ID3D11Buffer* gotBuffers[2];
    UINT gotStrides[2], gotOffsets[2];
    context->IAGetVertexBuffers(15, 2, gotBuffers, gotStrides, gotOffsets);
    EXPECT_EQ(gotBuffers[1], vertices);
    EXPECT_EQ(gotOffsets[1], 40u);
    EXPECT_EQ(D3D11Test::RefCount(vertices), before + 2);
    gotBuffers[0]->Release();
    gotBuffers[1]->Release();
    D3D11_VIEWPORT gotViewports[16];
    // The count goes in as the room in the array and comes out as the number of viewports written:
    // 16 becomes 3.
    UINT count = 16;
    context->RSGetViewports(&count, gotViewports);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(gotViewports[1].MinDepth, 0.25f);
    count = 1;  // room for one: one is copied and counted, so the count can be set back
    context->RSGetViewports(&count, gotViewports);
    EXPECT_EQ(count, 1u);
    // With a null array only the number of bound rectangles is returned, so a caller can size its
    // array first.
    count = 0;
    context->RSGetScissorRects(&count, nullptr);
    EXPECT_EQ(count, 2u);
    ID3D11VertexShader* gotShader = nullptr;
    ID3D11ClassInstance* gotInstances[4] = {};
    // In as the capacity of 4, out as the one instance that was set with the shader. The shader
    // and the instance each carry a reference to release.
    UINT instances = 4;
    context->VSGetShader(&gotShader, gotInstances, &instances);
    EXPECT_EQ(gotShader, shaders.vs);
    EXPECT_EQ(instances, 1u);
    EXPECT_EQ(gotInstances[0], instance);
    gotShader->Release();
    gotInstances[0]->Release();
    FLOAT gotFactor[4];
    UINT mask = 0;
    ID3D11BlendState* gotBlend = nullptr;
    context->OMGetBlendState(&gotBlend, gotFactor, &mask);
    EXPECT_EQ(gotBlend, nullptr);
    // Exact comparison works because the float is stored and returned without arithmetic.
    EXPECT_EQ(gotFactor[2], 0.3f);
    EXPECT_EQ(mask, 0x0000ff00u);

    // An identical state compares equal; a second context starts from the defaults.
    EXPECT_EQ(D3D11Test::CaptureState(context), state);
    ID3D11DeviceContext* deferred = nullptr;
    ASSERT_EQ(device->CreateDeferredContext(0, &deferred), S_OK);
    // A context that nothing was bound to, which gives the comparison below a side with defaults:
    // blend factor 1, all sample bits set and no viewports.
    D3D11Test::PipelineState fresh = D3D11Test::CaptureState(deferred);
    EXPECT_EQ(fresh.blendFactor[0], 1.0f);
    EXPECT_EQ(fresh.sampleMask, 0xffffffffu);
    std::vector<std::string> differences = D3D11Test::Differences(state, fresh);
    EXPECT_THAT(differences, ::testing::Contains(HasSubstr("PS constant buffer 13")));
    EXPECT_THAT(differences, ::testing::Contains(HasSubstr("viewports: 3 / 0")));
    deferred->Release();

    // Released objects stay alive while bound; ClearState lets them go.
    for (IUnknown* object : std::initializer_list<IUnknown*>{vertices, indices, constants, streamOut, texture, target, depth, writable,
                                                             srv, rtv, dsv, uav, sampler, raster, linkage, instance, layout})
        object->Release();
    EXPECT_FALSE(D3D11Test::IsReleased(vertices));
    EXPECT_EQ(D3D11Test::InternalRefCount(vertices), 2u);  // two slots
    context->ClearState();
    EXPECT_TRUE(D3D11Test::IsReleased(vertices));
    EXPECT_TRUE(D3D11Test::IsReleased(srv));
    // The texture was not bound itself. Its shader-resource view held it, so it goes when
    // ClearState lets that view go.
    EXPECT_TRUE(D3D11Test::IsReleased(texture));
    // Clearing must bring back the defaults as well as unbind objects, since the comparison covers
    // blend factor, sample mask and viewports too.
    EXPECT_EQ(D3D11Test::CaptureState(context), D3D11Test::PipelineState());
}

namespace {

// Counts its references; knows when the last one went.
struct CountedInterface : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return static_cast<ULONG>(++references); }
    // Only counts and does not delete, so instances can live on the stack and be examined after
    // their holder has released them.
    ULONG Release() override { return static_cast<ULONG>(--references); }
    // Starts at 1 for the test itself, so 2 means that the context holds a reference as well.
    int references = 1;
};

} // namespace

// What a context holds as private data is released as the context goes, or
// when its GUID is set again: how an owner of per-context data learns that.
TEST_F(ContextTest, PrivateInterfacesAreHeldUntilTheirContextGoes)
{
    // The two GUIDs differ only in their last byte, 10 against 11, so a lookup that compared less
    // than the whole GUID would mix the slots up.
    const GUID slot{0x1234, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    const GUID otherSlot{0x1234, 1, 2, {3, 4, 5, 6, 7, 8, 9, 11}};
    // These must outlive the context, which calls Release on what it still holds when it goes.
    CountedInterface first, second, third;
    ID3D11DeviceContext* deferred = nullptr;
    ASSERT_EQ(device->CreateDeferredContext(0, &deferred), S_OK);
    EXPECT_EQ(deferred->SetPrivateDataInterface(slot, &first), S_OK);
    EXPECT_EQ(deferred->SetPrivateDataInterface(otherSlot, &third), S_OK);
    EXPECT_EQ(first.references, 2);
    EXPECT_EQ(deferred->SetPrivateDataInterface(slot, &second), S_OK);
    EXPECT_EQ(first.references, 1) << "replaced";
    // Setting null removes the entry and releases what it held. The entry under the other GUID is
    // untouched, as the count of second shows.
    EXPECT_EQ(deferred->SetPrivateDataInterface(otherSlot, nullptr), S_OK);
    EXPECT_EQ(third.references, 1) << "removed";
    EXPECT_EQ(second.references, 2);
    // Zero means that this was the last reference, so the context is destroyed here and gives up
    // its private data.
    EXPECT_EQ(deferred->Release(), 0u);
    EXPECT_EQ(second.references, 1) << "released with the context";
}

// Tries both orders of binding one texture for reading and for writing. In each the output binding
// wins and the shader resource slot ends up null, with a warning that says why.
TEST_F(ContextTest, AResourceWrittenAsOutputIsNotReadAsInput)
{
    ID3D11Texture2D* texture =
        MakeTexture(16, 16, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
    ID3D11ShaderResourceView* srv = nullptr;
    ID3D11RenderTargetView* rtv = nullptr;
    device->CreateShaderResourceView(texture, nullptr, &srv);
    device->CreateRenderTargetView(texture, nullptr, &rtv);

    context->PSSetShaderResources(2, 1, &srv);
    // The texture is already being read at pixel slot 2. Making it a target empties that slot,
    // though this call does not name it.
    context->OMSetRenderTargets(1, &rtv, nullptr);
    EXPECT_EQ(D3D11Test::CaptureState(context).StageOf(D3D11Test::Stage::Pixel).shaderResources[2], nullptr);
    EXPECT_THAT(D3DTest::DebugWarnings(), ElementsAre(HasSubstr("PS shader resource slot 2 is forced to null")));
    D3DTest::ClearDebugMessages();

    // Now the target is bound first, so it is the new read binding that is turned down. The vertex
    // stage is used to show that the check is not limited to the pixel stage.
    context->VSSetShaderResources(0, 1, &srv);
    EXPECT_EQ(D3D11Test::CaptureState(context).StageOf(D3D11Test::Stage::Vertex).shaderResources[0], nullptr);
    EXPECT_THAT(D3DTest::DebugWarnings(), ElementsAre(HasSubstr("is bound as an output")));
    D3DTest::ClearDebugMessages();

    // Once the target is unbound the texture can be read again.
    context->OMSetRenderTargets(0, nullptr, nullptr);
    context->VSSetShaderResources(0, 1, &srv);
    EXPECT_EQ(D3D11Test::CaptureState(context).StageOf(D3D11Test::Stage::Vertex).shaderResources[0], srv);
    EXPECT_THAT(D3DTest::DebugWarnings(), IsEmpty());
    context->ClearState();
    srv->Release();
    rtv->Release();
    texture->Release();
}

// Follows one view through the output merger: set beside a target, moved while the target is kept,
// dropped by a plain OMSetRenderTargets and refused at a slot that a target occupies.
TEST_F(ContextTest, RenderTargetsWithoutViewsDropTheOutputMergerViews)
{
    ID3D11Texture2D* writable = MakeTexture(4, 4, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_UNORDERED_ACCESS);
    ID3D11Texture2D* target = MakeTexture(4, 4, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_RENDER_TARGET);
    ID3D11UnorderedAccessView* uav = nullptr;
    ID3D11RenderTargetView* rtv = nullptr;
    device->CreateUnorderedAccessView(writable, nullptr, &uav);
    device->CreateRenderTargetView(target, nullptr, &rtv);
    context->OMSetRenderTargetsAndUnorderedAccessViews(1, &rtv, nullptr, 1, 1, &uav, nullptr);
    // Keeping the targets, only the views change, and the other way round.
    context->OMSetRenderTargetsAndUnorderedAccessViews(D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL, nullptr, nullptr, 2, 1, &uav, nullptr);
    D3D11Test::PipelineState state = D3D11Test::CaptureState(context);
    EXPECT_EQ(state.renderTargets[0], rtv);
    EXPECT_EQ(state.outputUnorderedAccessViews[1], nullptr);
    EXPECT_EQ(state.outputUnorderedAccessViews[2], uav);
    // This call takes no views, and it clears those that are bound instead of leaving them. Code
    // that wants to keep them has to use the combined call with its keep value.
    context->OMSetRenderTargets(1, &rtv, nullptr);
    EXPECT_EQ(D3D11Test::CaptureState(context).outputUnorderedAccessViews[2], nullptr);
    // A view below the render targets is refused.
    context->OMSetRenderTargetsAndUnorderedAccessViews(1, &rtv, nullptr, 0, 1, &uav, nullptr);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("UAVStartSlot must not be below NumRTVs")));
    context->ClearState();
    for (IUnknown* object : std::initializer_list<IUnknown*>{writable, target, uav, rtv}) object->Release();
}

// Holds a pipeline that can draw two triangles from four vertices and six indices. The tests rely
// on these sizes for their limits: 80 bytes at a stride of 20 make 4 vertices, and the highest
// index is 3.
class DrawTest : public StageShaderDevice {
protected:
    void SetUp() override
    {
        // The base comes first because it provides the device and the shaders used below.
        StageShaderDevice::SetUp();
        // The vertex values play no part in these tests, so zeros do; what counts is the size,
        // four vertices of five floats. The index values do count, because draws are checked
        // against the highest vertex they reach.
        const float vertices[4 * 5] = {};
        const std::uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
        vertexBuffer = MakeBuffer(sizeof vertices, D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DEFAULT, 0, vertices);
        indexBuffer = MakeBuffer(sizeof indices, D3D11_BIND_INDEX_BUFFER, D3D11_USAGE_DEFAULT, 0, indices);
        const D3D11_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        device->CreateInputLayout(elements, 2, shaders.vsCode->GetBufferPointer(), shaders.vsCode->GetBufferSize(), &layout);
        BindAll();
    }

    void TearDown() override
    {
        // Unbinding comes before the releases so that the objects can be destroyed, and the base
        // is torn down last because these objects belong to its device. The null test covers a
        // setup that stopped early.
        context->ClearState();
        for (IUnknown* object : std::initializer_list<IUnknown*>{vertexBuffer, indexBuffer, layout})
            if (object) object->Release();
        StageShaderDevice::TearDown();
    }

    // Sets again each binding that a case in the draw checks may have changed, so that the cases
    // do not affect one another. A new case that alters another binding needs it restored here
    // too.
    void BindAll()
    {
        UINT stride = 20, offset = 0;
        context->IASetInputLayout(layout);
        context->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
        context->IASetIndexBuffer(indexBuffer, DXGI_FORMAT_R32_UINT, 0);
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->VSSetShader(shaders.vs, nullptr, 0);
        context->PSSetShader(shaders.ps, nullptr, 0);
    }

    ID3D11Buffer* vertexBuffer = nullptr;
    ID3D11Buffer* indexBuffer = nullptr;
    ID3D11InputLayout* layout = nullptr;
};

TEST_F(DrawTest, DrawsAreRecordedWithTheStateInForce)
{
    // Two different kinds of draw, so the records show both the order of the calls and which of
    // the count fields belongs to which kind.
    context->DrawIndexed(6, 0, 0);
    context->Draw(4, 0);
    std::vector<D3D11Test::DrawCall> calls = D3D11Test::DrawCalls(context);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, D3D11Test::CallKind::DrawIndexed);
    EXPECT_EQ(calls[0].indexCount, 6u);
    EXPECT_EQ(calls[0].state.indexBuffer, indexBuffer);
    EXPECT_EQ(calls[0].state.vertexStrides[0], 20u);
    EXPECT_EQ(calls[0].state.topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // No effect pass was applied on this context, so the record has no effect values.
    EXPECT_EQ(calls[0].effect, nullptr);
    EXPECT_EQ(calls[1].vertexCount, 4u);
    EXPECT_THAT(D3D11Test::CommandNames(context), ElementsAre("DrawIndexed", "Draw"));
    D3D11Test::ClearLog(context);
    EXPECT_THAT(D3D11Test::DrawCalls(context), IsEmpty());
}

// Runs a table of broken setups. Each case starts from the full pipeline, spoils one thing and
// draws once, and must give exactly one error, so a check that also fires for an unrelated reason
// fails the test.
TEST_F(DrawTest, DrawsAreCheckedAsTheDebugLayerChecksThem)
{
    // The change and the draw are separate functions so that messages can be cleared between them.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> draw;
        const char* error;
    };
    ID3D11InputLayout* positionOnly = nullptr;
    const D3D11_INPUT_ELEMENT_DESC position = {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    // The layout is made against another shader's signature, then used with one that needs TEXCOORD0.
    ID3DBlob* gsless = Compile("float4 VS(float3 p : POSITION) : SV_Position { return p.xyzz; }", "vs_5_0", "VS");
    device->CreateInputLayout(&position, 1, gsless->GetBufferPointer(), gsless->GetBufferSize(), &positionOnly);
    gsless->Release();
    // 80 bytes hold the same four vertices as the fixture's buffer, so being mapped is the only
    // thing wrong when it is drawn from.
    ID3D11Buffer* dynamic = MakeBuffer(80, D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE);
    // The limits come from 4 vertices and 6 indices. Draw(5, 0) asks for one vertex too many.
    // DrawIndexed(6, 1, 0) starts at index 1 and needs seven entries, 28 bytes of a 24-byte
    // buffer. DrawIndexed(6, 0, 1) stays inside the index buffer, but its last entry holds 3, and
    // 3 + base 1 is vertex 4, while the last one is 3.
    const Case cases[] = {
        {"no vertex shader", [&] { context->VSSetShader(nullptr, nullptr, 0); }, [&] { context->Draw(3, 0); }, "no vertex shader is bound"},
        {"no topology", [&] { context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED); }, [&] { context->Draw(3, 0); },
         "primitive topology is not set"},
        {"no layout", [&] { context->IASetInputLayout(nullptr); }, [&] { context->Draw(3, 0); }, "no input layout is set"},
        {"wrong layout", [&] { context->IASetInputLayout(positionOnly); }, [&] { context->Draw(3, 0); },
         "shader input TEXCOORD0 is not fed by any element"},
        {"no vertex buffer", [&] {
             // Unbinding a slot still takes arrays, so a null buffer is passed with zero stride
             // and offset.
             ID3D11Buffer* none = nullptr;
             UINT zero = 0;
             context->IASetVertexBuffers(0, 1, &none, &zero, &zero);
         }, [&] { context->Draw(3, 0); }, "vertex buffer slot 0 is read by the input layout but not bound"},
        {"too many vertices", [] {}, [&] { context->Draw(5, 0); }, "vertices 0 to 5 lie beyond the 4"},
        {"indices past the buffer", [] {}, [&] { context->DrawIndexed(6, 1, 0); }, "read past the end of the index buffer"},
        {"index past the vertices", [] {}, [&] { context->DrawIndexed(6, 0, 1); }, "index 5 (3 + base 1) reads beyond the 4 vertices"},
        {"no index buffer", [&] { context->IASetIndexBuffer(nullptr, DXGI_FORMAT_UNKNOWN, 0); }, [&] { context->DrawIndexed(3, 0, 0); },
         "no index buffer is bound"},
        {"mapped vertex buffer", [&] {
             UINT stride = 20, offset = 0;
             context->IASetVertexBuffers(0, 1, &dynamic, &stride, &offset);
             D3D11_MAPPED_SUBRESOURCE mapped;
             // The buffer stays mapped when this function returns, since the draw that follows
             // must find it so. It is unmapped after the loop.
             context->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
         }, [&] { context->Draw(3, 0); }, "is mapped while bound as vertex buffer 0"},
    };
    for (const Case& c : cases) {
        // The order matters: restore, spoil, clear, draw. Clearing after the change keeps messages
        // from the binding calls out of the comparison, so what is taken afterwards comes from the
        // draw.
        BindAll();
        c.change();
        D3DTest::ClearDebugMessages();
        c.draw();
        EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr(c.error))) << c.what;
    }
    context->Unmap(dynamic, 0);
    // Every call was still recorded, as a debug layer lets it through.
    EXPECT_EQ(D3D11Test::DrawCalls(context).size(), std::size(cases));
    positionOnly->Release();
    dynamic->Release();
}

// The first dispatch has no shader and gives an error, yet it is logged too. That is why two calls
// are expected and the valid one is at index 1.
TEST_F(DrawTest, DispatchesAreRecordedWithTheirGroups)
{
    context->Dispatch(8, 4, 1);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("no compute shader is bound")));
    context->CSSetShader(shaders.cs, nullptr, 0);
    context->Dispatch(8, 4, 1);
    std::vector<D3D11Test::DrawCall> calls = D3D11Test::DrawCalls(context);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].kind, D3D11Test::CallKind::Dispatch);
    EXPECT_EQ(calls[1].groups[0], 8u);
    EXPECT_EQ(calls[1].groups[1], 4u);
    // The record keeps the shader that was bound at the moment of the dispatch, here the one set
    // between the two calls.
    EXPECT_EQ(calls[1].state.StageOf(D3D11Test::Stage::Compute).shader, shaders.cs);
}
