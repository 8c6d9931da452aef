// The library's renderer bridge driving the real OpenGL back-ends: it finds
// each module in the staged resource folder, binds it and draws through it.
#include "support/BackendFixture.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Matrix4.h>

#include <memory>

namespace BackendTest {
namespace {

// Draws one red quad over a blue clear through the renderer and reads two pixels back, once for
// each OpenGL module. The headless context comes first, because the renderer reads its viewport
// from it. The resource loader is registered for the whole process before the renderer is made and
// withdrawn only once the renderer is gone. The test creates its shader, texture and buffers
// through that renderer and hands them back before TearDown destroys it.
class RendererOnBackends : public ::testing::TestWithParam<ModuleKind> {
protected:
    void SetUp() override
    {
        const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), kSize);
        // A skip or a fatal failure here keeps the test body from running, but TearDown still
        // runs, possibly with renderer_ still null, which reset() accepts.
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        loader_.SetResourceDirPath(HALVANE_RESOURCE_DIR "/sky");
        Welkara::SetProcessResourceLoader(&loader_);
        renderer_.reset(new Welkara::Renderer(nullptr));
        void* context = nullptr;
        ASSERT_EQ(renderer_->Initialize(GetParam().rendererType, true, nullptr, &context, false, false),
                  Welkara::Renderer::kOk);
        ASSERT_NE(context, nullptr);
    }

    void TearDown() override
    {
        renderer_.reset();  // the last Renderer unloads the module
        Welkara::SetProcessResourceLoader(nullptr);
    }

    static constexpr int kSize = 32;
    // Members are destroyed in reverse order, so the context declared first outlives the loader
    // and the renderer.
    Platform::GLContextEGL gl_;
    Welkara::ResourceLoader loader_;
    std::unique_ptr<Welkara::Renderer> renderer_;
};

TEST_P(RendererOnBackends, DrawsABillboardThroughTheBridge)
{
    Welkara::Renderer& r = *renderer_;
    int x, y, width, height;
    ASSERT_TRUE(r.GetViewport(&x, &y, &width, &height));
    EXPECT_EQ(width, kSize) << "the viewport was read from the host's context";

    const Welkara::ShaderDefineList noDefines;
    void* shader = r.LoadShaderFromFile("Shaders/Billboard.cg", &noDefines);
    ASSERT_NE(shader, nullptr);
    const unsigned char white[2 * 2 * 2] = {255, 255, 255, 255, 255, 255, 255, 255};
    void* texture = nullptr;
    ASSERT_TRUE(r.LoadTexture(white, 2, 2, &texture, false, false, nullptr));
    const Welkara::Matrix4 identity;
    // With identity matrices the quad's coordinates are already clip coordinates, so its place in
    // the 32-pixel view follows directly.
    for (const char* name : {"wk_modelView", "wk_modelViewProj", "wk_billboard"})
        EXPECT_TRUE(r.SetConstantMatrix4(shader, name, identity)) << name;
    const float one[4] = {1, 1, 1, 1}, flip[4] = {1, 0, 1, 0}, fade[4] = {1, 1, 0, 0}, scale[4] = {1, 0, 0, 1};
    EXPECT_TRUE(r.SetConstantVector4(shader, "wk_billboardColor", one));
    EXPECT_TRUE(r.SetConstantVector4(shader, "wk_flipTCoordsAndFogDensity", flip));
    EXPECT_TRUE(r.SetConstantVector4(shader, "wk_fade", fade));
    EXPECT_TRUE(r.SetConstantVector4(shader, "wk_outputScale", scale));

    void* vertices = r.AllocateVertexBuffer(4, nullptr, true);
    ASSERT_NE(vertices, nullptr);
    const std::vector<Welkara::Vertex> quad = PlainQuad(0, 0, 0.5f, kRed);
    ASSERT_TRUE(r.UpdateVertexBuffer(vertices, 0, quad.data(), 4, false));
    void* indices = nullptr;
    // Without quads the same four corners go out as an indexed strip; a null index buffer later
    // selects DrawQuads.
    if (!r.HasQuads()) {
        indices = r.AllocateIndexBuffer(4, nullptr, false);
        ASSERT_TRUE(indices && r.LockIndexBuffer(indices));
        unsigned* i = r.GetIndices(indices);
        ASSERT_NE(i, nullptr);
        // The strip 3, 0, 2, 1 gives triangles 3-0-2 and 0-2-1, which share the diagonal 0-2 and
        // fill the quad.
        i[0] = 3, i[1] = 0, i[2] = 2, i[3] = 1;
        r.UnlockIndexBuffer(indices);
    }

    r.PushAllState();
    r.ClearScreen(kBlue);
    // Depth reads are on for the draw, so the red centre pixel also shows that this tiny value
    // left no depth that hides the quad.
    r.ClearDepth(3.3e-5);  // what the sky pass hands over: a fog density
    EXPECT_TRUE(r.EnableDepthReads(true));
    r.EnableTexture(texture, 0);
    ASSERT_TRUE(r.BindShader(shader));
    if (indices) EXPECT_TRUE(r.DrawStrip(vertices, indices, 0, 4, 4, true, true));
    else EXPECT_TRUE(r.DrawQuads(vertices, 4, 0, true));
    r.UnbindShader();
    r.DisableTexture(0);
    r.PopAllState();

    // Pixel 16's centre lies at 16.5 / 32 * 2 - 1 = 0.03, inside the quad; pixel 1's lies at
    // -0.91, outside it, where the clear must survive.
    EXPECT_EQ(gl_.PixelAt(kSize / 2, kSize / 2), kRedPixel);
    EXPECT_EQ(gl_.PixelAt(1, 1), kBluePixel);

    if (indices) r.ReleaseIndexBuffer(indices);
    r.ReleaseVertexBuffer(vertices);
    r.ReleaseTexture(texture);
    r.DeleteShader(shader);
    r.ShutdownShaderSystem();
}

INSTANTIATE_TEST_SUITE_P(Modules, RendererOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
