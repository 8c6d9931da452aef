/*
 * Drives a D3D11 device and its immediate context through their COM interfaces and checks what
 * they return, the messages they log and the reference counts they leave. A typical test makes a
 * valid or deliberately wrong call, then compares the HRESULT with the text from TakeErrors, which
 * hands over the messages gathered since it was last called. A message left untaken would
 * therefore turn up in a later check. The D3D11Test helpers read what the interfaces do not show,
 * such as internal references, while D3DTest makes chosen calls fail.
 */
#include "support/HeadlessDevice.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// A valid 64-byte description with no CPU access, misc flags or stride. It has a name because
// CreateBuffer takes its address, here and in the injected failure test.
const D3D11_BUFFER_DESC kVertexBuffer{64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};

} // namespace

using DeviceTest = HeadlessDevice;

// Runs a table of descriptions through CreateBuffer. A refused row must yield exactly one message,
// so a new row should break a single rule.
TEST_F(DeviceTest, BufferDescriptionsAreCheckedAsTheRunTimeDoes)
{
    struct Case {
        D3D11_BUFFER_DESC desc;
        // Tells the two IMMUTABLE rows apart: their descriptions are equal, and just the one with
        // data is accepted.
        bool withData;
        const char* error;  // nullptr: accepted
    };
    // Sizes are picked around the divisibility rules. For constant buffers 48 is 3 * 16 and
    // passes, while 40 leaves 8 over. For a stride of 8, 64 holds 8 elements and 60 leaves 4 over.
    // The row mixing structured and raw flags uses stride 4, which divides 64, so the mix is its
    // sole error.
    const Case cases[] = {
        {kVertexBuffer, false, nullptr},
        {{0, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0}, false, "ByteWidth is 0"},
        {{64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0}, false, "DEFAULT usage allows no CPU access"},
        {{64, D3D11_USAGE_IMMUTABLE, D3D11_BIND_INDEX_BUFFER, 0, 0, 0}, false, "IMMUTABLE resources need initial data"},
        {{64, D3D11_USAGE_IMMUTABLE, D3D11_BIND_INDEX_BUFFER, 0, 0, 0}, true, nullptr},
        {{64, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0}, false, nullptr},
        {{64, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_READ, 0, 0}, false, "DYNAMIC usage needs CPU write access"},
        {{64, D3D11_USAGE_DYNAMIC, D3D11_BIND_UNORDERED_ACCESS, D3D11_CPU_ACCESS_WRITE, 0, 0}, false, "cannot be written by the GPU"},
        {{64, D3D11_USAGE_STAGING, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_READ, 0, 0}, false, "STAGING resources cannot be bound"},
        {{64, D3D11_USAGE_STAGING, 0, 0, 0, 0}, false, "STAGING resources need CPU access"},
        {{48, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0}, false, nullptr},
        {{40, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0}, false, "multiple of 16"},
        {{48, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER | D3D11_BIND_SHADER_RESOURCE, 0, 0, 0}, false, "cannot have other bindings"},
        {{64, D3D11_USAGE_DYNAMIC, D3D11_BIND_SHADER_RESOURCE, D3D11_CPU_ACCESS_WRITE, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 8}, false, nullptr},
        {{60, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 8}, false, "multiple of StructureByteStride"},
        {{64, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 0}, false, "StructureByteStride"},
        {{64, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0,
          D3D11_RESOURCE_MISC_BUFFER_STRUCTURED | D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 4}, false, "cannot allow raw views"},
        {{64, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS, 0, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 0}, false, nullptr},
    };
    // Must be at least as long as the ByteWidth of a row that passes data, since that many bytes
    // are read from it.
    const unsigned char data[64] = {};
    for (const Case& c : cases) {
        // Both pitches are 0 because they have no meaning for a buffer.
        D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
        ID3D11Buffer* buffer = nullptr;
        HRESULT result = device->CreateBuffer(&c.desc, c.withData ? &initial : nullptr, &buffer);
        // Taken on every pass, so that one row's message is not counted against the next.
        std::vector<std::string> errors = TakeErrors();
        if (!c.error) {
            EXPECT_EQ(result, S_OK);
            EXPECT_THAT(errors, IsEmpty());
            // Stops the test here, as the Release below would otherwise go through a null pointer.
            ASSERT_NE(buffer, nullptr);
            buffer->Release();
        } else {
            EXPECT_EQ(result, E_INVALIDARG) << c.error;
            EXPECT_EQ(buffer, nullptr);
            // Has to be an ASSERT: errors[0] is read next. The streamed text tells which row
            // failed.
            ASSERT_EQ(errors.size(), 1u) << c.error;
            EXPECT_THAT(errors[0], HasSubstr(c.error));
        }
    }
    // A null output only validates.
    EXPECT_EQ(device->CreateBuffer(&kVertexBuffer, nullptr, nullptr), S_FALSE);
}

TEST_F(DeviceTest, FeatureLevelsLimitWhatCanBeMade)
{
    D3D11Test::DeviceOptions options;
    options.featureLevel = D3D_FEATURE_LEVEL_10_0;
    Recreate(options);
    // Confirms the lower level took effect before the limits below are blamed on it.
    EXPECT_EQ(device->GetFeatureLevel(), D3D_FEATURE_LEVEL_10_0);
    D3D11_TEXTURE2D_DESC desc{64, 64, 1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, {1, 0}, D3D11_USAGE_DEFAULT,
                              D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS, 0, 0};
    ID3D11Texture2D* texture = nullptr;
    EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), E_INVALIDARG);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("unordered access needs feature level 11_0")));
    // Removing the unordered access flag clears the first error, so the width is the one thing
    // left to refuse. 16384 is allowed at level 11_0 but is twice the 8192 of level 10_0.
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    desc.Width = 16384;
    EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), E_INVALIDARG);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("1 to 8192")));

    // D3D11CreateDevice takes the first level asked for.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_9_3, D3D_FEATURE_LEVEL_11_0};
    ID3D11Device* other = nullptr;
    D3D_FEATURE_LEVEL chosen{};
    ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &other, &chosen, nullptr), S_OK);
    // The lower level is listed first on purpose: picking the highest of the two would give 11_0
    // and fail here.
    EXPECT_EQ(chosen, D3D_FEATURE_LEVEL_9_3);
    EXPECT_EQ(other->GetFeatureLevel(), D3D_FEATURE_LEVEL_9_3);
    other->Release();
}

TEST_F(DeviceTest, TexturesAndViewsDescribeWhatTheyHold)
{
    // Generating mips requires both the shader resource and the render target binding.
    ID3D11Texture2D* texture = MakeTexture(100, 30, DXGI_FORMAT_R32G32B32A32_FLOAT,
                                           D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET, D3D11_USAGE_DEFAULT, 0, 0,
                                           D3D11_RESOURCE_MISC_GENERATE_MIPS);
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    // The longer side sets the count: widths run 100, 50, 25, 12, 6, 3, 1, which is seven levels.
    // The height reaches 1 at level 4 and stays there.
    EXPECT_EQ(desc.MipLevels, 7u);  // 100x30 down to 1x1
    // Rows are padded beyond their texels, so code that ignores the pitch fails.
    EXPECT_EQ(D3D11Test::RowPitch(texture, 0), 1600u + 64u);
    // Level 3 is 100 >> 3 = 12 texels wide at 16 bytes each, so 192 bytes plus 64 of padding make
    // 256.
    EXPECT_EQ(D3D11Test::RowPitch(texture, 3), 12u * 16u + 64u);

    ID3D11ShaderResourceView* view = nullptr;
    // With no description the view takes the texture's own format and its full mip chain, as the
    // checks below show.
    ASSERT_EQ(device->CreateShaderResourceView(texture, nullptr, &view), S_OK);
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc;
    view->GetDesc(&viewDesc);
    EXPECT_EQ(viewDesc.Format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    EXPECT_EQ(viewDesc.ViewDimension, D3D11_SRV_DIMENSION_TEXTURE2D);
    EXPECT_EQ(viewDesc.Texture2D.MipLevels, 7u);

    // The view keeps its texture alive through an internal reference.
    EXPECT_EQ(D3D11Test::InternalRefCount(texture), 1u);
    // Public and internal references are counted apart. Release returns the public count, which is
    // 0 here although the view still keeps the object alive.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_FALSE(D3D11Test::IsReleased(texture));
    ID3D11Resource* resource = nullptr;
    // GetResource hands out a new public reference, raising the count from 0 to 1, and the
    // successful QueryInterface makes it 2. The refused one for ID3D11Buffer adds nothing.
    view->GetResource(&resource);
    ID3D11Texture2D* again = nullptr;
    ASSERT_EQ(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, texture);
    ID3D11Buffer* notBuffer = nullptr;
    EXPECT_EQ(resource->QueryInterface(IID_ID3D11Buffer, reinterpret_cast<void**>(&notBuffer)), E_NOINTERFACE);
    EXPECT_EQ(D3D11Test::RefCount(texture), 2u);
    resource->Release();
    again->Release();
    // The two releases above end the public references; this one drops the view's internal
    // reference, the last, and the texture goes with it.
    view->Release();
    EXPECT_TRUE(D3D11Test::IsReleased(texture));

    struct Case {
        D3D11_SHADER_RESOURCE_VIEW_DESC desc;
        const char* error;
    };
    // A typeless 32-bit format can be viewed as R32_FLOAT, but not as R16_FLOAT, whose texels are
    // half the size.
    ID3D11Texture2D* single = MakeTexture(8, 8, DXGI_FORMAT_R32_TYPELESS, D3D11_BIND_SHADER_RESOURCE);
    D3D11_SHADER_RESOURCE_VIEW_DESC ok{};
    ok.Format = DXGI_FORMAT_R32_FLOAT;
    ok.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    // Starts at mip 0 and spans one level, which is the whole of this texture.
    ok.Texture2D = {0, 1};
    // Each variant copies the accepted description and changes one field, so its message can be
    // traced to that field.
    D3D11_SHADER_RESOURCE_VIEW_DESC wrongFormat = ok;
    wrongFormat.Format = DXGI_FORMAT_R16_FLOAT;
    D3D11_SHADER_RESOURCE_VIEW_DESC tooManyMips = ok;
    tooManyMips.Texture2D.MipLevels = 2;
    D3D11_SHADER_RESOURCE_VIEW_DESC bufferView = ok;
    bufferView.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    for (const Case& c : {Case{ok, nullptr}, Case{wrongFormat, "cannot view"}, Case{tooManyMips, "outside the texture"},
                          Case{bufferView, "a buffer view of a texture"}}) {
        ID3D11ShaderResourceView* made = nullptr;
        HRESULT result = device->CreateShaderResourceView(single, &c.desc, &made);
        std::vector<std::string> errors = TakeErrors();
        if (!c.error) {
            EXPECT_EQ(result, S_OK);
            made->Release();
        } else {
            EXPECT_EQ(result, E_INVALIDARG);
            EXPECT_THAT(errors, ElementsAre(HasSubstr(c.error)));
        }
    }
    // A typeless texture needs a described view; one not bound as a shader resource gets none.
    EXPECT_EQ(device->CreateShaderResourceView(single, nullptr, &view), E_INVALIDARG);
    // Made with no bind flags, since a staging resource may not have any.
    ID3D11Texture2D* staging = MakeTexture(8, 8, DXGI_FORMAT_R32_FLOAT, 0, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ);
    EXPECT_EQ(device->CreateShaderResourceView(staging, nullptr, &view), E_INVALIDARG);
    // Takes the messages of both refused calls together, in the order the calls were made.
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("needs a description"), HasSubstr("D3D11_BIND_SHADER_RESOURCE")));
    single->Release();
    staging->Release();
}

TEST_F(DeviceTest, RawAndStructuredBufferViews)
{
    // 4 * 96 = 384 bytes, which a raw view counts as 96 elements of 4 bytes.
    ID3D11Buffer* raw = MakeBuffer(4 * 96, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS, D3D11_USAGE_DEFAULT, 0,
                                   nullptr, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS);
    D3D11_SHADER_RESOURCE_VIEW_DESC srv{};
    srv.Format = DXGI_FORMAT_R32_TYPELESS;
    // A raw shader resource view needs the BUFFEREX dimension, because the plain BUFFER one has no
    // flags. The unordered access view below has its raw flag in the plain form.
    srv.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
    srv.BufferEx = {0, 96, D3D11_BUFFEREX_SRV_FLAG_RAW};
    ID3D11ShaderResourceView* srvView = nullptr;
    EXPECT_EQ(device->CreateShaderResourceView(raw, &srv, &srvView), S_OK);
    D3D11_UNORDERED_ACCESS_VIEW_DESC uav{};
    uav.Format = DXGI_FORMAT_R32_TYPELESS;
    uav.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    // One element too many: 97 * 4 = 388 bytes against 384.
    uav.Buffer = {0, 97, D3D11_BUFFER_UAV_FLAG_RAW};
    ID3D11UnorderedAccessView* uavView = nullptr;
    EXPECT_EQ(device->CreateUnorderedAccessView(raw, &uav, &uavView), E_INVALIDARG);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("exceed the buffer's 96")));
    // Changes just the count, showing that the rest of the description was valid.
    uav.Buffer.NumElements = 96;
    EXPECT_EQ(device->CreateUnorderedAccessView(raw, &uav, &uavView), S_OK);

    // Ten structures of 8 bytes each.
    ID3D11Buffer* structured = MakeBuffer(8 * 10, D3D11_BIND_SHADER_RESOURCE, D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE, nullptr,
                                          D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, 8);
    D3D11_SHADER_RESOURCE_VIEW_DESC typed{};
    // This format is also 8 bytes wide, so the refusal comes from giving a structured buffer a
    // typed format and not from a size mismatch.
    typed.Format = DXGI_FORMAT_R32G32_FLOAT;
    typed.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    typed.Buffer.FirstElement = 0;
    typed.Buffer.NumElements = 10;
    ID3D11ShaderResourceView* structuredView = nullptr;
    EXPECT_EQ(device->CreateShaderResourceView(structured, &typed, &structuredView), E_INVALIDARG);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("needs DXGI_FORMAT_UNKNOWN")));
    typed.Format = DXGI_FORMAT_UNKNOWN;
    EXPECT_EQ(device->CreateShaderResourceView(structured, &typed, &structuredView), S_OK);
    // The list type is spelled out because pointers to different interfaces in plain braces would
    // not deduce a common type.
    for (IUnknown* object : std::initializer_list<IUnknown*>{srvView, uavView, structuredView, raw, structured}) object->Release();
}

TEST_F(DeviceTest, EqualStateDescriptionsShareOneObject)
{
    D3D11_RASTERIZER_DESC solid{D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0, 0, TRUE, FALSE, TRUE, TRUE};
    ID3D11RasterizerState* first = nullptr;
    ID3D11RasterizerState* second = nullptr;
    ASSERT_EQ(device->CreateRasterizerState(&solid, &first), S_OK);
    ASSERT_EQ(device->CreateRasterizerState(&solid, &second), S_OK);
    EXPECT_EQ(first, second);
    // One object, but each successful create added a reference, so each caller still owes its own
    // Release.
    EXPECT_EQ(D3D11Test::RefCount(first), 2u);
    // A single changed field is enough to get a separate object.
    solid.FrontCounterClockwise = TRUE;
    ID3D11RasterizerState* third = nullptr;
    ASSERT_EQ(device->CreateRasterizerState(&solid, &third), S_OK);
    EXPECT_NE(third, first);
    // first and second are the same pointer; the two calls pay back the two references.
    first->Release();
    second->Release();
    third->Release();
    // Once released, an equal description makes a new object.
    ASSERT_EQ(device->CreateRasterizerState(&solid, &first), S_OK);
    EXPECT_EQ(D3D11Test::RefCount(first), 1u);
    first->Release();

    D3D11_BLEND_DESC blend{};
    // The fifth value is the source factor for alpha. SRC_COLOR is a colour factor and is not
    // allowed there, while the colour factors before it are fine.
    blend.RenderTarget[0] = {TRUE, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_OP_ADD, D3D11_BLEND_SRC_COLOR,
                             D3D11_BLEND_ZERO, D3D11_BLEND_OP_ADD, D3D11_COLOR_WRITE_ENABLE_ALL};
    ID3D11BlendState* state = nullptr;
    EXPECT_EQ(device->CreateBlendState(&blend, &state), E_INVALIDARG);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("colour blend factor for alpha")));
}

// Leaves objects referenced in different ways, releases the device and checks the report it logs.
TEST_F(DeviceTest, ReleasingTheDeviceReportsWhatIsStillReferenced)
{
    ID3D11Buffer* kept = MakeBuffer(64, D3D11_BIND_VERTEX_BUFFER);
    D3D11Test::SetName(kept, "grid vertices");
    ID3D11Texture2D* texture = MakeTexture(4, 4, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_SHADER_RESOURCE);
    ID3D11ShaderResourceView* view = nullptr;
    device->CreateShaderResourceView(texture, nullptr, &view);
    texture->Release();  // held by the view only
    ID3D11Buffer* bound = MakeBuffer(64, D3D11_BIND_VERTEX_BUFFER);
    UINT stride = 16, offset = 0;
    context->IASetVertexBuffers(0, 1, &bound, &stride, &offset);
    bound->Release();  // merely bound: not a leak

    // Counts kept and bound: the binding keeps the second buffer alive after its public reference
    // is gone.
    EXPECT_EQ(D3D11Test::LiveObjectCount(device, "ID3D11Buffer"), 2u);
    // The context goes first so that the device's Release can return 0. The bound buffer is then
    // absent from the report.
    context->Release();
    // Cleared because the fixture's member would otherwise keep pointing at a released object.
    context = nullptr;
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    std::vector<std::string> errors = TakeErrors();
    // Three objects and a closing summary. The objects are listed in the order they were made:
    // buffer, texture, view.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_THAT(errors[0], HasSubstr("live ID3D11Buffer 'grid vertices'"));
    EXPECT_THAT(errors[0], HasSubstr("Refcount: 1, IntRef: 0"));
    EXPECT_THAT(errors[1], HasSubstr("live ID3D11Texture2D"));
    // No public reference is left and the view holds the internal one, so this entry is a result
    // of the leaked view.
    EXPECT_THAT(errors[1], HasSubstr("Refcount: 0, IntRef: 1"));
    EXPECT_THAT(errors[2], HasSubstr("live ID3D11ShaderResourceView"));
    EXPECT_THAT(errors[3], HasSubstr("3 object(s) still referenced"));
}

TEST_F(DeviceTest, OverReleaseAndUseAfterReleaseAreReported)
{
    ID3D11Buffer* buffer = MakeBuffer(64, D3D11_BIND_VERTEX_BUFFER);
    EXPECT_EQ(buffer->Release(), 0u);
    // A Release too many returns 0 again instead of wrapping below zero, and logs a message.
    EXPECT_EQ(buffer->Release(), 0u);
    UINT stride = 16, offset = 0;
    context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    // The released buffer is refused, which leaves the slot empty.
    EXPECT_EQ(D3D11Test::CaptureState(context).vertexBuffers[0], nullptr);
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("ID3D11Buffer::Release: the object was already released"),
                                          HasSubstr("IASetVertexBuffers: ID3D11Buffer was already released")));
}

TEST_F(DeviceTest, InjectedFailuresHitTheChosenCall)
{
    // Fails the second call alone: the first and third succeed.
    D3DTest::ScopedFailure failure("ID3D11Device::CreateBuffer", 2);
    ID3D11Buffer* first = nullptr;
    ID3D11Buffer* second = nullptr;
    ID3D11Buffer* third = nullptr;
    EXPECT_EQ(device->CreateBuffer(&kVertexBuffer, nullptr, &first), S_OK);
    EXPECT_EQ(device->CreateBuffer(&kVertexBuffer, nullptr, &second), E_OUTOFMEMORY);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(device->CreateBuffer(&kVertexBuffer, nullptr, &third), S_OK);
    // The failed call is counted too, hence 3 calls with 1 injected failure.
    EXPECT_EQ(D3DTest::CallCount("ID3D11Device::CreateBuffer"), 3u);
    EXPECT_EQ(D3DTest::InjectedFailures("ID3D11Device::CreateBuffer"), 1u);
    first->Release();
    third->Release();

    // The 1 is the first call to fail, and the 0 removes the limit on how many follow.
    D3DTest::FailCall("ID3D11DeviceContext::Map", 1, 0);  // every call from now on
    ID3D11Buffer* dynamic = MakeBuffer(64, D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE);
    D3D11_MAPPED_SUBRESOURCE mapped;
    EXPECT_EQ(context->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), E_OUTOFMEMORY);
    // Repeated to show that the failure does not wear off after one hit.
    EXPECT_EQ(context->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), E_OUTOFMEMORY);
    // A failed Map leaves the buffer unmapped, so no Unmap is due before the Release.
    EXPECT_FALSE(D3D11Test::IsMapped(dynamic));
    dynamic->Release();
}
