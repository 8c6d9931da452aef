// The projected grid spans the screen and leaves out the rows beyond the
// horizon, so its vertices' spacing on screen follows from its resolution
// alone. A vertex every two pixels (what the demo gives its view: the
// spacing on screen its grid of 1026 x 1026 had where it reached the screen)
// draws the sea as a grid four times finer does: the waves' displaced shapes
// span many vertices wherever they rise more than a pixel (with the
// displacement fading out at its default distance from the camera). Checked
// on the demo's view, a low one in a gale and a steep one, with the demo's
// breaking waves and choppiness; the pictures are saved in the test's
// scratch folder.
#include "support/OceanScene.h"

#include <Marova/Configuration.h>

#include "grid/ProjectedGrid.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

struct View {
    const char* name;
    double height;     // metres
    double pitch;      // degrees, negative looking down
    double fov;        // vertical, degrees
    double windSpeed;  // metres per second
};

bool IsBackground(const std::uint8_t* p)
{
    return p[0] == OceanScene::kBackground[0] && p[1] == OceanScene::kBackground[1] &&
           p[2] == OceanScene::kBackground[2];
}

// The sea at a moment, drawn by an ocean made at quality 1 with a grid of
// the given resolution.
std::vector<std::uint8_t> DrawSea(OceanScene& scene, int resolution)
{
    // Quality 1 doubles what is configured.
    Configuration::Set("default-grid-resolution", std::to_string(resolution / 2).c_str());
    Ocean* ocean = Ocean::Create(scene.GetEnvironment(), JONSWAP, false, true, 1);
    EXPECT_NE(ocean, nullptr);
    if (!ocean) return {};
    EXPECT_EQ(ocean->GetProjectedGrid()->GetGridResolution(), resolution / 2 * 2);
    ocean->SetChoppiness(1.3f);
    for (double time : {1.0, 6.5}) {
        glClearColor(OceanScene::kBackground[0] / 255.0f, OceanScene::kBackground[1] / 255.0f,
                     OceanScene::kBackground[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ocean->UpdateSimulation(time, nullptr);
        ocean->Draw(time, true, true, false, nullptr, nullptr);
    }
    delete ocean;
    return scene.Pixels();
}

// Mean brightness step between neighbouring water pixels: the fine texture
// of the waves.
double Roughness(const std::vector<std::uint8_t>& rgba)
{
    double sum = 0.0;
    long count = 0;
    for (int y = 0; y + 1 < kHeight; ++y) {
        for (int x = 0; x + 1 < kWidth; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            const std::uint8_t* right = p + 4;
            const std::uint8_t* above = p + 4 * kWidth;
            if (IsBackground(p) || IsBackground(right) || IsBackground(above)) continue;
            auto brightness = [](const std::uint8_t* q) { return (q[0] + q[1] + q[2]) / 3.0; };
            sum += std::fabs(brightness(p) - brightness(right)) + std::fabs(brightness(p) - brightness(above));
            ++count;
        }
    }
    return count ? sum / count : 0.0;
}

class GridDensityTest : public testing::TestWithParam<View> {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        ASSERT_TRUE(scene_.InitializeEnvironment());
    }
    OceanScene scene_{kWidth, kHeight};
};

TEST_P(GridDensityTest, AVertexEveryTwoPixelsDrawsTheSeaOfAFourTimesFinerGrid)
{
    const View view = GetParam();
    const double pitch = view.pitch * 3.14159265358979 / 180.0;
    scene_.SetView(Vector3(0.0, view.height, 0.0), Vector3(0.0, std::sin(pitch), -std::cos(pitch)),
                   Vector3(0.0, 1.0, 0.0), view.fov);
    scene_.SetWind(view.windSpeed);
    scene_.GetEnvironment()->SetAboveWaterVisibility(50000.0, 0.7, 0.75, 0.8);

    const int sized = kWidth / 2 + 1;
    const std::vector<std::uint8_t> coarse = DrawSea(scene_, sized);
    scene_.SavePicture(std::string(view.name) + "-every-2-pixels");
    const std::vector<std::uint8_t> fine = DrawSea(scene_, 4 * sized);
    scene_.SavePicture(std::string(view.name) + "-every-0.5-pixels");
    ASSERT_EQ(coarse.size(), fine.size());
    ASSERT_FALSE(coarse.empty());

    long water = 0, coverageDiffers = 0, farOff = 0;
    double difference = 0.0;
    for (std::size_t i = 0; i < coarse.size(); i += 4) {
        const bool coarseWater = !IsBackground(&coarse[i]), fineWater = !IsBackground(&fine[i]);
        if (coarseWater != fineWater) ++coverageDiffers;
        if (!coarseWater || !fineWater) continue;
        ++water;
        int largest = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(coarse[i + c] - fine[i + c]);
            difference += d / 3.0;
            largest = std::max(largest, d);
        }
        farOff += largest > 16;
    }
    ASSERT_GT(water, kWidth * kHeight / 5) << "the view shows the sea";
    EXPECT_LE(coverageDiffers, kWidth) << "the water covers the same pixels, to a row's worth";
    // A grid of a vertex every 6 pixels misses both in the gale (0.56 levels,
    // 0.5 % of the pixels: the far crests' silhouettes); every 2 pixels gives
    // 0.18 and 0.04 %.
    EXPECT_LT(difference / water, 0.5) << "mean difference in brightness levels";
    EXPECT_LT(farOff, water / 400) << "pixels more than 16 levels off";
    const double coarseRoughness = Roughness(coarse), fineRoughness = Roughness(fine);
    EXPECT_NEAR(coarseRoughness, fineRoughness, 0.03 * fineRoughness) << "the waves' fine texture";
}

INSTANTIATE_TEST_SUITE_P(Views, GridDensityTest,
                         testing::Values(View{"demo", 200.0, -7.0, 30.0, 10.0}, View{"gale-low", 20.0, -10.0, 60.0, 20.0},
                                         View{"steep", 40.0, -35.0, 45.0, 15.0}),
                         [](const testing::TestParamInfo<View>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

} // namespace
