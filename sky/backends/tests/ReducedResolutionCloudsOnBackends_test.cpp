// Cloud decks drawn into the back-ends' render target at a fraction of the
// view's resolution and composited, against the same decks in the same frame
// drawn directly: over each deck and along its silhouettes against a host's
// terrain the pictures agree within a stated tolerance, no cloud reaches
// terrain in front of it and cloud behind it reaches its skyline; a small
// view keeps its divisors down to the minimum heights, the puffs' and the
// ray march's; the host's
// framebuffer, viewport and state come back; a framebuffer that cannot take
// a target gets the direct drawing.
#include "support/CloudSceneFixture.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudType.h>
#include <Welkara/RandomNumberGenerator.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::CloudLayer;
using Welkara::Vector3;

constexpr int kSize = 384;
// The camera's near and far distances (CloudSceneFixture::LookFrom).
constexpr double kNear = 1.0, kFar = 300000.0;

// The window depth of a point this far in front of the camera.
float DepthAt(double distance)
{
    const double ndc = (kFar + kNear) / (kFar - kNear) - 2.0 * kFar * kNear / ((kFar - kNear) * distance);
    return static_cast<float>(0.5 * ndc + 0.5);
}

// A host's terrain in two ridges, drawn between the sky pass and the objects
// pass with scissored clears (any profile can): a near one 1 km off, in front
// of every cloud, and a far one 12 km off, behind the nearer clouds. Their
// skylines are rolling, with spikes and notches one and two pixels wide.
struct Ridges {
    static int Near(int x)
    {
        int h = kSize / 2 + static_cast<int>(kSize * 0.08 * std::sin(x * 0.03));
        if (x % 37 == 5) h += 30;
        if (x % 41 == 7 || x % 41 == 8) h += 22;
        if (x % 29 == 3) h -= 25;
        return h;
    }
    static int Far(int x)
    {
        return kSize * 3 / 4 + static_cast<int>(kSize * 0.1 * std::sin(x * 0.013 + 1.0)) + (x % 23 == 11 ? 18 : 0);
    }

    // 0 sky, 1 far ridge, 2 near ridge.
    static int At(int x, int y) { return y < Near(x) ? 2 : y < Far(x) ? 1 : 0; }

    static void Draw()
    {
        GLfloat clearColour[4];
        GLfloat clearDepth = 1.0f;
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
        glEnable(GL_SCISSOR_TEST);
        for (int x = 0; x < kSize; ++x) {
            glScissor(x, 0, 1, Far(x));
            glClearColor(0.45f, 0.5f, 0.55f, 1.0f);
            glClearDepth(DepthAt(12000.0));
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glScissor(x, 0, 1, Near(x));
            glClearColor(0.2f, 0.35f, 0.15f, 1.0f);
            glClearDepth(DepthAt(1000.0));
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        glClearDepth(clearDepth);
    }
};

// How two pictures of one deck differ over a set of pixels: the mean
// absolute difference per channel and the share of pixels whose largest
// channel difference exceeds 16 levels (of 255).
struct Difference {
    double mean[3] = {0.0, 0.0, 0.0};
    double over16 = 0.0;
    int pixels = 0;

    template <typename Counted>
    Difference(const RgbFrame& a, const RgbFrame& b, Counted counted)
    {
        int over = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x) {
                if (!counted(x, y)) continue;
                ++pixels;
                double largest = 0.0;
                for (int c = 0; c < 3; ++c) {
                    const double d = std::fabs(a.At(x, y, c) - b.At(x, y, c)) * 255.0;
                    mean[c] += d;
                    largest = std::max(largest, d);
                }
                if (largest > 16.0) ++over;
            }
        for (double& m : mean) m /= std::max(pixels, 1);
        over16 = static_cast<double>(over) / std::max(pixels, 1);
    }
    double LargestMean() const { return std::max({mean[0], mean[1], mean[2]}); }
};

// The largest channel difference of a pixel between two pictures, in levels.
double LevelsApart(const RgbFrame& a, const RgbFrame& b, int x, int y)
{
    double largest = 0.0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(a.At(x, y, c) - b.At(x, y, c)) * 255.0);
    return largest;
}

// How much of a deck reaches the near ridge's skyline in a picture: over
// the two rows of sky just above the ridge where its skyline runs smooth
// (away from the spikes and notches, whose gaps a texel cannot resolve) and
// the direct picture shows cloud, each pixel's departure from the clear sky
// along the direct picture's (1 where the cloud is as drawn directly, 0
// where the sky shows through: a halo), sorted.
std::vector<double> CloudOnTheSkyline(const RgbFrame& clear, const RgbFrame& direct, const RgbFrame& picture)
{
    auto smooth = [](int x) {
        for (int dx = -3; dx <= 3; ++dx)
            if (std::abs(Ridges::Near(std::clamp(x + dx, 0, kSize - 1)) - Ridges::Near(x)) > 3) return false;
        return true;
    };
    std::vector<double> shares;
    for (int x = 0; x < kSize; ++x)
        for (int y = Ridges::Near(x); y < std::min(Ridges::Near(x) + 2, kSize) && smooth(x); ++y) {
            if (LevelsApart(direct, clear, x, y) <= 16.0) continue;
            double along = 0.0, length = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double cloud = direct.At(x, y, c) - clear.At(x, y, c);
                along += (picture.At(x, y, c) - clear.At(x, y, c)) * cloud;
                length += cloud * cloud;
            }
            shares.push_back(along / length);
        }
    std::sort(shares.begin(), shares.end());
    return shares;
}

class ReducedResolutionClouds : public CloudSceneFixture {
protected:
    ReducedResolutionClouds() : CloudSceneFixture(kSize) {}

    void SetUp() override
    {
        CloudSceneFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Up from a valley toward the decks over the ridges, a little west of
        // north, out of the noon sun.
        LookFrom(Vector3(0, 100, 3000), Vector3(-600, 1000, -3000), Vector3(0, 1, 0), 50.0);
    }

    // The divisors as asked, however small the view (no minimum height
    // unless one is given: the puffs', and the ray march's).
    void Divide(int billboards, int rayMarch, int minimumHeight = 0, int rayMarchMinimumHeight = 0)
    {
        atmosphere_->SetConfigOption("cloud-resolution-divisor", std::to_string(billboards).c_str());
        atmosphere_->SetConfigOption("volumetric-cloud-resolution-divisor", std::to_string(rayMarch).c_str());
        atmosphere_->SetConfigOption("cloud-resolution-minimum-height", std::to_string(minimumHeight).c_str());
        atmosphere_->SetConfigOption("volumetric-cloud-resolution-minimum-height",
                                     std::to_string(rayMarchMinimumHeight).c_str());
    }

    // A frame at the clock's present time (stepMs later), the ridges drawn
    // by the host before the objects pass.
    RgbFrame Frame(unsigned stepMs = 0)
    {
        timer_.now += stepMs;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_TRUE(atmosphere_->DrawSky(true, false, 0, true, true, true, nullptr, 0, 0, nullptr));
        Ridges::Draw();
        EXPECT_TRUE(atmosphere_->DrawObjects(true, true, true, 0.0f, false, nullptr, true, true, true, false, nullptr));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return RgbFrame(gl_);
    }

    std::string Module() const { return GetParam().rendererType == 0 ? "OpenGL" : "OpenGL32"; }
};

// The tolerance of a deck's picture: the largest mean difference of a
// channel in levels, and the largest share of pixels more than 16 levels
// apart.
struct Tolerance {
    double mean, over16;
};

struct Deck {
    int type;
    const char* name;
    // The divisor its fill is drawn at, as shipped.
    int divisor;
    bool rayMarched;
    double length, thickness, density;
    // Over the deck, and over its silhouettes against the ridges. What the
    // target loses is the finest detail: the texture of the smallest puffs,
    // the grain of the ray march, and cloud in gaps of the terrain narrower
    // than a texel.
    Tolerance area, silhouette;
    // The least share of the cloud that the tenth of the skyline's pixels
    // with the least keep (CloudOnTheSkyline); the ray march's grain, a
    // pixel or two along the ridge, is finer than a third's texel.
    double skylineTenth;
};

const Deck kDecks[] = {
    {Welkara::CloudType::CumulusCongestus, "congestus", 2, false, 10000.0, 20.0, 0.5, {3.0, 0.01}, {5.0, 0.04}, 0.8},
    {Welkara::CloudType::StratocumulusParticle, "stratocumulus-particles", 2, false, 12000.0, 600.0, 0.6,
     {1.0, 0.005}, {1.5, 0.01}, 0.8},
    {Welkara::CloudType::Stratocumulus, "stratocumulus", 3, true, 12000.0, 600.0, 0.6, {5.0, 0.06}, {11.0, 0.22},
     0.05},
};

TEST_P(ReducedResolutionClouds, EachDeckLooksAsDrawnDirectlyAndNoCloudReachesTerrainInFrontOfIt)
{
    Divide(1, 1);
    Frame(40);
    const RgbFrame clear = Frame(40);
    Save(clear, "reduced-clear");
    for (const Deck& deck : kDecks) {
        SCOPED_TRACE(deck.name);
        atmosphere_->GetRandomNumberGenerator()->Seed(7);
        CloudLayer* layer = AddDeck(deck.type, [&deck](CloudLayer* d) {
            d->SetBaseLength(deck.length);
            d->SetBaseWidth(deck.length);
            d->SetThickness(deck.thickness);
            d->SetDensity(deck.density);
            d->SetBaseAltitude(1500.0, true, nullptr);
        });
        ASSERT_NE(layer, nullptr);
        Divide(1, 1);
        for (int frame = 0; frame < 3; ++frame) Frame(40);
        const RgbFrame direct = Frame();
        Divide(deck.rayMarched ? 1 : deck.divisor, deck.rayMarched ? deck.divisor : 1);
        const RgbFrame reduced = Frame();
        Save(direct, std::string("reduced-") + deck.name + "-direct");
        Save(reduced, std::string("reduced-") + deck.name + "-divided");

        // The deck: where either picture shows cloud.
        auto cloud = [&](int x, int y) {
            return LevelsApart(direct, clear, x, y) > 2.0 || LevelsApart(reduced, clear, x, y) > 2.0;
        };
        // Its silhouettes: cloud within two pixels of a change of ridge.
        auto silhouette = [&](int x, int y) {
            if (!cloud(x, y)) return false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int nx = std::clamp(x + dx, 0, kSize - 1), ny = std::clamp(y + dy, 0, kSize - 1);
                    if (Ridges::At(nx, ny) != Ridges::At(x, y)) return true;
                }
            return false;
        };
        const Difference area(direct, reduced, cloud);
        const Difference edges(direct, reduced, silhouette);
        std::printf("%s %s: deck %d px, mean %.2f %.2f %.2f, over 16 levels %.2f%%; silhouette %d px, mean %.2f "
                    "%.2f %.2f, over 16 levels %.2f%%\n",
                    Module().c_str(), deck.name, area.pixels, area.mean[0], area.mean[1], area.mean[2],
                    100.0 * area.over16, edges.pixels, edges.mean[0], edges.mean[1], edges.mean[2],
                    100.0 * edges.over16);
        const std::vector<double> skyline = CloudOnTheSkyline(clear, direct, reduced);
        ASSERT_GE(skyline.size(), 10u) << "cloud behind the near ridge's skyline";
        const double skylineMean = std::accumulate(skyline.begin(), skyline.end(), 0.0) / skyline.size();
        const double skylineTenth = skyline[skyline.size() / 10];
        std::printf("%s %s: cloud on the skyline, %zu px: mean %.3f, tenth %.3f\n", Module().c_str(), deck.name,
                    skyline.size(), skylineMean, skylineTenth);
        ASSERT_GT(area.pixels, kSize * kSize / 10) << "the deck fills some of the view";
        ASSERT_GT(edges.pixels, 200) << "and meets the ridges";
        EXPECT_LT(area.LargestMean(), deck.area.mean);
        EXPECT_LT(area.over16, deck.area.over16);
        EXPECT_LT(edges.LargestMean(), deck.silhouette.mean);
        EXPECT_LT(edges.over16, deck.silhouette.over16);
        // The cloud reaches the ridge's skyline, with no band of sky between
        // (which would bring the mean near 0). Pixel by pixel the shares
        // scatter from 0 to 2 about 1 where a texel holds cloud of a few
        // pixels, so over the hundred-odd pixels their mean lies within a
        // few hundredths of 0.9 to 0.95, as the cloud's finest shape falls.
        EXPECT_GT(skylineMean, 0.85);
        EXPECT_GT(skylineTenth, deck.skylineTenth);
        // The near ridge, in front of every cloud, its spikes included, is
        // the host's own colour in both pictures.
        for (int x = 0; x < kSize; ++x)
            for (int y = 0; y < Ridges::Near(x); ++y)
                ASSERT_LE(LevelsApart(direct, reduced, x, y), 2.0) << x << ", " << y;

        atmosphere_->GetConditions()->RemoveCloudLayer(layer->GetHandle(), nullptr, true, true);
    }
}

// The OpenGL state a host may have set around the sky's passes.
struct HostState {
    GLint drawFramebuffer = 0, readFramebuffer = 0, program = 0, vertexArray = 0, activeTexture = 0;
    GLint textures[4] = {};
    GLint viewport[4] = {}, scissorBox[4] = {};
    GLboolean scissor = GL_FALSE, blend = GL_FALSE, depthTest = GL_FALSE, depthMask = GL_FALSE;
    GLint blendFactors[4] = {}, depthFunc = 0;
    GLfloat clearColour[4] = {};

    static HostState Read()
    {
        HostState h;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &h.drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &h.readFramebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &h.program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &h.vertexArray);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &h.activeTexture);
        for (int unit = 0; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &h.textures[unit]);
        }
        glActiveTexture(static_cast<GLenum>(h.activeTexture));
        glGetIntegerv(GL_VIEWPORT, h.viewport);
        glGetIntegerv(GL_SCISSOR_BOX, h.scissorBox);
        h.scissor = glIsEnabled(GL_SCISSOR_TEST);
        h.blend = glIsEnabled(GL_BLEND);
        h.depthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &h.depthMask);
        glGetIntegerv(GL_BLEND_SRC_RGB, &h.blendFactors[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &h.blendFactors[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &h.blendFactors[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &h.blendFactors[3]);
        glGetIntegerv(GL_DEPTH_FUNC, &h.depthFunc);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, h.clearColour);
        return h;
    }
};

void ExpectSame(const HostState& a, const HostState& b)
{
    EXPECT_EQ(a.drawFramebuffer, b.drawFramebuffer);
    EXPECT_EQ(a.readFramebuffer, b.readFramebuffer);
    EXPECT_EQ(a.program, b.program);
    EXPECT_EQ(a.vertexArray, b.vertexArray);
    EXPECT_EQ(a.activeTexture, b.activeTexture);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.textures[i], b.textures[i]) << "unit " << i;
        EXPECT_EQ(a.viewport[i], b.viewport[i]);
        EXPECT_EQ(a.scissorBox[i], b.scissorBox[i]);
        EXPECT_EQ(a.blendFactors[i], b.blendFactors[i]);
        EXPECT_EQ(a.clearColour[i], b.clearColour[i]);
    }
    EXPECT_EQ(a.scissor, b.scissor);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.depthTest, b.depthTest);
    EXPECT_EQ(a.depthMask, b.depthMask);
    EXPECT_EQ(a.depthFunc, b.depthFunc);
}

class ReducedResolutionHost : public ReducedResolutionClouds {
protected:
    void SetUp() override
    {
        ReducedResolutionClouds::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        atmosphere_->GetRandomNumberGenerator()->Seed(7);
        ASSERT_NE(AddDeck(Welkara::CloudType::CumulusCongestus,
                          [](CloudLayer* d) {
                              d->SetBaseLength(10000.0);
                              d->SetBaseWidth(10000.0);
                              d->SetThickness(20.0);
                              d->SetDensity(0.5);
                              d->SetBaseAltitude(1500.0, true, nullptr);
                          }),
                  nullptr);
        for (int frame = 0; frame < 3; ++frame) Frame(40);
    }

    // Both passes at the clock's present time over what the framebuffer
    // holds, without the ridges; the host's state is checked to come back.
    RgbFrame Passes()
    {
        const HostState before = HostState::Read();
        EXPECT_TRUE(atmosphere_->DrawSky(true, false, 0, true, true, true, nullptr, 0, 0, nullptr));
        EXPECT_TRUE(atmosphere_->DrawObjects(true, true, true, 0.0f, false, nullptr, true, true, true, false, nullptr));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ExpectSame(before, HostState::Read());
        return RgbFrame(gl_);
    }
};

TEST_P(ReducedResolutionHost, ItsFramebufferViewportAndStateComeBackAndTheCloudsLandInItsViewport)
{
    // A viewport off the framebuffer's corner, a scissor box around it, odd
    // blending, clear colour and depth test, textures on the first units;
    // in a compatibility context an alpha test left on (as the demo leaves
    // it), which must not reach the target's own passes.
    const bool compatibility = GetParam().rendererType == 0;
    if (compatibility) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
    }
    const int view[4] = {40, 24, 300, 330};
    atmosphere_->SetViewport(view[0], view[1], view[2], view[3]);
    GLuint textures[4];
    glGenTextures(4, textures);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
    }
    glActiveTexture(GL_TEXTURE2);
    glViewport(view[0], view[1], view[2], view[3]);
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 10, kSize - 20, kSize - 20);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_COLOR, GL_DST_ALPHA, GL_ZERO, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    RgbFrame frames[2] = {RgbFrame(gl_), RgbFrame(gl_)};
    for (int divisor : {1, 2}) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
        Divide(divisor, divisor);
        frames[divisor - 1] = Passes();
    }
    Save(frames[1], "reduced-host-viewport");
    const Difference inside(frames[0], frames[1], [&](int x, int y) {
        return x >= view[0] && x < view[0] + view[2] && y >= view[1] && y < view[1] + view[3];
    });
    EXPECT_LT(inside.LargestMean(), 3.0);
    EXPECT_LT(inside.over16, 0.01);
    // Outside the viewport the framebuffer keeps what it held.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (x < view[0] || x >= view[0] + view[2] || y < view[1] || y >= view[1] + view[3]) {
                ASSERT_EQ(frames[1].Pixel(x, y).Saturation(), 1.0) << x << ", " << y;
            }
    if (compatibility) {
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
        glDisable(GL_ALPHA_TEST);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(4, textures);
}

TEST_P(ReducedResolutionHost, AFramebufferThatCannotTakeATargetGetsTheDirectDrawing)
{
    // A stencil test the host keeps on: the target could not honour it.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    Divide(1, 1);
    const RgbFrame direct = Frame();
    Divide(2, 2);
    const RgbFrame stencilled = Frame();
    glDisable(GL_STENCIL_TEST);
    EXPECT_EQ(direct.Bytes(), stencilled.Bytes());

    // A multisampled framebuffer: the target cannot read its depth.
    GLuint framebuffer = 0, renderbuffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, kSize, kSize);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, kSize, kSize);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    std::vector<std::uint8_t> resolved[2];
    for (int divisor : {1, 2}) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        Divide(divisor, divisor);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        atmosphere_->DrawSky(true, false, 0, true, true, true, nullptr, 0, 0, nullptr);
        Ridges::Draw();
        atmosphere_->DrawObjects(true, true, true, 0.0f, false, nullptr, true, true, true, false, nullptr);
        // The lens flare's look at the sun reads a pixel, which a
        // multisampled framebuffer refuses, target or none.
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl_.Framebuffer());
        glBlitFramebuffer(0, 0, kSize, kSize, 0, 0, kSize, kSize, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, gl_.Framebuffer());
        resolved[divisor - 1] = gl_.ReadPixels(0, 0, kSize, kSize);
    }
    EXPECT_EQ(resolved[0], resolved[1]);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(2, renderbuffers);
}

TEST_P(ReducedResolutionHost, ADivisorGoesDownAsFarAsTheTargetKeepsTheMinimumHeight)
{
    Divide(1, 1);
    const RgbFrame direct = Frame();
    // Half of the view's rows is below the minimum: drawn directly.
    Divide(2, 2, kSize / 2 + 1);
    EXPECT_EQ(Frame().Bytes(), direct.Bytes());
    // A third is below it, half is not: drawn at half.
    Divide(3, 3, kSize / 2);
    const RgbFrame third = Frame();
    Divide(2, 2, 0);
    EXPECT_EQ(third.Bytes(), Frame().Bytes());
    EXPECT_NE(third.Bytes(), direct.Bytes());
}

// The puffs and the ray march each keep their own minimum height: with the
// shipped ones (200 and 120 rows), a view this small (384 rows, about the
// gallery's 360) draws its puffs directly and its ray march at a third.
TEST_P(ReducedResolutionHost, ThePuffsAndTheRayMarchEachKeepTheirOwnMinimumHeight)
{
    ASSERT_NE(AddDeck(Welkara::CloudType::Stratocumulus,
                      [](CloudLayer* d) {
                          d->SetBaseLength(12000.0);
                          d->SetBaseWidth(12000.0);
                          d->SetThickness(600.0);
                          d->SetDensity(0.6);
                          d->SetBaseAltitude(1500.0, true, nullptr);
                      }),
              nullptr);
    for (int frame = 0; frame < 3; ++frame) Frame(40);
    const struct {
        int minimumHeight, rayMarchMinimumHeight;
        int billboards, rayMarch; // the divisors drawn
    } cases[] = {
        {200, 120, 1, 3},
        {kSize / 2 + 1, kSize / 3 + 1, 1, 2},
        {kSize / 2, kSize + 1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimumHeight) + " and " + std::to_string(c.rayMarchMinimumHeight) + " rows");
        Divide(c.billboards, c.rayMarch);
        const RgbFrame expected = Frame();
        Divide(2, 3, c.minimumHeight, c.rayMarchMinimumHeight);
        EXPECT_EQ(Frame().Bytes(), expected.Bytes());
    }
    // Each divisor shows in the picture.
    Divide(1, 1);
    const RgbFrame direct = Frame();
    Divide(1, 3);
    EXPECT_NE(Frame().Bytes(), direct.Bytes());
    Divide(2, 1);
    EXPECT_NE(Frame().Bytes(), direct.Bytes());
}

INSTANTIATE_TEST_SUITE_P(Modules, ReducedResolutionHost, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

INSTANTIATE_TEST_SUITE_P(Modules, ReducedResolutionClouds, ::testing::Values(kCompatibilityModule, kCoreModule),
                         ModuleName);

} // namespace
} // namespace BackendTest
