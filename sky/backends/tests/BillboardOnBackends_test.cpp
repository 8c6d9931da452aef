// Billboards and quad batches drawn by the library through the real OpenGL
// back-ends in a headless context, read back from the host's framebuffer:
// each quad lands where its position projects, in its own colour, and leaves
// the rest of the picture, the GL error flag and the host's framebuffer
// binding as they were.
#include "support/BackendFixture.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Billboard.h>
#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardRenderer.h>
#include <Welkara/Extension/BillboardShader.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/QuadBatches.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/Vector4.h>

#include <memory>

namespace BackendTest {
namespace {

using Welkara::Color;

constexpr std::uint32_t kBlackPixel = 0x000000FF;

struct PixelPoint {
    int x, y;
};

class BillboardOnBackends : public ::testing::TestWithParam<ModuleKind> {
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        const std::string unavailable = StartHeadlessFrame(gl_, GetParam(), kSize);
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        Welkara::Configuration::Clear();
        loader_.SetResourceDirPath(HALVANE_RESOURCE_DIR "/sky");
        Welkara::SetProcessResourceLoader(&loader_);
        stream_.reset(new Welkara::ThreadCameraStreamData(true, 1.0, false));
        ASSERT_EQ(stream_->InitRenderer(GetParam().rendererType, true, nullptr, false), Welkara::Renderer::kOk);
        renderer_ = stream_->GetRenderer();
        Welkara::BillboardShader* shader = stream_->GetBillboardShader(false);
        ASSERT_TRUE(shader && shader->GetShader()) << "the plain billboard program";
        provider_.reset(new Welkara::BillboardBufferProvider(stream_.get()));

        // A 90-degree view down -z from the origin.
        camera_ = stream_->GetCamera();
        const double fov = Welkara::DegreesToRadians(90.0);
        camera_->SetPerspective(1.0, 1000.0, fov, fov, 0.0f, 1.0f, false);
        camera_->LookAt(Welkara::Vector3(0, 0, 0), Welkara::Vector3(0, 0, -1), Welkara::Vector3(0, 1, 0));
        matrixSource_.reset(new Welkara::BillboardMatrixSource(camera_));

        const unsigned char white[2 * 2 * 2] = {255, 255, 255, 255, 255, 255, 255, 255};
        ASSERT_TRUE(renderer_->LoadTexture(white, 2, 2, &texture_, false, false, nullptr));
        ASSERT_NE(texture_, nullptr);

        renderer_->SetViewport(0, 0, kSize, kSize);
        const float black[4] = {0, 0, 0, 1};
        renderer_->ClearScreen(black);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    void TearDown() override
    {
        billboards_.clear();  // before the provider they name as listener
        provider_.reset();
        if (texture_) renderer_->ReleaseTexture(texture_);
        stream_.reset();  // the renderer unloads the module
        Welkara::SetProcessResourceLoader(nullptr);
    }

    // A spin-layout billboard as the sky makes them with a program: tiny
    // start angle and spin rate, so it faces the viewer unturned.
    Welkara::Billboard* MakeBillboard(float x, float y, float z, float size, const float* rgba)
    {
        Welkara::BillboardBufferSlot slot;
        EXPECT_TRUE(provider_->AllocateQuad(&slot));
        billboards_.emplace_back(new Welkara::Billboard());
        Welkara::Billboard* billboard = billboards_.back().get();
        billboard->Initialize(1e-6f, 1e-6f, size, true, slot);
        const float position[3] = {x, y, z};
        billboard->SetPosition(position);
        billboard->SetColor(Color(rgba[0], rgba[1], rgba[2], rgba[3]));
        return billboard;
    }

    // The framebuffer pixel where a world point projects.
    PixelPoint Project(float x, float y, float z) const
    {
        const Welkara::Vector4 clip =
            camera_->GetModelviewProjectionMatrix().MultiplyVector4(Welkara::Vector4(x, y, z, 1));
        return {static_cast<int>((clip.x / clip.w * 0.5 + 0.5) * kSize),
                static_cast<int>((clip.y / clip.w * 0.5 + 0.5) * kSize)};
    }

    std::uint32_t PixelAt(const PixelPoint& p) const { return gl_.PixelAt(p.x, p.y); }

    // No GL error and the host's framebuffer still bound.
    void ExpectHostStateKept() const
    {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<unsigned>(bound), gl_.Framebuffer());
    }

    Platform::GLContextEGL gl_;
    Welkara::ResourceLoader loader_;
    std::unique_ptr<Welkara::ThreadCameraStreamData> stream_;
    Welkara::Renderer* renderer_ = nullptr;
    Welkara::Camera* camera_ = nullptr;
    std::unique_ptr<Welkara::BillboardMatrixSource> matrixSource_;
    std::unique_ptr<Welkara::BillboardBufferProvider> provider_;
    std::vector<std::unique_ptr<Welkara::Billboard>> billboards_;
    void* texture_ = nullptr;
};

TEST_P(BillboardOnBackends, DrawnBillboardCoversItsProjectedPlaceInItsColour)
{
    // Off centre, so that a position lost on the way would show as a miss.
    Welkara::Billboard* billboard = MakeBillboard(3, 2, -10, 2, kRed);
    ASSERT_TRUE(billboard->Draw(texture_, false, 1.0, 1.0f, false, 0, camera_, matrixSource_.get(), stream_.get()));
    ExpectHostStateKept();

    // Half size 1 at distance 10 covers 0.1 of the half view: about 3 pixels.
    EXPECT_EQ(PixelAt(Project(3, 2, -10)), kRedPixel);
    EXPECT_EQ(PixelAt(Project(3.6f, 2.6f, -10)), kRedPixel) << "inside a corner";
    EXPECT_EQ(PixelAt(Project(0, 0, -10)), kBlackPixel);
    // Not mirrored in either axis.
    for (const PixelPoint& mirror : {Project(-3, 2, -10), Project(3, -2, -10), Project(-3, -2, -10)})
        EXPECT_EQ(PixelAt(mirror), kBlackPixel) << mirror.x << ", " << mirror.y;
    EXPECT_EQ(PixelAt(Project(5, 2, -10)), kBlackPixel) << "beside it";
    EXPECT_EQ(gl_.PixelAt(1, 1), kBlackPixel);
    EXPECT_EQ(gl_.PixelAt(kSize - 2, kSize - 2), kBlackPixel);
}

TEST_P(BillboardOnBackends, QueuedQuadsBecomeBatchesThatDrawEachQuadInItsColour)
{
    const struct {
        float x, y;
        const float* rgba;
        std::uint32_t pixel;
    } quads[] = {{-4, -3, kRed, kRedPixel}, {4, 3, kBlue, kBluePixel}, {-4, 4, kYellow, kYellowPixel}};
    for (const auto& q : quads) MakeBillboard(q.x, q.y, -10, 2, q.rgba);

    Welkara::BillboardRenderer* batcher = stream_->GetBillboardRenderer();
    bool fogWasOn = true;
    batcher->BeginQuads(texture_, 1.0, 1.0f, false, 0, camera_, matrixSource_.get(), &fogWasOn);
    for (auto& billboard : billboards_)
        EXPECT_TRUE(billboard->DrawOrQueue(false, camera_, matrixSource_.get(), stream_.get()));
    EXPECT_EQ(batcher->GetQueuedQuadCount(), 3u);
    EXPECT_EQ(gl_.PixelAt(kSize / 2, kSize / 2), kBlackPixel);
    EXPECT_EQ(PixelAt(Project(-4, -3, -10)), kBlackPixel) << "queued, not drawn";

    // Drawn as they are batched...
    std::unique_ptr<Welkara::QuadBatches> batches(batcher->EndQuads(fogWasOn, true));
    ASSERT_NE(batches, nullptr);
    EXPECT_EQ(batches->GetBatches().size(), 1u) << "one shared buffer, one strip";
    ExpectHostStateKept();
    for (const auto& q : quads) EXPECT_EQ(PixelAt(Project(q.x, q.y, -10)), q.pixel) << q.x << ", " << q.y;
    EXPECT_EQ(PixelAt(Project(0, 0, -10)), kBlackPixel);
    EXPECT_EQ(PixelAt(Project(4, -3, -10)), kBlackPixel);

    // ...and again later from the kept batches, one draw each.
    const float black[4] = {0, 0, 0, 1};
    renderer_->ClearScreen(black);
    ASSERT_TRUE(batches->Draw(texture_, 1.0, nullptr, 0, camera_, matrixSource_.get(), false, stream_.get()));
    ExpectHostStateKept();
    for (const auto& q : quads) EXPECT_EQ(PixelAt(Project(q.x, q.y, -10)), q.pixel) << q.x << ", " << q.y;
    EXPECT_EQ(PixelAt(Project(0, 0, -10)), kBlackPixel);
    EXPECT_EQ(PixelAt(Project(4, -3, -10)), kBlackPixel);
    EXPECT_EQ(gl_.PixelAt(1, kSize - 2), kBlackPixel);
}

TEST_P(BillboardOnBackends, ASlotTakenLateAndWrittenInABatchReachesTheBufferWhenTheBatchCloses)
{
    // A billboard set up and placed without a slot, then given one while a
    // batch is open.
    provider_->OpenBatch();
    billboards_.emplace_back(new Welkara::Billboard());
    Welkara::Billboard* late = billboards_.back().get();
    late->Initialize(1e-6f, 1e-6f, 2, true, Welkara::BillboardBufferSlot());
    const float position[3] = {3, 2, -10};
    late->SetPosition(position);
    late->SetColor(Color(kRed[0], kRed[1], kRed[2], kRed[3]));
    Welkara::BillboardBufferSlot slot;
    ASSERT_TRUE(provider_->AllocateQuad(&slot));
    late->Attach(slot);
    ASSERT_TRUE(late->Draw(texture_, false, 1.0, 1.0f, false, 0, camera_, matrixSource_.get(), stream_.get()));
    EXPECT_EQ(PixelAt(Project(3, 2, -10)), kBlackPixel) << "the corners wait for the batch";

    provider_->CloseBatch();
    ASSERT_TRUE(late->Draw(texture_, false, 1.0, 1.0f, false, 0, camera_, matrixSource_.get(), stream_.get()));
    ExpectHostStateKept();
    EXPECT_EQ(PixelAt(Project(3, 2, -10)), kRedPixel);
    EXPECT_EQ(PixelAt(Project(-3, 2, -10)), kBlackPixel);
}

TEST_P(BillboardOnBackends, ImmediateDrawOrQueueDrawsTheQuadAtOnce)
{
    Welkara::Billboard* green = MakeBillboard(-3, 2, -10, 2, kGreen);
    Welkara::Billboard* red = MakeBillboard(3, -2, -10, 2, kRed);
    Welkara::BillboardRenderer* batcher = stream_->GetBillboardRenderer();
    bool fogWasOn = true;
    batcher->BeginQuads(texture_, 1.0, 1.0f, false, 0, camera_, matrixSource_.get(), &fogWasOn);
    EXPECT_TRUE(green->DrawOrQueue(true, camera_, matrixSource_.get(), stream_.get()));
    EXPECT_TRUE(red->DrawOrQueue(true, camera_, matrixSource_.get(), stream_.get()));
    EXPECT_EQ(batcher->GetQueuedQuadCount(), 0u);
    std::unique_ptr<Welkara::QuadBatches> batches(batcher->EndQuads(fogWasOn, false));
    ExpectHostStateKept();

    // The billboard colour is set for each quad and the default put back after.
    EXPECT_EQ(PixelAt(Project(-3, 2, -10)), kGreenPixel);
    EXPECT_EQ(PixelAt(Project(3, -2, -10)), kRedPixel);
    EXPECT_EQ(PixelAt(Project(0, 0, -10)), kBlackPixel);
    EXPECT_EQ(PixelAt(Project(3, 2, -10)), kBlackPixel);
}

INSTANTIATE_TEST_SUITE_P(Modules, BillboardOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
