// The Direct3D 11 water model: its two textures, the CPU transform's arrays
// uploaded into them at their row pitch with the slope-foam mip levels, the
// water values at the grid's draw, the failures of each step, and the
// system copy of the host's height map.
#include "support/DirectX11Ocean.h"

#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/water/FFTWaterModelDirectX11.h"

#include <Marova/Configuration.h>

#include <cmath>

using namespace MarovaTest;
using Marova::FFTWaterModelDirectX11;

namespace {

// Fixture giving typed access to the ocean's water model. Model is an unchecked cast and needs a
// created ocean.
class FFTWaterModelTest : public DirectX11OceanTest {
protected:
    FFTWaterModelDirectX11* Model() const { return static_cast<FFTWaterModelDirectX11*>(ocean->GetWaterModel()); }

    D3D11_TEXTURE2D_DESC Description(ID3D11Texture2D* texture) const
    {
        D3D11_TEXTURE2D_DESC description;
        texture->GetDesc(&description);
        return description;
    }
};

} // namespace

TEST_F(FFTWaterModelTest, TheCPUTransformsArraysReachTheTexturesAtTheirPitchWithMipLevels)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    const Marova::FFTTextureDirectX11* displacement = Model()->GetDisplacementRecord();
    const Marova::FFTTextureDirectX11* slopeFoam = Model()->GetSlopeFoamRecord();
    const D3D11_TEXTURE2D_DESC displacementDescription = Description(displacement->texture);
    EXPECT_EQ(displacementDescription.Width, 32u);
    EXPECT_EQ(displacementDescription.Format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    // The displacement has a single level and can be mapped directly. Direct3D 11 generates mip
    // levels only for textures that can be render targets, which a dynamic one cannot, so the
    // slope foam is written through a staging texture and copied.
    EXPECT_EQ(displacementDescription.Usage, D3D11_USAGE_DYNAMIC);
    EXPECT_EQ(displacementDescription.MipLevels, 1u);
    const D3D11_TEXTURE2D_DESC slopeDescription = Description(slopeFoam->texture);
    // A 32-texel side halves through 32, 16, 8, 4, 2 and 1, which makes six levels.
    EXPECT_EQ(slopeDescription.MipLevels, 6u);
    EXPECT_EQ(slopeDescription.MiscFlags, static_cast<UINT>(D3D11_RESOURCE_MISC_GENERATE_MIPS));
    EXPECT_EQ(Description(slopeFoam->stagingTexture).Usage, D3D11_USAGE_STAGING);
    EXPECT_EQ(displacement->unorderedAccessView, nullptr);
    void* first = nullptr;
    void* second = nullptr;
    // The out-parameters receive the texture records, slope foam first, and not the Direct3D
    // textures themselves.
    Model()->GetTextures(first, second);
    EXPECT_EQ(first, slopeFoam);
    EXPECT_EQ(second, displacement);

    DrawOcean(2.5);

    // A packed row is 32 texels of 16 bytes, or 512. The pitch has to be larger for the comparison
    // below to catch an upload that ignores it.
    ASSERT_GT(D3D11Test::RowPitch(displacement->texture), 32u * 16) << "rows are padded";
    const std::vector<float> displaced = D3D11Test::ReadAs<float>(displacement->texture);
    const std::vector<float> slopes = D3D11Test::ReadAs<float>(slopeFoam->texture);
    const float* displacementArray = Model()->GetDisplacementArray();
    const float* slopeArray = Model()->GetSlopeFoamArray();
    float largest = 0.0f;
    for (int texel = 0; texel < 32 * 32; ++texel) {
        // The transform's displacement has three floats per texel and the texture four, so each
        // texel is widened on upload: texel 33 comes from floats 99 to 101 and lands at 132 to
        // 134.
        for (int c = 0; c < 3; ++c) ASSERT_EQ(displaced[texel * 4 + c], displacementArray[texel * 3 + c]) << texel;
        for (int c = 0; c < 4; ++c) ASSERT_EQ(slopes[texel * 4 + c], slopeArray[texel * 4 + c]) << texel;
        // Component 2 is tracked so that two all-zero arrays, which would also match, cannot pass.
        largest = std::max(largest, std::fabs(displacementArray[texel * 3 + 2]));
    }
    EXPECT_GT(largest, 0.1f) << "a 10 m/s wind raises waves";
    // Level 1 averages each two by two block of level 0.
    const std::vector<float> level1 = D3D11Test::ReadAs<float>(slopeFoam->texture, 1);
    ASSERT_EQ(level1.size(), 16u * 16 * 4);
    // The first block is texels 0 and 1 with the two below them, 32 and 33. At four floats per
    // texel their first components are at 0, 4, 128 and 132.
    const float mean = (slopes[0] + slopes[4] + slopes[32 * 4] + slopes[33 * 4]) / 4;
    EXPECT_NEAR(level1[0], mean, 1e-6f);

    const std::vector<D3D11Test::DrawCall> draws = DrawsWith("flat-fft.fx");
    ASSERT_EQ(draws.size(), 1u);
    const D3D11Test::EffectValues& values = *draws[0].effect;
    EXPECT_EQ(values.Resource("displacementMap"), displacement->shaderResourceView);
    EXPECT_EQ(values.Resource("slopeFoamMap"), slopeFoam->shaderResourceView);
    float x = 0, y = 0;
    Model()->GetGridSize(x, y);
    EXPECT_EQ(values.Values("textureSize"), (std::vector<float>{x, y, 0, 0}));
    EXPECT_FLOAT_EQ(values.Float("time"), 2.5f);
    EXPECT_FLOAT_EQ(values.Float("invDampingDistance"), 1.0f / Model()->GetDisplacementDampingDistance());
    EXPECT_GT(values.Float("invNoiseDistance"), 0.0f);

    DrawOcean(3.0);
    // A second frame on the same context and camera must not add another record.
    EXPECT_EQ(Model()->GetRecordCount(), 1u) << "the container's record is reused";
}

TEST_F(FFTWaterModelTest, AFailedMapLeavesNothingMappedAndSkipsTheDraw)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    // Failing the second Map is the harder case: the first texture is already mapped by then and
    // has to be unmapped on the way out.
    for (unsigned nth : {1u, 2u}) {
        // Both logs are cleared in each pass, so the message and the missing draw belong to this
        // failure alone.
        D3D11Test::ClearLog(context);
        messages.debug.clear();
        {
            D3DTest::ScopedFailure failure("ID3D11DeviceContext::Map", nth);
            DrawOcean(1.0);
        }
        EXPECT_TRUE(messages.DebugContains("Failed to map textures for writing.")) << nth;
        EXPECT_FALSE(D3D11Test::IsMapped(Model()->GetDisplacementRecord()->texture));
        EXPECT_FALSE(D3D11Test::IsMapped(Model()->GetSlopeFoamRecord()->stagingTexture));
        EXPECT_TRUE(DrawsWith("flat-fft.fx").empty());
    }
    DrawOcean(1.5);
    // The log was last cleared before a frame that drew no grid, so the single draw found is this
    // one.
    EXPECT_EQ(DrawsWith("flat-fft.fx").size(), 1u) << "the next frame draws again";
}

TEST_F(FFTWaterModelTest, EveryTextureFailureIsReportedAndLeavesNoWaterModel)
{
    struct Case {
        const char* call;
        unsigned nth;  // counted from the water model's first texture
        const char* message;
    };
    // Each function's calls are counted separately. The staging texture is the third texture but
    // has no view, so only two view failures exist.
    const Case cases[] = {
        {"ID3D11Device::CreateTexture2D", 1, "CreateTexture2D failed for the displacement texture."},
        {"ID3D11Device::CreateShaderResourceView", 1, "CreateShaderResourceView failed for the displacement texture."},
        {"ID3D11Device::CreateTexture2D", 2, "CreateTexture2D failed for the slopeFoamTexture"},
        {"ID3D11Device::CreateShaderResourceView", 2, "CreateShaderResourceView failed for the slopeFoamTexture."},
        {"ID3D11Device::CreateTexture2D", 3, "CreateTexture2D failed on the slopeFoamTexture's staging texture."},
    };
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    const Marova::WaterModelInitRecord record{false, false, ocean->GetProjectedGrid()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.debug.clear();
        // Built before the failure is armed, so that the count starts with Initialize.
        FFTWaterModelDirectX11* model = new FFTWaterModelDirectX11(environment.get(), Marova::JONSWAP, 0);
        {
            D3DTest::ScopedFailure failure(c.call, c.nth);
            EXPECT_FALSE(model->Initialize(record, false));
        }
        EXPECT_TRUE(messages.DebugContains(c.message)) << messages.DebugText();
        // Runs the destructor on a model that stopped part way, so it has to cope with whichever
        // textures and views were never made.
        delete model;
    }
}

TEST_F(FFTWaterModelTest, TheHostsHeightMapIsCopiedAtItsPitchOnlyFromR32Float)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    std::vector<float> heights(8 * 4);
    // Every sample differs from the others, so a wrong row or column shows in the value read.
    for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>(i) - 10.0f;
    ID3D11Texture2D* texture = MakeTexture(8, 4, DXGI_FORMAT_R32_FLOAT, D3D11_BIND_SHADER_RESOURCE);
    D3D11Test::WriteSubresource(texture, 0, heights.data());
    ID3D11ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(texture, nullptr, &view), S_OK);
    // Texture coordinates 0..1 over world x and y 0..80, 0..40.
    Marova::Matrix4 worldToTexture;
    worldToTexture.elem[0][0] = 1.0 / 80.0;
    worldToTexture.elem[1][1] = 1.0 / 40.0;
    Marova::Camera* camera = environment->GetDefaultCamera();
    environment->SetHeightMap(Marova::AsTextureHandle(view), &worldToTexture, nullptr, camera);

    EXPECT_TRUE(Model()->HasHeightMap(camera));
    // Column 3, row 2: sample 2 * 8 + 3.
    EXPECT_FLOAT_EQ(Model()->SampleHeightMap(Marova::Vector3(35, 25, 0), 99.0f, camera), 19.0f - 10.0f);
    // x = -5 maps to -0.0625, outside the map, and the 99 passed in comes back with its sign
    // reversed.
    EXPECT_FLOAT_EQ(Model()->SampleHeightMap(Marova::Vector3(-5, 25, 0), 99.0f, camera), -99.0f);

    // This format also takes four bytes per texel, so only the check of the format itself can tell
    // it from R32_FLOAT.
    ID3D11Texture2D* rgba = MakeTexture(8, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
    ID3D11ShaderResourceView* rgbaView = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(rgba, nullptr, &rgbaView), S_OK);
    environment->SetHeightMap(Marova::AsTextureHandle(rgbaView), &worldToTexture, nullptr, camera);
    EXPECT_TRUE(messages.DebugContains("Height map not in expected R32_FLOAT format; system copy failed."));
    // A refused map also discards the copy made earlier, so no heights of the previous map are
    // sampled.
    EXPECT_FALSE(Model()->HasHeightMap(camera));

    // The copy is made again so that the null handle below has something to empty.
    environment->SetHeightMap(Marova::AsTextureHandle(view), &worldToTexture, nullptr, camera);
    ASSERT_TRUE(Model()->HasHeightMap(camera));
    environment->SetHeightMap(0, &worldToTexture, nullptr, camera);
    EXPECT_FALSE(Model()->HasHeightMap(camera)) << "no view empties the copy";
    // The ocean goes before the views that were handed to the environment as height maps.
    DeleteOcean();
    for (IUnknown* object : std::initializer_list<IUnknown*>{view, texture, rgbaView, rgba}) object->Release();
}
