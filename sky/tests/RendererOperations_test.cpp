// State caching and skip rules of the renderer operations, and the composite
// operations, over the recording back-end.
#include "support/RecordingBackend.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Renderer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Welkara::Matrix4;
using Welkara::Renderer;

// Installs the same recording module under the OpenGL and the Direct3D 11 name, so a test can
// compare how the renderer treats the two. Tests issue operations through the renderer and then
// check which of them reached the back-end's log.
class RendererOperationsTest : public ::testing::Test {
protected:
    RendererOperationsTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        // Several tests switch on process-wide settings, which would otherwise change the caching
        // or shader loading of the next one.
        Welkara::Configuration::Clear();
        folder_.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kOpenGLModule);
        folder_.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kDirectX11Module);
    }

    // Initialises a Renderer of the type and empties the log.
    WelkaraRecording::Control* Start(Renderer& renderer, int type = 0)
    {
        void* context = nullptr;
        EXPECT_EQ(renderer.Initialize(type, true, nullptr, &context, false, false), Renderer::kOk);
        // Type 2 records into the Direct3D 11 module; the other type used here, 0, into the OpenGL
        // one.
        WelkaraRecording::Control* control =
            folder_.Control(type == 2 ? WelkaraTest::kDirectX11Module : WelkaraTest::kOpenGLModule);
        // Initialising makes calls of its own, so the log is emptied for counts to start at zero.
        control->calls.clear();
        return control;
    }

    WelkaraTest::RecordingBackendFolder folder_;
};

TEST_F(RendererOperationsTest, RepeatedBlendingIsForwardedOnceUnlessForcedOrAlwaysApplied)
{
    {
        Renderer renderer(nullptr);
        auto* control = Start(renderer);
        EXPECT_TRUE(renderer.EnableBlending(1, 5, false));
        // The repeat still returns true, though it is answered from the cache.
        EXPECT_TRUE(renderer.EnableBlending(1, 5, false));
        EXPECT_EQ(control->Count("EnableBlending"), 1);
        renderer.EnableBlending(1, 5, true);
        EXPECT_EQ(control->Count("EnableBlending"), 2);
        // One changed factor is enough to make the call go through.
        renderer.EnableBlending(4, 5, false);
        EXPECT_EQ(control->Count("EnableBlending"), 3);
        // Disabling forgets the cached factors, so the same 4, 5 is sent again and the count rises
        // from 3 to 4.
        renderer.DisableBlending();
        renderer.EnableBlending(4, 5, false);
        EXPECT_EQ(control->Count("EnableBlending"), 4);
        // A back-end state pop without the export resets the cache; with it the cache is kept.
        renderer.PopAllState();
        renderer.EnableBlending(4, 5, false);
        EXPECT_EQ(control->Count("EnableBlending"), 4);
    }
    // With this setting on, two equal calls that are not forced both arrive, hence the count of 2.
    Welkara::Configuration::Set("always-apply-state", "true");
    Renderer renderer(nullptr);
    auto* control = Start(renderer);
    renderer.EnableBlending(1, 5, false);
    renderer.EnableBlending(1, 5, false);
    EXPECT_EQ(control->Count("EnableBlending"), 2);
}

TEST_F(RendererOperationsTest, CullingIsSkippedOnOpenGLOnlyWhenKnown)
{
    {
        Renderer renderer(nullptr);
        auto* control = Start(renderer, 0);
        renderer.EnableBackfaceCulling(true);
        // OpenGL skips this because the cache already holds the same state.
        renderer.EnableBackfaceCulling(true);
        EXPECT_EQ(control->Count("EnableBackfaceCulling"), 1);
        // The back-end must report success here for SetDefaultState to return true.
        control->results["SetDefaultState"] = 1;
        EXPECT_TRUE(renderer.SetDefaultState()); // the back-end state is unknown again
        renderer.EnableBackfaceCulling(true);
        EXPECT_EQ(control->Count("EnableBackfaceCulling"), 2);
    }
    Renderer direct3D(nullptr);
    auto* control = Start(direct3D, 2);
    direct3D.EnableBackfaceCulling(true);
    // On Direct3D 11 the repeat is forwarded too, so both calls are counted.
    direct3D.EnableBackfaceCulling(true);
    EXPECT_EQ(control->Count("EnableBackfaceCulling"), 2);
}

TEST_F(RendererOperationsTest, DepthRangeAndViewportCaches)
{
    Renderer renderer(nullptr);
    auto* control = Start(renderer);
    // A fresh renderer already assumes the range 0 to 1, so this succeeds without a call.
    EXPECT_TRUE(renderer.SetDepthRange(0.0f, 1.0f));
    EXPECT_EQ(control->Count("SetDepthRange"), 0);
    // A reversed range is passed on as it stands, with neither swapping nor clamping.
    renderer.SetDepthRange(1.0f, 0.0f);
    EXPECT_EQ(control->calls.back(), "SetDepthRange(1,0,ptr)");
    float zNear, zFar;
    renderer.GetDepthRange(&zNear, &zFar);
    EXPECT_EQ(zNear, 1.0f);
    renderer.SetViewport(0, 0, 800, 600);
    EXPECT_EQ(control->calls.back(), "SetViewport(0,0,800,600,ptr)");

    // Values the application supplied survive the context switch.
    renderer.SetViewportSupplied(true);
    renderer.SyncWithContext(nullptr);
    int x, y, width, height;
    renderer.GetViewport(&x, &y, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(control->Count("GetViewport"), 0);
    // The depth range was not marked as supplied, so the sync does query it.
    EXPECT_EQ(control->Count("GetDepthRange"), 1);
}

TEST_F(RendererOperationsTest, MatricesAreCachedAndCombined)
{
    Renderer renderer(nullptr);
    Start(renderer);
    const Matrix4 modelview(1, 0, 0, 3, 0, 1, 0, 4, 0, 0, 1, 5, 0, 0, 0, 1);
    const Matrix4 projection(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 1, 0);
    EXPECT_TRUE(renderer.SetModelviewMatrix(modelview));
    renderer.SetProjectionMatrix(projection);
    // These two matrices do not commute, so a product taken in the wrong order would fail. The
    // modelview stands on the right and so applies to a vector first.
    EXPECT_TRUE(renderer.GetModelviewProjectionMatrix().IsEqual(projection * modelview));

    renderer.SetOrtho2D(800.0, 600.0);
    const Matrix4& p = renderer.GetProjectionMatrix();
    // The 800 units of width map onto -1..1, that is x / 400 - 1: 0 gives -1 and 800 gives 1.
    EXPECT_DOUBLE_EQ(p.MultiplyVector3(Welkara::Vector3(0, 0, 0)).x, -1.0);
    EXPECT_DOUBLE_EQ(p.MultiplyVector3(Welkara::Vector3(800, 0, 0)).x, 1.0);

    Renderer leftHanded(nullptr);
    void* context = nullptr;
    // The second argument is false here. The same SetOrtho2D call then places x = 0 at 0 instead
    // of -1, so the projection depends on how the renderer was initialised.
    ASSERT_EQ(leftHanded.Initialize(0, false, nullptr, &context, false, false), Renderer::kOk);
    leftHanded.SetOrtho2D(800.0, 600.0);
    EXPECT_DOUBLE_EQ(leftHanded.GetProjectionMatrix().MultiplyVector3(Welkara::Vector3(0, 0, 0)).x, 0.0);

    Matrix4 bias;
    renderer.GetTextureBiasMatrix(&bias);
    EXPECT_EQ(bias.elem[2][2], 0.5);
}

TEST_F(RendererOperationsTest, DrawStripBracketsTheBuffersAndStillUnsetsOnFailure)
{
    Renderer renderer(nullptr);
    auto* control = Start(renderer);
    // Only the addresses serve, as opaque non-null handles; the log shows them as ptr and the ints
    // are not read.
    int vb, ib;
    // The last two flags go to different calls: false appears in SetVertexBuffer and true in
    // DrawStrip.
    EXPECT_TRUE(renderer.DrawStrip(&vb, &ib, 2, 6, 4, false, true));
    EXPECT_EQ(control->calls, (std::vector<std::string>{"SetVertexBuffer(ptr,false,ptr)", "SetIndexBuffer(ptr,ptr)",
                                                         "DrawStrip(ptr,2,6,4,true,ptr)", "UnsetIndexBuffer(ptr)",
                                                         "UnsetVertexBuffer(ptr)"}));
    control->calls.clear();
    // When the index buffer cannot be set, nothing is drawn and it is not unset either, but the
    // vertex buffer bound before it still is.
    control->results["SetIndexBuffer"] = 0;
    EXPECT_FALSE(renderer.DrawStrip(&vb, &ib, 0, 6, 4, true, true));
    EXPECT_EQ(control->calls, (std::vector<std::string>{"SetVertexBuffer(ptr,true,ptr)", "SetIndexBuffer(ptr,ptr)",
                                                         "UnsetVertexBuffer(ptr)"}));
    control->calls.clear();
    // If the first step fails, nothing has been bound, so there is neither a draw nor an unset.
    control->results["SetVertexBuffer"] = 0;
    EXPECT_FALSE(renderer.DrawQuads(&vb, 4, 8, true));
    EXPECT_EQ(control->calls, std::vector<std::string>{"SetVertexBuffer(ptr,true,ptr)"});
}

TEST_F(RendererOperationsTest, ShaderAndTextureCachesAndNullHandles)
{
    Renderer renderer(nullptr);
    auto* control = Start(renderer);
    Welkara::ShaderDefineList defines;
    void* shader = renderer.LoadShaderFromFile("Shaders/Sky.cg", &defines);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(renderer.BindShader(shader));
    EXPECT_EQ(renderer.GetCurrentShader(), shader);
    renderer.UnbindShader();
    EXPECT_EQ(renderer.GetCurrentShader(), nullptr);
    renderer.SetConstantVector4(shader, "wk_fog", Welkara::Vector3(1, 2, 3));
    EXPECT_EQ(control->calls.back(), "SetConstantVector4(ptr,wk_fog,ptr)");

    // Null handles must be answered by the renderer itself: the log has the same length after all
    // five calls. The location's neutral answer is -1, since 0 could be a real location.
    const std::size_t before = control->calls.size();
    EXPECT_FALSE(renderer.BindShader(nullptr));
    EXPECT_EQ(renderer.GetConstantLocation(nullptr, "wk_fog"), -1);
    EXPECT_FALSE(renderer.ReleaseTexture(nullptr));
    EXPECT_EQ(renderer.GetTextureAddress(nullptr), 0u);
    renderer.DeleteShader(nullptr);
    EXPECT_EQ(control->calls.size(), before);
    // The handle is dead after this and is not used again; the live count confirms that the
    // back-end freed it.
    renderer.DeleteShader(shader);
    EXPECT_EQ(control->liveShaders, 0);

    // The setting takes effect on a renderer already running. The load count stays at 1, from the
    // first load, so the refusal happens before the back-end is asked.
    Welkara::Configuration::Set("disable-shaders", "true");
    EXPECT_EQ(renderer.LoadShaderFromFile("Shaders/Sky.cg", &defines), nullptr);
    EXPECT_EQ(control->Count("LoadShaderFromFile"), 1);

    int texture;
    renderer.EnableTexture(&texture, 0);
    EXPECT_EQ(renderer.GetCurrentTexture(), &texture);
    renderer.DisableTexture(0);
    EXPECT_EQ(renderer.GetCurrentTexture(), nullptr);

    const float colour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    renderer.ConfigureFog(0.5, 1.0, 2.0, colour);
    renderer.EnableFog(true);
    EXPECT_TRUE(renderer.IsFogEnabled());
    double density, start, end;
    float rgba[4];
    renderer.GetFog(&density, &start, &end, rgba);
    // The fog values come back exactly as given, so plain equality is enough; the third colour
    // component is compared as a float, the type it was passed in.
    EXPECT_EQ(density, 0.5);
    EXPECT_EQ(rgba[2], 0.3f);
}

TEST_F(RendererOperationsTest, BindlessInstancingNeedsEveryCapability)
{
    Renderer renderer(nullptr);
    auto* control = Start(renderer);
    // By default the recording back-end reports all three capabilities, so the first answer is
    // true.
    EXPECT_TRUE(renderer.CanDrawBindlessInstanced());
    control->results["HasUBOs"] = 0;
    control->calls.clear();
    EXPECT_FALSE(renderer.CanDrawBindlessInstanced());
    // All three queries appear again on this second call, so the answers are not remembered from
    // the first. Buffers are asked about last, after the other two have succeeded, and that single
    // refusal decides the result.
    EXPECT_EQ(control->calls, (std::vector<std::string>{"HasInstancing()", "HasBindlessTextures()", "HasUBOs()"}));
}

} // namespace
