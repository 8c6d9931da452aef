// Cumulus decks drawn by the sky façade on the real OpenGL back-ends, headless:
// what a person would see of them at noon, read back from the frame.
#include "support/FacadeCamera.h"
#include "support/FacadeView.h"
#include "clouds/cumulus/CumulusCloud.h"
#include "clouds/cumulus/Voxel.h"

#include <TestSupport/ScratchFolder.h>

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/CloudLayer.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/WindVolume.h>


#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace BackendTest {
namespace {

using Welkara::Vector3;

// One frame's colours, x to the right, y upward, in [0, 1].
struct Frame {
    int width = 0, height = 0;
    std::vector<float> rgb;

    static Frame Read(const Platform::GLContextEGL& gl)
    {
        Frame frame;
        frame.width = gl.Width();
        frame.height = gl.Height();
        const std::vector<std::uint8_t> rgba = gl.ReadPixels(0, 0, frame.width, frame.height);
        frame.rgb.resize(static_cast<std::size_t>(frame.width) * frame.height * 3);
        for (std::size_t i = 0; i < frame.rgb.size() / 3; ++i)
            for (int c = 0; c < 3; ++c) frame.rgb[3 * i + c] = rgba[4 * i + c] / 255.0f;
        return frame;
    }
    const float* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
    float Grey(int x, int y) const { return (At(x, y)[0] + At(x, y)[1] + At(x, y)[2]) / 3.0f; }
};

// The façade at noon (FacadeView); its own Draw sees from 10 m on and leaves
// precipitation out, its own Save keeps the pictures in a scratch folder.
class CumulusOnBackends : public FacadeView {
protected:
    static constexpr int kSize = 256;

    CumulusOnBackends() : FacadeView(kSize) {}

    // The clouds' own light, with no haze of their distance over it (that is
    // CumulusHazeOnBackends').
    void ClearAir() { atmosphere_->GetConditions()->SetVisibility(std::numeric_limits<double>::infinity()); }

    // A deck of the type over a square (8 km unless said), its base 1500 m up.
    Welkara::CloudLayer* AddDeck(int type, double density, double size = 8000.0)
    {
        Welkara::CloudLayer* deck = Welkara::CloudLayerFactory::Create(type, atmosphere_.get());
        if (!deck) return nullptr;
        deck->SetBaseLength(size);
        deck->SetBaseWidth(size);
        deck->SetThickness(20.0);
        deck->SetDensity(density);
        deck->SetBaseAltitude(1500.0, true, nullptr);
        atmosphere_->GetConditions()->AddCloudLayer(deck);
        deck->SetRandomSeed(7);
        EXPECT_TRUE(deck->SeedClouds(atmosphere_.get(), nullptr));
        return deck;
    }

    // Draws the sky and the objects pass from the eye toward the target.
    Frame Draw(const Vector3& eye, const Vector3& target, double fieldOfViewDegrees)
    {
        Welkara::Camera camera(true);
        const double fov = Welkara::DegreesToRadians(fieldOfViewDegrees);
        camera.SetPerspective(10.0, 100000.0, fov, fov, 0.0f, 1.0f, false);
        camera.LookAt(eye, target, Vector3(0, 1, 0));
        timer_.now += 16;
        SetFacadeCamera(*atmosphere_, camera);
        EXPECT_TRUE(atmosphere_->DrawSky(true, false, 0, false, true, true, nullptr, 0, 0, nullptr));
        EXPECT_TRUE(atmosphere_->DrawObjects(true, false, true, 0.0f, false, nullptr, true, true, true, false, nullptr));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return Frame::Read(gl_);
    }
};

// The cloud pixels of a frame: those that differ from the sky without clouds.
struct CloudPixels {
    CloudPixels(const Frame& clouds, const Frame& sky) : frame(clouds), mask(clouds.rgb.size() / 3, false)
    {
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                float difference = 0.0f;
                for (int c = 0; c < 3; ++c) difference += std::fabs(clouds.At(x, y)[c] - sky.At(x, y)[c]);
                mask[static_cast<std::size_t>(y) * frame.width + x] = difference > 0.12f;
            }
    }
    bool At(int x, int y) const { return mask[static_cast<std::size_t>(y) * frame.width + x]; }
    int Count() const { return static_cast<int>(std::count(mask.begin(), mask.end(), true)); }
    // The highest row with a cloud pixel; -1 without any.
    int Top() const
    {
        for (int y = frame.height - 1; y >= 0; --y)
            for (int x = 0; x < frame.width; ++x)
                if (At(x, y)) return y;
        return -1;
    }
    // Mean brightness of the upper and of the lower quarter of every
    // vertical run of cloud pixels at least minRun long.
    void TopsAndBases(int minRun, double* tops, double* bases) const
    {
        double top = 0.0, base = 0.0;
        int n = 0;
        for (int x = 0; x < frame.width; ++x)
            for (int y = 0; y < frame.height;) {
                if (!At(x, y)) {
                    ++y;
                    continue;
                }
                const int start = y;
                while (y < frame.height && At(x, y)) ++y;
                const int length = y - start;
                if (length < minRun) continue;
                const int quarter = length / 4;
                for (int i = 0; i < quarter; ++i) {
                    base += frame.Grey(x, start + i);
                    top += frame.Grey(x, y - 1 - i);
                    ++n;
                }
            }
        *tops = n ? top / n : 0.0;
        *bases = n ? base / n : 0.0;
    }

    const Frame& frame;
    std::vector<bool> mask;
};

const Vector3 kSideEye{0, 1000, 7000};
const Vector3 kSideTarget{0, 1800, 0};

TEST_P(CumulusOnBackends, ACongestusDeckAtNoonHasWhiteSunlitTopsOverDarkerBases)
{
    ClearAir();
    const Frame skyAbove = Draw(Vector3(0, 2, 4000), Vector3(0, 1500, 0), 70.0);
    const Frame skySide = Draw(kSideEye, kSideTarget, 50.0);
    ASSERT_NE(AddDeck(Welkara::CloudType::CumulusCongestus, 0.4), nullptr);

    const Frame above = Draw(Vector3(0, 2, 4000), Vector3(0, 1500, 0), 70.0);
    Save("congestus-from-the-ground");
    const CloudPixels fromBelow(above, skyAbove);
    EXPECT_GT(fromBelow.Count(), kSize * kSize / 50);
    // A deep base seen from below is grey, lit by the sky and by the cloud
    // itself, not nearly black: its darkest tenth keeps over half the
    // brightness of the sky it hides.
    std::vector<float> greys;
    double hidden = 0.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (fromBelow.At(x, y)) {
                greys.push_back(above.Grey(x, y));
                hidden += skyAbove.Grey(x, y);
            }
    std::sort(greys.begin(), greys.end());
    const std::size_t darkest = greys.size() / 10;
    ASSERT_GT(darkest, 0u);
    double base = 0.0;
    for (std::size_t i = 0; i < darkest; ++i) base += greys[i] / darkest;
    EXPECT_GT(base, 0.55 * hidden / greys.size()) << "the darkest tenth of the bases " << base;

    const Frame side = Draw(kSideEye, kSideTarget, 50.0);
    Save("congestus-from-the-side");
    const CloudPixels fromSide(side, skySide);
    ASSERT_GT(fromSide.Count(), kSize * kSize / 100);
    double tops = 0.0, bases = 0.0;
    fromSide.TopsAndBases(8, &tops, &bases);
    EXPECT_GT(tops, bases + 0.1) << "sunlit tops " << tops << ", bases " << bases;

    // White: the brightest tenth of the cloud pixels is bright in every
    // channel and far less blue than the sky around the clouds.
    const std::pair<const CloudPixels*, const Frame*> views[] = {{&fromBelow, &skyAbove}, {&fromSide, &skySide}};
    for (const auto& view : views) {
        const CloudPixels& clouds = *view.first;
        std::vector<std::array<float, 3>> pixels;
        double skySpread = 0.0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (clouds.At(x, y)) {
                    const float* p = clouds.frame.At(x, y);
                    pixels.push_back({p[0], p[1], p[2]});
                    const float* q = view.second->At(x, y);
                    skySpread += q[2] - q[0];
                }
        skySpread /= static_cast<double>(clouds.Count());
        std::sort(pixels.begin(), pixels.end(),
                  [](const auto& a, const auto& b) { return a[0] + a[1] + a[2] > b[0] + b[1] + b[2]; });
        pixels.resize(pixels.size() / 10);
        ASSERT_FALSE(pixels.empty());
        std::array<double, 3> mean{};
        for (const auto& p : pixels)
            for (int c = 0; c < 3; ++c) mean[c] += p[c] / pixels.size();
        for (int c = 0; c < 3; ++c) EXPECT_GT(mean[c], 0.75) << "channel " << c;
        EXPECT_LT(mean[2] - mean[0], 0.5 * skySpread) << "blue over red; the sky's " << skySpread;
    }
}

TEST_P(CumulusOnBackends, UnderALowSunACongestusDeckIsWarmWhereSunlitAndGreyBlueWhereShaded)
{
    // Clear air, 100 km of visibility: the haze of the farther clouds'
    // distance does not take their colour toward the warm sky behind them.
    atmosphere_->GetConditions()->SetVisibility(100000.0);
    // Seven in the morning: the sun a few degrees up in the east, to the
    // right of a view northward across a deck of large clouds.
    Welkara::LocalTime morning;
    morning.SetYear(2011);
    morning.SetMonth(8);
    morning.SetDay(22);
    morning.SetHour(7);
    morning.SetMinute(0);
    morning.SetSeconds(0.0);
    atmosphere_->GetConditions()->SetTime(morning);
    const Vector3 eye(0, 1000, 16000), target(0, 2200, 0);
    const Frame sky = Draw(eye, target, 40.0);
    ASSERT_NE(AddDeck(Welkara::CloudType::CumulusCongestus, 0.7, 24000.0), nullptr);
    const Frame side = Draw(eye, target, 40.0);
    Save("congestus-at-seven");
    const CloudPixels clouds(side, sky);
    ASSERT_GT(clouds.Count(), kSize * kSize / 100);

    std::vector<std::array<float, 3>> pixels;
    double skyBrightness = 0.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (clouds.At(x, y)) {
                const float* p = side.At(x, y);
                pixels.push_back({p[0], p[1], p[2]});
                skyBrightness += sky.Grey(x, y);
            }
    skyBrightness /= static_cast<double>(pixels.size());
    std::sort(pixels.begin(), pixels.end(),
              [](const auto& a, const auto& b) { return a[0] + a[1] + a[2] > b[0] + b[1] + b[2]; });
    auto mean = [&](std::size_t from, std::size_t to) {
        std::array<double, 3> m{};
        for (std::size_t i = from; i < to; ++i)
            for (int c = 0; c < 3; ++c) m[c] += pixels[i][c] / (to - from);
        return m;
    };
    const std::size_t tenth = pixels.size() / 10;
    const std::array<double, 3> lit = mean(0, tenth), shaded = mean(pixels.size() - tenth, pixels.size());
    // Sunlit: bright and warm.
    EXPECT_GT(lit[0], 0.75);
    EXPECT_GT(lit[0], lit[2] + 0.05) << "sunlit puffs are not warm";
    // Shaded: grey-blue, lit by the sky and by the cloud itself rather than
    // by what is left of the sunlight (brown), and well down from the
    // sunlit side.
    EXPECT_GE(shaded[2], shaded[0]) << "shaded puffs are not grey-blue: " << shaded[0] << " " << shaded[1] << " "
                                    << shaded[2];
    const double shadedGrey = (shaded[0] + shaded[1] + shaded[2]) / 3.0;
    EXPECT_GT(shadedGrey, 0.4 * skyBrightness);
    EXPECT_LT(shadedGrey, 0.8 * (lit[0] + lit[1] + lit[2]) / 3.0);

    // Soft: few steps between neighbouring cloud pixels of a row are hard
    // edges.
    int steps = 0, hard = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 1; x < kSize; ++x)
            if (clouds.At(x, y) && clouds.At(x - 1, y)) {
                ++steps;
                hard += std::fabs(side.Grey(x, y) - side.Grey(x - 1, y)) > 0.1f;
            }
    EXPECT_LT(hard, steps * 12 / 1000) << hard << " hard edges in " << steps << " steps";
}

TEST_P(CumulusOnBackends, WhenTheTimeJumpsEveryCloudTakesTheNewLightAtOnce)
{
    // Relights are spread over frames, a few clouds each (here two): a sun
    // that moves slowly turns the clouds' light a little at a time. But when
    // the time is set anew the light jumps, and the clouds still waiting
    // showed the light of another hour: the tour's first dawn frame had
    // half its clouds white from noon under a night sky.
    Welkara::Configuration::Set("cloud-relight-budget", "2");
    ASSERT_NE(AddDeck(Welkara::CloudType::CumulusCongestus, 0.4), nullptr);
    for (int frame = 0; frame < 3; ++frame) Draw(kSideEye, kSideTarget, 50.0);
    Welkara::LocalTime evening;
    evening.SetYear(2011);
    evening.SetMonth(8);
    evening.SetDay(22);
    evening.SetHour(19);
    evening.SetMinute(45);
    atmosphere_->GetConditions()->SetTime(evening);
    const Frame jumped = Draw(kSideEye, kSideTarget, 50.0);
    Save("congestus-after-the-jump");
    // The light moves no more: the frames settle once every cloud is relit.
    Frame settled = jumped;
    for (int frame = 0; frame < 200; ++frame) {
        const Frame next = Draw(kSideEye, kSideTarget, 50.0);
        double change = 0.0;
        for (std::size_t i = 0; i < next.rgb.size(); ++i) change += std::fabs(next.rgb[i] - settled.rgb[i]);
        settled = next;
        if (change == 0.0) break;
    }
    Save("congestus-settled");
    int apart = 0;
    for (std::size_t i = 0; i < jumped.rgb.size(); ++i) apart += std::fabs(jumped.rgb[i] - settled.rgb[i]) > 0.05f;
    EXPECT_LT(apart, static_cast<int>(jumped.rgb.size() / 1000)) << "channels of the first frame still in the old light";
}

TEST_P(CumulusOnBackends, CongestusCloudsGrownInABreezeStandNearlyUpright)
{
    // The tour grows its deck in a 10 m/s wind. The wind leans each cloud
    // around its middle level by the wind over the deck's updraft: at a lean
    // of 1 a cloud's top stands a whole height downwind of its base, rows of
    // sheared parallelograms from below, where fair-weather cumulus in a
    // steady breeze stand nearly upright.
    Welkara::WindVolume breeze;
    breeze.SetWindSpeed(10.0);
    breeze.SetDirection(90.0);
    atmosphere_->GetConditions()->AddWindVolume(breeze);
    Welkara::CloudLayer* deck = AddDeck(Welkara::CloudType::CumulusCongestus, 0.6, 16000.0);
    ASSERT_NE(deck, nullptr);
    std::vector<double> leans;
    for (Welkara::Cloud* c : deck->GetStreamData(atmosphere_->GetDefaultStream())->clouds) {
        const auto* cloud = dynamic_cast<const Welkara::CumulusCloud*>(c);
        if (!cloud || cloud->GetCountY() < 4) continue;
        // The mean place of the voxels of a level, across the wind.
        auto across = [&](int k) {
            double sum = 0.0;
            int n = 0;
            for (int i = 0; i < cloud->GetCountX(); ++i)
                for (int j = 0; j < cloud->GetCountZ(); ++j)
                    if (const Welkara::Voxel* voxel = cloud->GetVoxel(i, j, k)) {
                        float p[3];
                        voxel->GetPosition(p);
                        sum += p[0];
                        ++n;
                    }
            return sum / std::max(n, 1);
        };
        const int top = cloud->GetCountY() - 1;
        leans.push_back(std::fabs(across(top) - across(0)) / (top * cloud->GetVoxelSize()));
    }
    ASSERT_GT(leans.size(), 10u);
    std::sort(leans.begin(), leans.end());
    EXPECT_LT(leans[leans.size() / 2], 0.4) << "the clouds lean by " << leans[leans.size() / 2] << " of their height";
}

TEST_P(CumulusOnBackends, ToweringCumulusRisesHigherThanMediocris)
{
    const Frame sky = Draw(kSideEye, kSideTarget, 50.0);
    Welkara::CloudLayer* mediocris = AddDeck(Welkara::CloudType::CumulusMediocris, 0.3);
    ASSERT_NE(mediocris, nullptr);
    const int mediocrisTop = CloudPixels(Draw(kSideEye, kSideTarget, 50.0), sky).Top();
    Save("mediocris-from-the-side");
    mediocris->SetEnabled(false, 0, nullptr, false);

    ASSERT_NE(AddDeck(Welkara::CloudType::ToweringCumulus, 0.3), nullptr);
    const int toweringTop = CloudPixels(Draw(kSideEye, kSideTarget, 50.0), sky).Top();
    Save("towering-from-the-side");
    ASSERT_GT(mediocrisTop, 0);
    EXPECT_GT(toweringTop, mediocrisTop + kSize / 10);
}

TEST_P(CumulusOnBackends, ARestoredRecordDrawsTheSameClouds)
{
    const Frame sky = Draw(kSideEye, kSideTarget, 50.0);
    Welkara::CloudLayer* deck = AddDeck(Welkara::CloudType::CumulusCongestus, 0.4);
    ASSERT_NE(deck, nullptr);
    const Frame before = Draw(kSideEye, kSideTarget, 50.0);
    TestSupport::ScratchFolder folder("record");
    const std::string path = folder.Path() + "congestus.cld";
    ASSERT_TRUE(deck->SaveToFile(path.c_str(), nullptr));
    Welkara::CloudDeck::Of(deck)->DeleteClouds(nullptr);
    const Frame empty = Draw(kSideEye, kSideTarget, 50.0);
    EXPECT_EQ(CloudPixels(empty, sky).Count(), 0);

    ASSERT_TRUE(deck->RestoreFromFile(atmosphere_.get(), path.c_str(), nullptr));
    const Frame after = Draw(kSideEye, kSideTarget, 50.0);
    Save("restored-from-the-side");
    const CloudPixels was(before, sky), is(after, sky);
    int both = 0, either = 0;
    double difference = 0.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            both += was.At(x, y) && is.At(x, y);
            either += was.At(x, y) || is.At(x, y);
            if (was.At(x, y) && is.At(x, y)) difference += std::fabs(before.Grey(x, y) - after.Grey(x, y));
        }
    ASSERT_GT(either, 0);
    // The puffs' spin angles are drawn anew; the clouds are the same.
    EXPECT_GT(static_cast<double>(both) / either, 0.9);
    EXPECT_LT(difference / both, 0.05);
}

TEST_P(CumulusOnBackends, UnderTheAtlasNormalBlendADeckAtHalfAlphaLiesBetweenTheSkyAndItselfAtFullAlpha)
{
    // "cloud-atlas-normal-blend" is read as a sky is made, and only the
    // first sky reads the configuration afresh: one made while the fixture's
    // stands takes it.
    Welkara::Configuration::Set("cloud-atlas-normal-blend", "true");
    std::unique_ptr<Welkara::Atmosphere> first = std::move(atmosphere_);
    atmosphere_.reset(new Welkara::Atmosphere());
    ASSERT_EQ(atmosphere_->Initialize(GetParam().rendererType, HALVANE_RESOURCE_DIR "/sky", true, nullptr),
              Welkara::Atmosphere::kOk);
    atmosphere_->GetConditions()->SetMillisecondTimer(&timer_);
    atmosphere_->GetConditions()->SetTime(first->GetConditions()->GetTime());
    atmosphere_->SetViewport(0, 0, kSize, kSize);
    first->GetConditions()->SetMillisecondTimer(nullptr);
    first.reset();

    // Its puffs are blended by their alpha: half the alpha lets more of the
    // sky through and leaves their colour as it is, where fading their
    // colour as well drew the clouds darker than both (by 0.2 and more). It
    // also shows more of the puffs behind, in their own light: 0.02 either
    // way is allowed for them.
    const Frame sky = Draw(kSideEye, kSideTarget, 50.0);
    Welkara::CloudLayer* deck = AddDeck(Welkara::CloudType::CumulusCongestusHiRes, 0.4);
    ASSERT_NE(deck, nullptr);
    deck->alpha = 1.0;
    const Frame full = Draw(kSideEye, kSideTarget, 50.0);
    deck->alpha = 0.5;
    const Frame half = Draw(kSideEye, kSideTarget, 50.0);
    Save("normal-blend-at-half-alpha");
    const CloudPixels clouds(full, sky);
    ASSERT_GT(clouds.Count(), kSize * kSize / 100);
    auto mean = [&](const Frame& frame, int c) {
        double sum = 0.0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (clouds.At(x, y)) sum += frame.At(x, y)[c];
        return sum / clouds.Count();
    };
    for (int c = 0; c < 3; ++c) {
        const double a = mean(sky, c), b = mean(full, c), h = mean(half, c);
        EXPECT_GE(h, std::min(a, b) - 0.02) << "channel " << c << ": sky " << a << ", full " << b << ", half " << h;
        EXPECT_LE(h, std::max(a, b) + 0.02) << "channel " << c << ": sky " << a << ", full " << b << ", half " << h;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, CumulusOnBackends, ::testing::Values(kCompatibilityModule, kCoreModule), ModuleName);

} // namespace
} // namespace BackendTest
