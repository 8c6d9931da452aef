/*
 * Creates one object for every kind of pipeline slot and binds them all to a device context, with
 * values that differ from the Direct3D defaults, so that a test can tell whether a slot was
 * changed. Build makes the objects and ends by calling Bind, which can be called again later to
 * restore the same state. Each created object passes through Keep into one list, and that list
 * alone owns the references. The named members are plain pointers used for binding. Release
 * empties the list, and both Build and the destructor go through it.
 */
#include "support/HostPipeline.h"

#include <StageShaders.h>

#include <gtest/gtest.h>

namespace MarovaTest {

namespace {

// Compiles one entry point of the shared shader source and hands the blob to the caller, who must
// release it. The error blob can also hold mere warnings, so success is judged by the code blob.
ID3DBlob* StageCode(const char* profile, const char* entry)
{
    const std::string source = StageShaderSource();
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    D3DCompile(source.c_str(), source.size(), "host.hlsl", nullptr, nullptr, entry, profile, 0, 0, &code, &errors);
    if (errors) errors->Release();
    EXPECT_NE(code, nullptr) << profile;
    return code;
}

ID3D11Texture2D* Texture(ID3D11Device* device, DXGI_FORMAT format, UINT bind)
{
    // One mip level, one array slice and one sample per pixel, 8 by 8: enough to make a view on,
    // as the contents do not matter here.
    D3D11_TEXTURE2D_DESC description = {8, 8, 1, 1, format, {1, 0}, D3D11_USAGE_DEFAULT, bind, 0, 0};
    ID3D11Texture2D* texture = nullptr;
    EXPECT_EQ(device->CreateTexture2D(&description, nullptr, &texture), S_OK);
    return texture;
}

ID3D11Buffer* Buffer(ID3D11Device* device, UINT bytes, UINT bind)
{
    D3D11_BUFFER_DESC description = {bytes, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    EXPECT_EQ(device->CreateBuffer(&description, nullptr, &buffer), S_OK);
    return buffer;
}

} // namespace

// Releases an earlier build first, so it can be called repeatedly on one object. With
// unorderedAccess false, the compute shader and both unordered-access views are not created.
void HostPipeline::Build(ID3D11Device* device, ID3D11DeviceContext* context, bool unorderedAccess)
{
    Release();
    vertexBuffers_[0] = Keep(Buffer(device, 256, D3D11_BIND_VERTEX_BUFFER));
    vertexBuffers_[1] = Keep(Buffer(device, 256, D3D11_BIND_VERTEX_BUFFER));
    indexBuffer_ = Keep(Buffer(device, 64, D3D11_BIND_INDEX_BUFFER));
    streamOut_ = Keep(Buffer(device, 256, D3D11_BIND_STREAM_OUTPUT));
    // Direct3D 11 wants constant buffer sizes in multiples of 16 bytes, which 64 is.
    constants_ = Keep(Buffer(device, 64, D3D11_BIND_CONSTANT_BUFFER));

    ID3DBlob* vsCode = StageCode("vs_5_0", "VS");
    ID3D11VertexShader* vs = nullptr;
    device->CreateVertexShader(vsCode->GetBufferPointer(), vsCode->GetBufferSize(), nullptr, &vs);
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 1, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};
    // The layout is checked against the vertex shader's input signature, so the compiled code must
    // stay alive until this call is done.
    device->CreateInputLayout(elements, 2, vsCode->GetBufferPointer(), vsCode->GetBufferSize(), &layout_);
    Keep(layout_);
    vsCode->Release();
    shaders_[0] = Keep(vs);
    struct Stage {
        const char* profile;
        const char* entry;
        int slot;
    };
    // The slot is the index into shaders_ and must match the order Bind reads: 1 hull, 2 domain, 3
    // geometry, 4 pixel, 5 compute. The vertex shader took index 0 above.
    for (const Stage& stage : {Stage{"hs_5_0", "HS", 1}, Stage{"ds_5_0", "DS", 2}, Stage{"gs_5_0", "GS", 3},
                               Stage{"ps_5_0", "PS", 4}, Stage{"cs_5_0", "CS", 5}}) {
        if (stage.slot == 5 && !unorderedAccess) continue;
        ID3DBlob* code = StageCode(stage.profile, stage.entry);
        const void* bytes = code->GetBufferPointer();
        const SIZE_T size = code->GetBufferSize();
        switch (stage.slot) {
        // The interface pointer is written straight into the base-typed array entry. Bind casts
        // each entry back to the type created here, so a case and its index must change together.
        case 1: device->CreateHullShader(bytes, size, nullptr, reinterpret_cast<ID3D11HullShader**>(&shaders_[1])); break;
        case 2: device->CreateDomainShader(bytes, size, nullptr, reinterpret_cast<ID3D11DomainShader**>(&shaders_[2])); break;
        case 3: device->CreateGeometryShader(bytes, size, nullptr, reinterpret_cast<ID3D11GeometryShader**>(&shaders_[3])); break;
        case 4: device->CreatePixelShader(bytes, size, nullptr, reinterpret_cast<ID3D11PixelShader**>(&shaders_[4])); break;
        case 5: device->CreateComputeShader(bytes, size, nullptr, reinterpret_cast<ID3D11ComputeShader**>(&shaders_[5])); break;
        }
        Keep(shaders_[stage.slot]);
        code->Release();
    }

    // Wireframe, front culling, counter-clockwise fronts, a depth bias of 2, no depth clipping and
    // scissoring on: each of these differs from the default rasterizer state.
    const D3D11_RASTERIZER_DESC raster = {D3D11_FILL_WIREFRAME, D3D11_CULL_FRONT, TRUE, 2, 0.0f, 0.0f, FALSE, TRUE, FALSE, FALSE};
    device->CreateRasterizerState(&raster, &rasterizer_);
    Keep(rasterizer_);
    D3D11_DEPTH_STENCIL_DESC depth = {};
    depth.DepthEnable = FALSE;
    depth.DepthFunc = D3D11_COMPARISON_ALWAYS;
    depth.StencilEnable = TRUE;
    // The masks split the stencil byte: comparison reads the low four bits, while writes reach
    // only the high four. With the reference 3 that Bind sets, a stored 0x53 compares equal
    // because its low half is 3.
    depth.StencilReadMask = 0x0f;
    depth.StencilWriteMask = 0xf0;
    depth.FrontFace = {D3D11_STENCIL_OP_INCR, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_EQUAL};
    depth.BackFace = depth.FrontFace;
    device->CreateDepthStencilState(&depth, &depthStencil_);
    Keep(depthStencil_);
    D3D11_BLEND_DESC blend = {};
    // Colour becomes source times destination, written to the red channel only. Independent
    // blending stays off, so these settings for target 0 hold for both render targets.
    blend.RenderTarget[0] = {TRUE, D3D11_BLEND_DEST_COLOR, D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_BLEND_ONE,
                             D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_COLOR_WRITE_ENABLE_RED};
    device->CreateBlendState(&blend, &blend_);
    Keep(blend_);
    D3D11_SAMPLER_DESC sampler = {D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_MIRROR, D3D11_TEXTURE_ADDRESS_MIRROR,
                                  D3D11_TEXTURE_ADDRESS_MIRROR, 0.0f, 1, D3D11_COMPARISON_NEVER, {0, 0, 0, 0}, 0.0f, 4.0f};
    device->CreateSamplerState(&sampler, &sampler_);
    Keep(sampler_);

    // Iterating by reference lets the view be written into targets_ itself. The texture and its
    // view are both kept, as each carries a reference of its own.
    for (ID3D11RenderTargetView*& target : targets_) {
        ID3D11Texture2D* texture = Keep(Texture(device, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET));
        device->CreateRenderTargetView(texture, nullptr, &target);
        Keep(target);
    }
    ID3D11Texture2D* depthTexture = Keep(Texture(device, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL));
    device->CreateDepthStencilView(depthTexture, nullptr, &depthView_);
    Keep(depthView_);
    ID3D11Texture2D* resourceTexture = Keep(Texture(device, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE));
    device->CreateShaderResourceView(resourceTexture, nullptr, &resource_);
    Keep(resource_);
    if (unorderedAccess) {
        D3D11_UNORDERED_ACCESS_VIEW_DESC view = {};
        view.Format = DXGI_FORMAT_R32_FLOAT;
        view.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
        // Two separate textures are used, so the output merger and the compute stage never hold
        // the same resource for writing at once.
        for (ID3D11UnorderedAccessView** out : {&outputView_, &computeView_}) {
            ID3D11Texture2D* texture = Keep(Texture(device, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_UNORDERED_ACCESS));
            device->CreateUnorderedAccessView(texture, &view, out);
            Keep(*out);
        }
    }
    Bind(context);
}

// Only sets state and creates nothing, so it may be repeated on any context of the same device.
// The context takes its own references to what is bound.
void HostPipeline::Bind(ID3D11DeviceContext* context) const
{
    // The first buffer starts 4 bytes in, with 20 bytes per vertex, so vertex 2 begins at 4 + 2 *
    // 20 = 44. The second goes to slot 3, leaving slots 1 and 2 untouched.
    const UINT strides[2] = {20, 8};
    const UINT offsets[2] = {4, 0};
    context->IASetVertexBuffers(0, 1, &vertexBuffers_[0], &strides[0], &offsets[0]);
    context->IASetVertexBuffers(3, 1, &vertexBuffers_[1], &strides[1], &offsets[1]);
    context->IASetIndexBuffer(indexBuffer_, DXGI_FORMAT_R16_UINT, 8);
    context->IASetInputLayout(layout_);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP);
    context->RSSetState(rasterizer_);
    const D3D11_VIEWPORT viewports[2] = {{1, 2, 30, 40, 0.1f, 0.9f}, {5, 6, 7, 8, 0, 1}};
    context->RSSetViewports(2, viewports);
    const D3D11_RECT scissors[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    context->RSSetScissorRects(2, scissors);
    // The stencil reference 3, like the blend factor and sample mask below, is context state and
    // not part of the state object, so it has to be restored separately.
    context->OMSetDepthStencilState(depthStencil_, 3);
    const FLOAT factor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    context->OMSetBlendState(blend_, factor, 0xf0f0f0f0);
    if (outputView_) {
        const UINT counts[1] = {~0u};
        // Views for the output merger share slot numbers with render targets. Two targets take
        // slots 0 and 1, so the first free slot for the unordered-access view is 2. A count of ~0u
        // leaves a hidden counter as it is.
        context->OMSetRenderTargetsAndUnorderedAccessViews(2, targets_, depthView_, 2, 1, &outputView_, counts);
    } else {
        context->OMSetRenderTargets(2, targets_, depthView_);
    }
    const UINT streamOffsets[1] = {0};
    context->SOSetTargets(1, &streamOut_, streamOffsets);
    ID3D11Buffer* buffers[2] = {constants_, constants_};
    ID3D11SamplerState* samplers[2] = {sampler_, sampler_};
    ID3D11ShaderResourceView* resources[2] = {resource_, resource_};
    context->VSSetShader(static_cast<ID3D11VertexShader*>(shaders_[0]), nullptr, 0);
    context->HSSetShader(static_cast<ID3D11HullShader*>(shaders_[1]), nullptr, 0);
    context->DSSetShader(static_cast<ID3D11DomainShader*>(shaders_[2]), nullptr, 0);
    context->GSSetShader(static_cast<ID3D11GeometryShader*>(shaders_[3]), nullptr, 0);
    context->PSSetShader(static_cast<ID3D11PixelShader*>(shaders_[4]), nullptr, 0);
    context->CSSetShader(static_cast<ID3D11ComputeShader*>(shaders_[5]), nullptr, 0);
    // A stage has 14 constant buffer slots, 16 sampler slots and 128 resource slots, hence the
    // last indices 13, 15 and 127 in these three loops.
    for (UINT slot : {0u, 13u}) {
        context->VSSetConstantBuffers(slot, 1, buffers);
        context->HSSetConstantBuffers(slot, 1, buffers);
        context->DSSetConstantBuffers(slot, 1, buffers);
        context->GSSetConstantBuffers(slot, 1, buffers);
        context->PSSetConstantBuffers(slot, 1, buffers);
        context->CSSetConstantBuffers(slot, 1, buffers);
    }
    for (UINT slot : {0u, 15u}) {
        context->VSSetSamplers(slot, 1, samplers);
        context->HSSetSamplers(slot, 1, samplers);
        context->DSSetSamplers(slot, 1, samplers);
        context->GSSetSamplers(slot, 1, samplers);
        context->PSSetSamplers(slot, 1, samplers);
        context->CSSetSamplers(slot, 1, samplers);
    }
    for (UINT slot : {0u, 127u}) {
        context->VSSetShaderResources(slot, 1, resources);
        context->HSSetShaderResources(slot, 1, resources);
        context->DSSetShaderResources(slot, 1, resources);
        context->GSSetShaderResources(slot, 1, resources);
        context->PSSetShaderResources(slot, 1, resources);
        context->CSSetShaderResources(slot, 1, resources);
    }
    if (computeView_) {
        const UINT counts[1] = {~0u};
        context->CSSetUnorderedAccessViews(1, 1, &computeView_, counts);
    }
}

void HostPipeline::Release()
{
    // Every pointer below is one of the objects.
    for (IUnknown* object : objects_) object->Release();
    // Clearing the list makes a second Release do nothing, which the destructor relies on after an
    // explicit one.
    objects_.clear();
}

} // namespace MarovaTest
