// The lighting model's and the water model's work on Direct3D 9: their
// textures (pools by renderer type), their parameters in the grid effect at
// the draw, the wave field copied into the textures with their own pitch and
// the slope-foam sub-levels filtered, a GPU back-end's textures through
// device loss, and the system copies of the host's height map.
#include "d3d9/water/FFTWaterModelDirectX9.h"
#include "d3d9/water/OceanLightingModelDirectX9.h"
#include "d3d9/grid/ProjectedGridDirectX9.h"
#include "support/DX9OceanScene.h"

#include <Marova/Configuration.h>

#include "fft/FFTCUDA.h"

#include <algorithm>

using namespace Marova;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::IsEmpty;

namespace {

// Stands in for the CUDA back-end, which writes the textures itself.
class GpuBackEndStandIn : public FFTCUDA {
public:
    using FFTCUDA::SetOutputTextures;
    // Returning true without touching the textures tells the water model that they are up to date,
    // so it has no wave field of its own to copy.
    bool UpdateOutputTextures(double, Stream*, Camera*) override { return true; }
    bool SetOutputTextures(IDirect3DTexture9* displacement, IDirect3DTexture9* slopeFoam) override
    {
        // Keeps bare pointers without taking a reference, so they serve for comparison and must
        // not be used after the model releases its textures.
        ++handedOver;
        textures[0] = displacement;
        textures[1] = slopeFoam;
        return true;
    }
    bool D3D9DeviceLost() override { return ++lost, true; }
    bool D3D9DeviceReset() override { return ++reset, true; }

    int handedOver = 0;
    int lost = 0;
    int reset = 0;
    IDirect3DTexture9* textures[2] = {};
};

class WaterModelOnBackEnd : public FFTWaterModelDirectX9 {
public:
    using FFTWaterModelDirectX9::FFTWaterModelDirectX9;
    // Takes over the back-end: the previous one is deleted here, and the test never deletes the
    // new one. With cpuFFT_ null the model has no CPU wave field to copy from.
    void UseBackEnd(FFT* fft)
    {
        delete fft_;
        fft_ = fft;
        cpuFFT_ = nullptr;
    }
};

D3DSURFACE_DESC DescOf(IDirect3DTexture9* texture)
{
    // Zeroed first, so a failed GetLevelDesc yields an empty description instead of stray values.
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc;
}

} // namespace

using DX9LightingAndWaterTest = MarovaTest::DX9OceanScene;

TEST_F(DX9LightingAndWaterTest, LightingValuesReachTheGridAndTheMaterialIsReadEveryFrame)
{
    ASSERT_TRUE(InitializeEnvironment());
    Configuration::Set("refract-color-no-env-red", "0.5");
    ASSERT_TRUE(CreateOcean());
    // The direction is not of unit length. The effect has to receive it normalized, so its y
    // becomes 1 / sqrt(2), about 0.707.
    environment->SetDirectionalLight(Vector3(0, 1, 1), Vector3(0.8, 0.7, 0.6));
    ID3DXEffect* grid = MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr));
    DrawFrame(1.0);
    // A copy rather than a reference: the list of draws is a temporary, and the log is cleared
    // further down.
    const D3D9Test::EffectValues first = *DrawsWith(grid)[0].effect;
    EXPECT_THAT(first.Values("lightColor"), ElementsAre(FloatEq(0.8f), FloatEq(0.7f), FloatEq(0.6f), 1.0f));
    EXPECT_NEAR(first.Values("L")[1], std::sqrt(0.5), 1e-6);
    EXPECT_FALSE(first.Bool("hasEnvMap"));
    // Red is the configured 0.5 while no environment map is set and 0 once there is one; green and
    // blue are the same in both frames.
    EXPECT_THAT(first.Values("refractColor"), ElementsAre(0.5f, FloatEq(0.2f), FloatEq(0.3f), 1.0f)) << "no environment map";
    EXPECT_EQ(first.Float("shininess"), 80.0f);
    EXPECT_EQ(first.Float("foamScale"), 16.0f);
    EXPECT_NE(first.Texture("washTex"), nullptr);
    EXPECT_NE(first.Texture("hullWakeTexture"), nullptr);
    EXPECT_EQ(first.Texture("planarReflectionMap"), nullptr);

    IDirect3DTexture9* sky = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &sky, nullptr), D3D_OK);
    environment->SetEnvironmentMap(reinterpret_cast<std::uint64_t>(sky), Matrix3());
    // Changed after the ocean was created, so a value read just once at the start would still give
    // 16.
    Configuration::Set("foam-scale", "8");
    D3D9Test::ClearLog(device);
    DrawFrame(2.0);
    const D3D9Test::EffectValues second = *DrawsWith(grid)[0].effect;
    EXPECT_TRUE(second.Bool("hasEnvMap"));
    EXPECT_EQ(second.Texture("cubeMap"), sky);
    EXPECT_THAT(second.Values("refractColor"), ElementsAre(0.0f, FloatEq(0.2f), FloatEq(0.3f), 1.0f));
    EXPECT_EQ(second.Float("foamScale"), 8.0f) << "the configuration is read every frame";
    delete ocean;
    ocean = nullptr;
    sky->Release();
}

TEST_F(DX9LightingAndWaterTest, AMissingLightingTextureIsReportedByName)
{
    UseResources({"lightfoam-hires.tga"});
    ASSERT_TRUE(InitializeEnvironment());
    // Selects the high-resolution foam, whose file is withheld above; with the setting off, the
    // missing file might never be asked for.
    Configuration::Set("hi-res-foam", "yes");
    ASSERT_TRUE(CreateOcean()) << "the water is drawn without its lighting textures";
    EXPECT_THAT(OceanMessages(), Contains("Failed to load the DX9 whitecaps texture."));
}

TEST_F(DX9LightingAndWaterTest, TexturesComeFromThePoolOfTheRendererType)
{
    struct Case {
        RendererType type;
        D3DPOOL pool;
        DWORD usage;
    };
    // Direct3D 9Ex has no managed pool, so its textures live in the default pool, where they have
    // to be dynamic for the CPU to lock them.
    for (const Case& c : {Case{DIRECTX9, D3DPOOL_MANAGED, 0}, Case{DIRECTX9_EX, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC}}) {
        SCOPED_TRACE(c.type);
        // Ocean, environment, device: each is dropped before the thing it was built on is
        // replaced.
        delete ocean;
        ocean = nullptr;
        environment.reset();
        D3D9Test::DeviceOptions options;
        options.ex = c.type == DIRECTX9_EX;
        Recreate(options);
        ASSERT_TRUE(InitializeEnvironment(c.type));
        ASSERT_TRUE(CreateOcean());
        auto* lighting = static_cast<OceanLightingModelDirectX9*>(ocean->GetProjectedGrid()->GetLightingModel());
        for (IDirect3DTexture9* texture : {lighting->GetFoamTexture(), lighting->GetNoiseTexture()}) {
            EXPECT_EQ(DescOf(texture).Pool, c.pool);
            EXPECT_EQ(DescOf(texture).Usage, c.usage);
        }
        auto* water = static_cast<FFTWaterModelDirectX9*>(ocean->GetWaterModel());
        EXPECT_EQ(DescOf(water->GetDisplacementTexture()).Pool, c.pool);
        EXPECT_EQ(DescOf(water->GetSlopeFoamTexture()).Usage, c.usage | D3DUSAGE_AUTOGENMIPMAP);
        auto* grid = static_cast<ProjectedGridDirectX9*>(ocean->GetProjectedGrid());
        D3DVERTEXBUFFER_DESC buffer{};
        grid->GetBandBuffer(0)->GetDesc(&buffer);
        EXPECT_EQ(buffer.Pool, c.pool);
    }
}

TEST_F(DX9LightingAndWaterTest, TheWaveFieldIsCopiedIntoTheTexturesEveryFrame)
{
    ASSERT_TRUE(InitializeEnvironment());
    environment->SimulateSeaState(5, 0.0, false);
    ASSERT_TRUE(CreateOcean());
    auto* water = static_cast<FFTWaterModelDirectX9*>(ocean->GetWaterModel());
    DrawFrame(3.0);
    const int n = water->GetDimensionX();
    const std::vector<float> displacement = D3D9Test::ReadLevelAs<float>(water->GetDisplacementTexture());
    const std::vector<float> slopeFoam = D3D9Test::ReadLevelAs<float>(water->GetSlopeFoamTexture());
    ASSERT_EQ(displacement.size(), static_cast<std::size_t>(n * n * 4));
    const float* field = water->GetDisplacementArray();
    const float* slopes = water->GetSlopeFoamArray();
    double heightRange = 0.0;
    for (int i = 0; i < n * n; ++i) {
        // The field has three floats a point and the texture four, so the two indices step
        // differently; the texture's fourth channel is left unchecked. Values are copied without
        // conversion, so they match exactly.
        for (int c = 0; c < 3; ++c) ASSERT_EQ(displacement[static_cast<std::size_t>(i) * 4 + c], field[i * 3 + c]) << i;
        for (int c = 0; c < 4; ++c) ASSERT_EQ(slopeFoam[static_cast<std::size_t>(i) * 4 + c], slopes[i * 4 + c]) << i;
        // The third component is the height. On a field of zeros the comparisons above would prove
        // little, hence the check that real waves are present.
        heightRange = std::max(heightRange, std::abs(static_cast<double>(field[i * 3 + 2])));
    }
    EXPECT_GT(heightRange, 0.1) << "a force 5 sea has waves";
    // The sub-levels were filtered from this frame's top level.
    const std::vector<float> half = D3D9Test::ReadLevelAs<float>(water->GetSlopeFoamTexture(), 1);
    // The first texel of level 1 averages the 2 by 2 block in the corner of level 0. Channel 2 of
    // texels 0, 1, n and n + 1 sits at 2, 6, 4n + 2 and 4n + 6. Sub-levels made before the copy
    // would hold older values.
    const float mean = (slopeFoam[2] + slopeFoam[4 + 2] + slopeFoam[n * 4 + 2] + slopeFoam[n * 4 + 4 + 2]) / 4.0f;
    EXPECT_FLOAT_EQ(half[2], mean);

    const auto draws = DrawsWith(MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr)));
    const D3D9Test::EffectValues& values = *draws[0].effect;
    EXPECT_EQ(values.Texture("displacementMap"), water->GetDisplacementTexture());
    EXPECT_EQ(values.Texture("slopeFoamMap"), water->GetSlopeFoamTexture());
    // The tile the model synthesises this sea on.
    float tileX = 0.0f, tileY = 0.0f;
    water->GetGridSize(tileX, tileY);
    EXPECT_THAT(values.Values("textureSize"), ElementsAre(tileX, tileY, 0.0f, 0.0f));
    EXPECT_EQ(values.Float("time"), 3.0f);
    EXPECT_FLOAT_EQ(values.Float("invDampingDistance"), 1.0f / 300.0f);
}

TEST_F(DX9LightingAndWaterTest, AGpuBackEndsTexturesLiveInTheDefaultPoolAndFollowDeviceLoss)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean());
    // A second model on the ocean's grid. Being a local, it is destroyed before the fixture takes
    // down the environment and the grid it was given.
    WaterModelOnBackEnd model(environment.get(), JONSWAP, 0);
    ASSERT_TRUE(model.Initialize(WaterModelInitRecord{false, false, ocean->GetProjectedGrid()}, false));
    auto* backEnd = new GpuBackEndStandIn();
    // Swapped in after Initialize, so the first textures were made for the CPU back-end. The loss
    // and reset below are what create them anew for this one.
    model.UseBackEnd(backEnd);

    // Direct3D 9 refuses a Reset while default-pool resources exist, so the loss has to let the
    // textures go.
    ASSERT_TRUE(model.D3D9DeviceLost());
    EXPECT_EQ(model.GetDisplacementTexture(), nullptr);
    EXPECT_EQ(backEnd->lost, 1);
    ASSERT_TRUE(model.D3D9DeviceReset());
    EXPECT_EQ(backEnd->reset, 1);
    // Recreated textures are new objects, so the back-end has to be given them again after the
    // reset; its earlier pointers would no longer hold.
    EXPECT_EQ(backEnd->handedOver, 1);
    EXPECT_EQ(backEnd->textures[0], model.GetDisplacementTexture());
    EXPECT_EQ(DescOf(model.GetDisplacementTexture()).Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(DescOf(model.GetSlopeFoamTexture()).Usage, static_cast<DWORD>(D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP));
    void* slopeFoam = nullptr;
    void* displacement = nullptr;
    // Slope and foam come first here, while SetOutputTextures takes the displacement first. Both
    // arguments are void pointers, so swapping them would still compile.
    model.GetTextures(slopeFoam, displacement);
    EXPECT_EQ(slopeFoam, model.GetSlopeFoamTexture());

    // The back-end writes the textures: no lock, but the sub-levels are still made.
    D3D9Test::ClearLog(device);
    ASSERT_TRUE(model.PrepShaders(4.0, nullptr, camera));
    EXPECT_THAT(D3D9Test::CommandNames(device), ElementsAre("GenerateMipSubLevels"));
    // The model writes into the effect of the grid it was initialized with, which is the ocean's,
    // so the values are read there without a draw.
    ID3DXEffect* grid = MarovaTest::EffectOf(ocean->GetProjectedGrid()->GetShader(nullptr, nullptr));
    EXPECT_EQ(D3D9Test::CurrentValues(grid).Float("time"), 4.0f);
    EXPECT_EQ(D3D9Test::CurrentValues(grid).Texture("displacementMap"), model.GetDisplacementTexture());
}

TEST_F(DX9LightingAndWaterTest, HeightMapsAreCopiedForCpuQueriesOrRefusedWithAReason)
{
    ASSERT_TRUE(InitializeEnvironment());
    ASSERT_TRUE(CreateOcean(false, true));
    auto* water = static_cast<FFTWaterModelDirectX9*>(ocean->GetWaterModel());
    struct Case {
        const char* name;
        D3DFORMAT format;
        DWORD usage;
        D3DPOOL pool;
        const char* message;  // null: copied
    };
    const Case cases[] = {
        {"managed R32F", D3DFMT_R32F, 0, D3DPOOL_MANAGED, nullptr},
        {"render target", D3DFMT_R32F, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, nullptr},
        {"16 bits", D3DFMT_L16, 0, D3DPOOL_MANAGED, "Height map texture not D3DFMT_R32F; system copy failed."},
        {"default pool, not a render target", D3DFMT_R32F, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT,
         "System copy of height map texture failed; is it lockable? It should either be a render target texture, or "
         "not created in the default pool."},
    };
    std::vector<float> heights(16);
    // A different value in each texel, so a sample tells which one was read.
    for (int i = 0; i < 16; ++i) heights[static_cast<std::size_t>(i)] = -5.0f - i;
    Matrix4 worldToTexture;
    // u = x / 4 and v = z / 4. The zero in elem[1][1] takes the world's y out of v, where an
    // identity matrix would have it.
    worldToTexture.elem[0][0] = 0.25;  // world x 0..4 and z 0..4 cover the map
    worldToTexture.elem[2][1] = 0.25;
    worldToTexture.elem[1][1] = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, c.usage, c.format, c.pool, &texture, nullptr), D3D_OK);
        if (c.format == D3DFMT_R32F) D3D9Test::WriteLevel(texture, 0, heights.data());
        messages->debug.clear();
        D3D9Test::ClearLog(device);
        // Setting the map succeeds even when the copy is refused; the refusal shows in the message
        // and in HasHeightMap.
        ASSERT_TRUE(environment->SetHeightMap(reinterpret_cast<std::uint64_t>(texture), &worldToTexture, nullptr, camera));
        if (c.message) {
            EXPECT_THAT(OceanMessages(), ElementsAre(c.message));
            EXPECT_FALSE(water->HasHeightMap(camera));
        } else {
            EXPECT_THAT(OceanMessages(), IsEmpty());
            // x = 2.5 gives u = 0.625, column 2, and z = 1.5 gives v = 0.375, row 1: texel 1 * 4 +
            // 2 = 6 holds -11. The point is the texel's centre, so linear filtering would give the
            // same height.
            EXPECT_FLOAT_EQ(water->SampleHeightMap(Vector3(2.5, 0, 1.5), 1000.0f, camera), -5.0f - (1 * 4 + 2));
            const std::vector<std::string> commands = D3D9Test::CommandNames(device);
            // Compares two truth values: the render target needs exactly one GetRenderTargetData,
            // and for the managed texture the count must not be one.
            EXPECT_EQ(c.pool == D3DPOOL_DEFAULT, std::count(commands.begin(), commands.end(), "GetRenderTargetData") == 1)
                << "render targets are read through a system-memory surface";
        }
        // The map is withdrawn before its texture is released, so the environment carries no stale
        // handle into the next case.
        environment->SetHeightMap(0, &worldToTexture, nullptr, camera);
        texture->Release();
    }
    // Surfaces left over from the copies would raise the count, so a missed Release shows here, in
    // the refused cases too.
    EXPECT_EQ(D3D9Test::LiveObjectCount(device, "IDirect3DSurface9"), 2u) << "only the device's own surfaces";
}
