// Virga: where a rain shaft hangs, how it fades in with distance, its share
// of the one rain-shaft texture, and when and where it is queued and drawn.
#include "support/StormDeck.h"
#include "support/WeatherFixture.h"

#include "clouds/storm/Virga.h"

#include <Welkara/Extension/Renderer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

using Welkara::Vector3;
using Welkara::Virga;

// The cloud stands at (0, 1000, -3000), so a shaft's expected place and distances follow from that
// and its offset. Tests read the effects from control_, which logs the graphics calls and counts
// live textures.
class VirgaTest : public WelkaraTest::WeatherFixture {
protected:
    VirgaTest() : WeatherFixture("cumulonimbus-rain-texture = rain/rain-shaft.tga\n") {}

    void SetUp() override
    {
        WeatherFixture::SetUp();
        // Without control_ the lines below would dereference a null pointer, so the set-up ends
        // here.
        if (!control_) return;
        control_->texturesFromFiles = true;
        cloud_.SetWorldPosition(Vector3(0, 1000, -3000));
    }

    // The 400 and 1300 give the height ratio of 3.25 checked below. The caller owns the shaft, and
    // destroying it gives up its share of the texture.
    std::unique_ptr<Virga> Shaft(const Vector3& offset = Vector3(200, -600, 0))
    {
        return std::make_unique<Virga>(&cloud_, 400.0, 1300.0, offset, atmosphere_.GetFrameContext(), Stream());
    }

    StormTest::StormDeck deck_{atmosphere_.GetFrameContext()};
    WelkaraTest::BoxCloud cloud_{&deck_, 0.5, Vector3(4000, 4000, 4000)};
};

TEST_F(VirgaTest, TheShaftHangsAtItsOffsetFromTheCloudAndFadesInWithDistance)
{
    auto shaft = Shaft();
    Vector3 where;
    shaft->GetWorldPosition(&where, Stream());
    // The cloud's (0, 1000, -3000) plus the offset (200, -600, 0).
    EXPECT_EQ(where, Vector3(200, 400, -3000));
    EXPECT_DOUBLE_EQ(shaft->GetHeightRatio(), 1300.0 / 400.0);

    // Grey of the light within [0, 1]: 0.299 r + 0.587 g + 0.114 b.
    shaft->UpdateColor(Welkara::Color(2.0f, 0.5f, 0.25f, 1.0f), where, Stream());
    EXPECT_NEAR(shaft->GetColor().r, 0.299 + 0.587 * 0.5 + 0.114 * 0.25, 1e-6);
    EXPECT_EQ(shaft->GetColor().r, shaft->GetColor().b);
    EXPECT_EQ(shaft->GetColor().a, 0.0f) << "transparent at the camera";
    shaft->UpdateColor(Welkara::Color(1, 1, 1, 1), where + Vector3(0, 0, 1000), Stream());
    // The opacity is 0.3 * (1 - exp(-d / 1000)): about 0.19 at a distance of 1000, and never above
    // 0.3 however far away.
    EXPECT_NEAR(shaft->GetColor().a, (1.0 - std::exp(-1.0)) * 0.3, 1e-6);
    shaft->UpdateColor(Welkara::Color(1, 1, 1, 1), where + Vector3(0, 0, 1e6), Stream());
    EXPECT_NEAR(shaft->GetColor().a, 0.3, 1e-6);
}

TEST_F(VirgaTest, TheRainShaftTextureLastsAsLongAsAnyShaft)
{
    // Counts are compared with this starting value, so textures that are already live do not
    // matter.
    const int live = control_->liveTextures;
    control_->calls.clear();
    auto one = Shaft();
    auto two = Shaft(Vector3(-200, -600, 0));
    EXPECT_EQ(control_->Count("LoadTextureFromFile"), 1);
    EXPECT_EQ(control_->liveTextures, live + 1);
    void* texture = Virga::GetSharedTexture();
    ASSERT_NE(texture, nullptr);
    one.reset();
    EXPECT_EQ(Virga::GetSharedTexture(), texture) << "the other shaft still draws with it";
    EXPECT_EQ(control_->liveTextures, live + 1);
    two.reset();
    // The last shaft to go releases the texture and clears the shared pointer, so the next shaft
    // loads it anew instead of using a dead one.
    EXPECT_EQ(Virga::GetSharedTexture(), nullptr);
    EXPECT_EQ(control_->liveTextures, live);
    auto three = Shaft();
    EXPECT_NE(Virga::GetSharedTexture(), nullptr) << "loaded again";
}

TEST_F(VirgaTest, ShaftsAreQueuedInTheSecondPassAndLeftOutOfTheShadowMap)
{
    auto shaft = Shaft();
    Welkara::Renderer* renderer = Stream()->GetRenderer();
    renderer->ClearRenderables();
    // The first pass queues nothing, yet still returns true, so the return value does not tell
    // whether the shaft was queued.
    EXPECT_TRUE(shaft->QueueForPass(0, Stream()));
    EXPECT_TRUE(renderer->GetRenderables().empty());
    shaft->QueueForPass(1, Stream());
    ASSERT_EQ(renderer->GetRenderables().size(), 1u);
    // The sorter puts it behind its cloud: half the cloud's diagonal.
    EXPECT_NEAR(shaft->GetDepthBias(), 0.5 * std::sqrt(3.0) * 4000.0, 1e-9);

    // Seen from the origin the shaft is about 3033 away, which gives it an opacity near 0.29; at
    // distance 0 it would be fully transparent.
    shaft->UpdateColor(Welkara::Color(1, 1, 1, 1), Vector3(), Stream());
    control_->calls.clear();
    shaft->Draw(atmosphere_.GetFrameContext(), Camera(), Camera(), nullptr, nullptr, false, Stream());
    // Either call may draw the shaft, so the test asks only that there is one of them in all.
    EXPECT_EQ(control_->Count("DrawStrip") + control_->Count("DrawQuads"), 1);
    Stream()->SetInShadowMap(true);
    control_->calls.clear();
    shaft->Draw(atmosphere_.GetFrameContext(), Camera(), Camera(), nullptr, nullptr, false, Stream());
    EXPECT_TRUE(control_->calls.empty());
    Stream()->SetInShadowMap(false);
}

// Stands for a cloud's puffs, which fill a target at a fraction of the view's
// resolution, at a distance along the view.
class Puffs : public Welkara::Renderable {
public:
    explicit Puffs(double z) : Renderable(false), z_(z) { SetFill(Fill::kBillboards); }
    Vector3* GetWorldPosition(Vector3* out, Welkara::ThreadCameraStreamData*) override
    {
        *out = Vector3(0.0, 0.0, z_);
        return out;
    }
    // Drawing nothing keeps the puffs out of the call log, so the strip or quad counted in the
    // test can only be the shaft's.
    void Draw(const Welkara::FrameContext*, Welkara::Camera*, Welkara::Camera*, Welkara::BillboardMatrixSource*,
              Welkara::ViewPositionSource*, bool, Welkara::ThreadCameraStreamData*) override
    {
    }

private:
    double z_;
};

// A shaft sorted between puffs draws into their target with them: drawn
// directly in between, it would end the target and start it again.
TEST_F(VirgaTest, ShaftsAmongPuffsDrawIntoThePuffsTarget)
{
    auto shaft = Shaft();
    shaft->UpdateColor(Welkara::Color(1, 1, 1, 1), Vector3(), Stream());
    // The shaft is at z = -3000 and its depth bias moves it about 3464 further back, which still
    // sorts it between these two.
    Puffs far(-20000.0), near(-100.0);
    Welkara::Renderer* renderer = Stream()->GetRenderer();
    renderer->ClearRenderables();
    renderer->AddRenderable(&far);
    shaft->QueueForPass(1, Stream());
    renderer->AddRenderable(&near);
    // Reduced resolution is what gives the puffs a target of their own. It is set back after
    // drawing so that the renderer is left at full resolution.
    renderer->SetReducedResolution(2, 1);
    control_->calls.clear();
    renderer->SortAndDrawRenderables(true, false, atmosphere_.GetFrameContext(), Camera(), Camera(), nullptr, nullptr,
                                     false, Stream());
    renderer->SetReducedResolution(1, 1);
    // The queue holds plain pointers to the puffs on the stack and to the shaft, so it is emptied
    // before they go out of scope.
    renderer->ClearRenderables();
    const auto& calls = control_->calls;
    const auto targetStarts = std::count(calls.begin(), calls.end(), std::string("MakeRenderTargetCurrent(ptr)"));
    // A shaft drawn straight to the view would split the puffs into two groups and start the
    // target twice.
    EXPECT_EQ(targetStarts, 1);
    EXPECT_EQ(control_->Count("DrawStrip") + control_->Count("DrawQuads"), 1) << "the shaft drew";
}

} // namespace
