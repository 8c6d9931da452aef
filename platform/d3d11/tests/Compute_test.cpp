/*
 * Checks compute shaders and the FFT library on two kinds of device: the default one refuses both,
 * and one made with recordComputeWork accepts them and logs what it is asked to do. The second
 * test follows the order that a transform needs: create it, make buffers of the sizes it reports,
 * attach them, then transform. It judges by return codes, messages and the log, and does not look
 * at buffer contents.
 */
#include "support/HeadlessDevice.h"

#include <HalvaneD3D11/d3dcsx.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The shader writes to u0, the slot at which the recording test binds a view before its dispatch.
const char* const kWater = R"(
cbuffer Constants : register(b0) { float time; uint nx; uint ny; float depth; };
StructuredBuffer<float2> h0 : register(t0);
RWByteAddressBuffer spectra : register(u0);
[numthreads(16, 16, 1)]
void ProcessWater(uint3 id : SV_DispatchThreadID) { spectra.Store(id.x * 4, asuint(h0[id.x].x * time)); }
)";

// Describes three complex nx by ny fields transformed together. The mask selects the first two
// dimensions only, so the third, of length 3, acts as a batch count. For 64 by 32 that is 64 * 32
// * 3 = 6144 complex values, or 12288 floats.
D3DX11_FFT_DESC ThreeFields(UINT nx, UINT ny)
{
    D3DX11_FFT_DESC desc{};
    desc.NumDimensions = 3;
    desc.ElementLengths[0] = nx;
    desc.ElementLengths[1] = ny;
    desc.ElementLengths[2] = 3;
    desc.DimensionMask = D3DX11_FFT_DIM_MASK_2D;
    desc.Type = D3DX11_FFT_DATA_TYPE_COMPLEX;
    return desc;
}

} // namespace

using ComputeTest = HeadlessDevice;

TEST_F(ComputeTest, ADefaultDeviceRunsNoComputeWork)
{
    std::string errors;
    // Compiling needs no compute support, so the default device gets as far as valid bytecode and
    // the refusal below comes from creating the shader.
    ID3DBlob* code = Compile(kWater, "cs_5_0", "ProcessWater", {}, &errors);
    ASSERT_NE(code, nullptr) << errors;
    ID3D11ComputeShader* shader = nullptr;
    EXPECT_EQ(device->CreateComputeShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader), E_NOTIMPL);
    EXPECT_EQ(shader, nullptr);
    code->Release();
    D3DX11_FFT_DESC desc = ThreeFields(64, 64);
    D3DX11_FFT_BUFFER_INFO info;
    ID3DX11FFT* fft = nullptr;
    EXPECT_EQ(D3DX11CreateFFT(context, &desc, 0, &info, &fft), E_NOTIMPL);
    EXPECT_TRUE(D3DTest::DebugMessagesContain("runs no compute"));
}

TEST_F(ComputeTest, ARecordingDeviceKeepsDispatchesAndTransforms)
{
    D3D11Test::DeviceOptions options;
    options.recordComputeWork = true;
    // The new device must be in place before anything is created, because Direct3D objects belong
    // to the device that made them.
    Recreate(options);
    ID3DBlob* code = Compile(kWater, "cs_5_0", "ProcessWater");
    ID3D11ComputeShader* shader = nullptr;
    ASSERT_EQ(device->CreateComputeShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader), S_OK);
    code->Release();
    // A vertex-shader entry point cannot be made into a compute shader.
    ID3DBlob* vertex = Compile("float4 VS() : SV_Position { return 0; }", "vs_5_0", "VS");
    ID3D11ComputeShader* wrong = nullptr;
    EXPECT_EQ(device->CreateComputeShader(vertex->GetBufferPointer(), vertex->GetBufferSize(), nullptr, &wrong), E_INVALIDARG);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("the code is a vertex shader (vs_5_0)")));
    vertex->Release();

    D3DX11_FFT_DESC desc = ThreeFields(64, 32);
    D3DX11_FFT_BUFFER_INFO info;
    ID3DX11FFT* fft = nullptr;
    ASSERT_EQ(D3DX11CreateFFT(context, &desc, 0, &info, &fft), S_OK);
    ASSERT_EQ(info.NumTempBufferSizes, 2u);
    // 12288 floats: the whole data set, with two floats for each complex value.
    EXPECT_EQ(info.TempBufferFloatSizes[0], 64u * 32u * 3u * 2u);
    ASSERT_EQ(info.NumPrecomputeBufferSizes, 1u);

    // A raw view needs three things to agree: the misc flag on the buffer, the typeless R32 format
    // and the RAW flag on the view. Sizes come in floats, hence the factor 4 for bytes. A failed
    // ASSERT leaves only this lambda, not the test.
    auto rawBuffer = [&](UINT floats, ID3D11Buffer** buffer, ID3D11UnorderedAccessView** view) {
        *buffer = MakeBuffer(floats * 4, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS, D3D11_USAGE_DEFAULT, 0, nullptr,
                             D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS);
        D3D11_UNORDERED_ACCESS_VIEW_DESC uav{};
        uav.Format = DXGI_FORMAT_R32_TYPELESS;
        uav.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        uav.Buffer = {0, floats, D3D11_BUFFER_UAV_FLAG_RAW};
        ASSERT_EQ(device->CreateUnorderedAccessView(*buffer, &uav, view), S_OK);
    };
    // Entries 0 and 1 are the temporary buffers, 2 is the precompute buffer, 3 the input and 4 the
    // output. The attach call below relies on this order when it passes views and &views[2].
    ID3D11Buffer* buffers[5];
    ID3D11UnorderedAccessView* views[5];
    rawBuffer(info.TempBufferFloatSizes[0], &buffers[0], &views[0]);
    rawBuffer(info.TempBufferFloatSizes[1], &buffers[1], &views[1]);
    rawBuffer(info.PrecomputeBufferFloatSizes[0], &buffers[2], &views[2]);
    // 64 * 32 * 6 is again 12288 floats, enough for three complex fields.
    rawBuffer(64 * 32 * 6, &buffers[3], &views[3]);
    rawBuffer(64 * 32 * 6, &buffers[4], &views[4]);
    // Called before the attach on purpose, to see the transform refused.
    EXPECT_EQ(fft->InverseTransform(views[3], &views[4]), E_FAIL);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("no buffers were attached")));
    ASSERT_EQ(fft->AttachBuffersAndPrecompute(2, views, 1, &views[2]), S_OK);
    EXPECT_EQ(fft->SetInverseScale(1.0f), S_OK);
    // The output view is passed by address and can be written through, so a copy is handed over
    // and views[4] stays available for the comparison and the release.
    ID3D11UnorderedAccessView* output = views[4];
    ASSERT_EQ(fft->InverseTransform(views[3], &output), S_OK);
    EXPECT_EQ(output, views[4]);

    context->CSSetShader(shader, nullptr, 0);
    context->CSSetUnorderedAccessViews(0, 1, &views[3], nullptr);
    context->Dispatch(4, 2, 1);
    // The list must match exactly, so it also shows that the refused transform and SetInverseScale
    // leave no command behind.
    EXPECT_THAT(D3D11Test::CommandNames(context), ElementsAre("AttachBuffersAndPrecompute", "InverseTransform", "Dispatch"));
    std::vector<D3D11Test::DrawCall> calls = D3D11Test::DrawCalls(context);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].state.computeUnorderedAccessViews[0], views[3]);

    // Unbinds the shader and the view first, so that the releases below drop the last references.
    context->ClearState();
    fft->Release();
    shader->Release();
    for (int i = 0; i < 5; ++i) {
        views[i]->Release();
        buffers[i]->Release();
    }
}
