// Crepuscular rays drawn by the sky façade on the real OpenGL back-ends:
// with the sun low behind broken cloud, the shafts brighten the sky seen
// through the gaps, and do so alike whether the occluders are copies of the
// puffs the view drew at half resolution or the puffs drawn again; over a
// host's ridge they reach its skyline from both sides, and they stay off
// what stands nearer than their quad.
#include "support/CloudSceneFixture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/LocalTime.h>
#include <Welkara/RandomNumberGenerator.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::CloudLayer;
using Welkara::Vector3;

class EveningSunFixture : public CloudSceneFixture {
protected:
    using CloudSceneFixture::CloudSceneFixture;

    // Early evening, one frame drawn: the direction of the sun, some fifteen
    // degrees up in the west.
    Vector3 EveningSun()
    {
        Welkara::LocalTime time = atmosphere_->GetConditions()->GetTime();
        time.SetHour(18);
        time.SetMinute(0);
        atmosphere_->GetConditions()->SetTime(time);
        DrawFrame();
        float x = 0, y = 0, z = 0;
        atmosphere_->GetSunPosition(&x, &y, &z);
        return Vector3(x, y, z);
    }

    // A broken deck before the sun, the line of sight toward the sun meeting
    // its base 12 km out, and the camera looking at the sun from 10 m up.
    bool BrokenDeckBeforeThe(const Vector3& sun)
    {
        const Vector3 along = Vector3(sun.x, 0.0, sun.z) * (1.0 / std::sqrt(sun.x * sun.x + sun.z * sun.z));
        const double base = 12000.0 * sun.y / std::sqrt(1.0 - sun.y * sun.y);
        CloudLayer* added = AddDeck(Welkara::CloudType::Stratus, [&](CloudLayer* deck) {
            deck->SetBaseAltitude(base, true, nullptr);
            deck->SetThickness(300.0);
            deck->SetBaseLength(40000.0);
            deck->SetBaseWidth(40000.0);
            deck->SetDensity(0.5);
            deck->SetLayerPosition(along.x * 30000.0, along.z * 30000.0, nullptr);
        });
        const Vector3 eye(0, 10, 0);
        LookFrom(eye, eye + sun, Vector3(0, 1, 0), 60.0);
        return added != nullptr;
    }

    // The view without shafts and with them at 0.8, each the second of two
    // frames drawn by draw (which takes the shafts' strength).
    template <typename Draw>
    std::pair<RgbFrame, RgbFrame> OffAndOn(const Draw& draw)
    {
        draw(0.0f);
        RgbFrame off = draw(0.0f);
        draw(0.8f);
        return {std::move(off), draw(0.8f)};
    }
};

class CrepuscularRaysOnBackends : public EveningSunFixture {
protected:
    CrepuscularRaysOnBackends() : EveningSunFixture(96) {}
};

TEST_P(CrepuscularRaysOnBackends, ShaftsBrightenTheSkyBetweenTheGapsOfBrokenCloud)
{
    const Vector3 sun = EveningSun();
    ASSERT_GT(sun.y, 0.15);
    ASSERT_LT(sun.y, 0.45);

    ASSERT_TRUE(BrokenDeckBeforeThe(sun));
    const auto [off, on] = OffAndOn([this](float rays) { return DrawFrame(rays); });
    Save(off, "rays-off");
    Save(on, "rays-on");

    // The sky seen through the gaps gains light.
    double gapGain = 0.0;
    int gaps = 0;
    for (int py = 0; py < on.Height(); ++py)
        for (int px = 0; px < on.Width(); ++px) {
            const RgbColor before = off.Pixel(px, py);
            if (before.Blueness() <= 1.15) continue;
            gapGain += on.Pixel(px, py).Brightness() - before.Brightness();
            ++gaps;
        }
    ASSERT_GT(gaps, on.Width() * on.Height() / 10) << "the deck leaves gaps";
    EXPECT_GT(gapGain / gaps, 0.03);
}

// At 256 x 256 the view draws the puffs at half its resolution and the
// occluders are copies of them, where a view that draws them directly has
// them drawn again for the occluders: the light the shafts add is the same.
class CrepuscularRaysFromTheView : public EveningSunFixture {
protected:
    CrepuscularRaysFromTheView() : EveningSunFixture(256) {}
};

TEST_P(CrepuscularRaysFromTheView, ShaftsFromCopiedPuffsMatchShaftsFromPuffsDrawnAgain)
{
    const Vector3 sun = EveningSun();
    const Vector3 along = Vector3(sun.x, 0.0, sun.z) * (1.0 / std::sqrt(sun.x * sun.x + sun.z * sun.z));
    atmosphere_->GetRandomNumberGenerator()->Seed(7);
    ASSERT_NE(AddDeck(Welkara::CloudType::CumulusCongestus,
                      [&](CloudLayer* deck) {
                          deck->SetBaseLength(12000.0);
                          deck->SetBaseWidth(12000.0);
                          deck->SetThickness(20.0);
                          deck->SetDensity(0.5);
                          deck->SetBaseAltitude(1500.0, true, nullptr);
                          deck->SetLayerPosition(along.x * 5000.0, along.z * 5000.0, nullptr);
                      }),
              nullptr);
    const Vector3 eye(0, 10, 0);
    LookFrom(eye, eye + sun, Vector3(0, 1, 0), 60.0);
    atmosphere_->SetConfigOption("cloud-resolution-minimum-height", "0");

    // What the shafts add to each pixel, in levels, with the puffs at this
    // divisor of the view.
    auto gain = [&](const char* divisor) {
        atmosphere_->SetConfigOption("cloud-resolution-divisor", divisor);
        DrawFrame(0.0f, 0);
        const RgbFrame off = DrawFrame(0.0f, 0);
        DrawFrame(0.8f, 0);
        const RgbFrame on = DrawFrame(0.8f, 0);
        Save(on, std::string("rays-puffs-divided-by-") + divisor);
        std::vector<double> added;
        for (int py = 0; py < on.Height(); ++py)
            for (int px = 0; px < on.Width(); ++px)
                added.push_back((on.Pixel(px, py).Brightness() - off.Pixel(px, py).Brightness()) * 255.0);
        return added;
    };
    const std::vector<double> copied = gain("2"), drawnAgain = gain("1");
    double mean = 0.0, apart = 0.0;
    for (std::size_t i = 0; i < copied.size(); ++i) {
        mean += drawnAgain[i] / copied.size();
        apart += std::fabs(copied[i] - drawnAgain[i]) / copied.size();
    }
    ASSERT_GT(mean, 5.0) << "the shafts add light";
    EXPECT_LT(apart, 0.1 * mean);
}

// A host's scene drawn between the sky pass and the objects pass with
// scissored clears: a ridge 2 km off over the lower part of the view, and a
// post 2 m before the camera, nearer than the shafts' quad (which lies some
// 4 m off with the fixture's near and far distances).
class ShaftsOverAHostScene : public EveningSunFixture {
protected:
    static constexpr int kSize = 192;
    static constexpr int kPostLeft = kSize * 2 / 5, kPostRight = kSize / 2, kPostTop = kSize * 3 / 4;
    ShaftsOverAHostScene() : EveningSunFixture(kSize) {}

    static int Skyline(int x) { return kSize * 2 / 5 + static_cast<int>(6.0 * std::sin(x * 0.07)); }

    // The window depth of a point this far in front of the camera.
    static float DepthAt(double distance)
    {
        const double n = 1.0, f = 300000.0;
        return static_cast<float>(0.5 * ((f + n) / (f - n) - 2.0 * f * n / ((f - n) * distance)) + 0.5);
    }

    RgbFrame Frame(float rays)
    {
        timer_.now += 40;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_TRUE(atmosphere_->DrawSky(true, false, 0, true, true, true, nullptr, 0, 0, nullptr));
        glEnable(GL_SCISSOR_TEST);
        glClearColor(0.25f, 0.3f, 0.2f, 1.0f);
        glClearDepth(DepthAt(2000.0));
        for (int x = 0; x < kSize; ++x) {
            glScissor(x, 0, 1, Skyline(x));
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
        glClearDepth(DepthAt(2.0));
        glScissor(kPostLeft, 0, kPostRight - kPostLeft, kPostTop);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glClearDepth(1.0f);
        EXPECT_TRUE(atmosphere_->DrawObjects(true, true, true, rays, false, nullptr, true, true, true, false, nullptr));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return RgbFrame(gl_);
    }
};

TEST_P(ShaftsOverAHostScene, ShaftsReachTheRidgesSkylineFromBothSidesAndStayOffThePost)
{
    const Vector3 sun = EveningSun();
    ASSERT_TRUE(BrokenDeckBeforeThe(sun));
    const auto [off, on] = OffAndOn([this](float rays) { return Frame(rays); });
    Save(on, "rays-over-a-ridge-and-a-post");

    // The light the shafts add to a pixel, in levels of its brightest channel.
    auto gain = [&](int x, int y) {
        double largest = 0.0;
        for (int c = 0; c < 3; ++c) largest = std::max(largest, (on.At(x, y, c) - off.At(x, y, c)) * 255.0);
        return largest;
    };

    // Nothing lands on the post, not even along its edges.
    double onPost = 0.0;
    for (int y = 0; y < kPostTop; ++y)
        for (int x = kPostLeft; x < kPostRight; ++x) onPost = std::max(onPost, gain(x, y));
    EXPECT_LE(onPost, 1.0);

    // Along the skyline away from the post, the ridge's top row takes the
    // light the row below it takes, as the ridge's rows do further down: no
    // seam where the sky's texels meet the ridge's, no halo. (The sky near
    // the sun is too bright to take the light unclipped.)
    double ridge = 0.0, worstAtTop = 0.0, worstBelow = 0.0;
    int columns = 0;
    for (int x = 0; x < kSize; ++x) {
        if (x > kPostLeft - 8 && x < kPostRight + 8) continue;
        const int top = Skyline(x) - 1;
        ridge += gain(x, top - 1);
        worstAtTop = std::max(worstAtTop, std::fabs(gain(x, top) - gain(x, top - 1)));
        for (int y = top - 12; y < top - 1; ++y) worstBelow = std::max(worstBelow, std::fabs(gain(x, y + 1) - gain(x, y)));
        ++columns;
    }
    ASSERT_GT(ridge / columns, 8.0) << "the shafts light the ridge below the sun";
    EXPECT_LE(worstAtTop, worstBelow + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Modules, CrepuscularRaysFromTheView, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

INSTANTIATE_TEST_SUITE_P(Modules, CrepuscularRaysOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

INSTANTIATE_TEST_SUITE_P(Modules, ShaftsOverAHostScene, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
