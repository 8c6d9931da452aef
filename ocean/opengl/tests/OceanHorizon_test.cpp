// The sea seen from a few hundred metres up with the grid shaders of the
// resource folder: the water runs right up to the true horizon, on flat and
// round worlds, even where that lies beyond the projection's far plane, and a
// calm sea with no environment map reflects a sky that brightens towards the
// horizon.
#include "support/OceanScene.h"

#include <Marova/Configuration.h>
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 160;
constexpr double kPi = 3.14159265358979;
constexpr double kEarthRadius = 6371009.0;  // the round world's default mean radius

struct View {
    double altitude;   // metres above the sea
    double pitch;      // degrees, positive looking up
    double fov;        // vertical field of view, degrees
    bool reversedDepth = false;  // near plane at depth 1, far at -1
    bool round = false;          // a sphere of kEarthRadius, else a flat world
};

void PrintTo(const View& view, std::ostream* os)
{
    *os << view.altitude << " m, pitch " << view.pitch << ", fov " << view.fov
        << (view.reversedDepth ? ", reversed depth" : "") << (view.round ? ", round world" : "");
}

// Camera above the origin (flat, Y up) or above the equator on the Y axis
// (round, Z up: there too Y is up), looking along -Z, pitched, with the
// demo's clip planes (2 m to 100 km), depth reversed on request. Returns the
// true horizon's height on screen in pixels from the bottom edge.
double PlaceCamera(Environment& environment, const View& view)
{
    const double p = view.pitch * kPi / 180.0;
    const Vector3 eye(0.0, view.altitude + (view.round ? kEarthRadius : 0.0), 0.0);
    const Vector3 right(1.0, 0.0, 0.0), up(0.0, std::cos(p), std::sin(p)), back(0.0, -std::sin(p), std::cos(p));
    const Matrix4 modelview(right.x, up.x, back.x, 0, right.y, up.y, back.y, 0, right.z, up.z, back.z, 0,
                            -right.Dot(eye), -up.Dot(eye), -back.Dot(eye), 1);
    const double zNear = view.reversedDepth ? 100000.0 : 2.0, zFar = view.reversedDepth ? 2.0 : 100000.0;
    const double f = 1.0 / std::tan(0.5 * view.fov * kPi / 180.0);
    const Matrix4 projection(f * kHeight / kWidth, 0, 0, 0, 0, f, 0, 0, 0, 0, (zFar + zNear) / (zNear - zFar), -1,
                             0, 0, 2.0 * zFar * zNear / (zNear - zFar), 0);
    environment.SetCameraMatrix(&modelview.elem[0][0]);
    environment.SetProjectionMatrix(&projection.elem[0][0]);
    environment.SetViewport(0, 0, kWidth, kHeight);
    // A level ray lies at -tan(pitch) on the projection plane; a round
    // world's horizon dips below it by acos(R / (R + h)).
    const double dip = view.round ? std::acos(kEarthRadius / (kEarthRadius + view.altitude)) : 0.0;
    return (1.0 - f * std::tan(p + dip)) * 0.5 * kHeight;
}

class OceanHorizonTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        ASSERT_TRUE(scene_.Context().CreateFramebuffer(kWidth, kHeight));
        ASSERT_TRUE(scene_.InitializeEnvironment(OPENGL_CORE_A));
    }

    std::vector<std::uint8_t> Draw(bool reversedDepth = false)
    {
        if (reversedDepth) {
            glClearColor(OceanScene::kBackground[0] / 255.0f, OceanScene::kBackground[1] / 255.0f,
                         OceanScene::kBackground[2] / 255.0f, 1.0f);
            glClearDepth(0.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDepthFunc(GL_GREATER);
            scene_.GetOcean()->Draw(1.0, true, true, false, nullptr, nullptr);
        } else {
            scene_.DrawFrame(1.0);
        }
        return scene_.Context().ReadPixels(0, 0, kWidth, kHeight);
    }

    static const std::uint8_t* Pixel(const std::vector<std::uint8_t>& rgba, int x, int y)
    {
        return &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    }

    static bool IsWater(const std::vector<std::uint8_t>& rgba, int x, int y)
    {
        const std::uint8_t* p = Pixel(rgba, x, y);
        return p[0] != OceanScene::kBackground[0] || p[1] != OceanScene::kBackground[1] ||
               p[2] != OceanScene::kBackground[2];
    }

    // Row of the highest water pixel in a column (rows bottom first), -1 for none.
    static int TopWaterRow(const std::vector<std::uint8_t>& rgba, int x)
    {
        for (int y = kHeight - 1; y >= 0; --y)
            if (IsWater(rgba, x, y)) return y;
        return -1;
    }

    OceanScene scene_;
};

class OceanHorizonReachTest : public OceanHorizonTest, public testing::WithParamInterface<View> {};

TEST_P(OceanHorizonReachTest, WaterReachesTheTrueHorizonInEveryColumn)
{
    if (GetParam().round) {
        Environment& environment = *scene_.GetEnvironment();
        ASSERT_EQ(environment.Initialize(SPHERICAL_ZUP, OPENGL_CORE_A, environment.GetResourceLoader(), nullptr,
                                         false),
                  SUCCEEDED);
        // Read again from the configuration file: the scene's own settings.
        Configuration::Set("default-grid-resolution", "48");
        Configuration::Set("fft-force-cpu", "yes");
    }
    const double horizon = PlaceCamera(*scene_.GetEnvironment(), GetParam());
    ASSERT_GT(horizon, 10.0);
    ASSERT_LT(horizon, kHeight - 10.0);
    if (GetParam().reversedDepth) {
        Configuration::Set("opengl-near-clip", "1");
        Configuration::Set("opengl-far-clip", "-1");
    }
    ASSERT_TRUE(scene_.CreateOcean());
    const std::vector<std::uint8_t> pixels = Draw(GetParam().reversedDepth);

    // Per column, the top edge of the highest water pixel against the true
    // horizon; the worst columns are reported.
    double lowestTop = kHeight, highestTop = 0.0;
    int columnsWithHoles = 0;
    for (int x = 0; x < kWidth; ++x) {
        const int topRow = TopWaterRow(pixels, x);
        lowestTop = std::min(lowestTop, topRow + 1.0);
        highestTop = std::max(highestTop, topRow + 1.0);
        for (int y = 0; y <= topRow; ++y) {
            if (!IsWater(pixels, x, y)) {
                ++columnsWithHoles;
                break;
            }
        }
    }
    EXPECT_GE(lowestTop, horizon - 1.0) << "sky shows between the water and the horizon";
    EXPECT_LE(highestTop, horizon + 1.0) << "water drawn above the horizon";
    EXPECT_EQ(columnsWithHoles, 0) << "sky below the water's top";
}

// Flat: horizons 2, 4 and 15 pixels beyond the far plane; the fourth with
// depth reversed. Round: the horizon 62 km away, inside the far plane, and
// 160 km away, beyond it.
INSTANTIATE_TEST_SUITE_P(Views, OceanHorizonReachTest,
                         testing::Values(View{300.0, 2.0, 12.0}, View{600.0, 0.0, 12.0}, View{2000.0, -1.0, 12.0},
                                         View{600.0, 0.0, 12.0, true}, View{300.0, 0.0, 12.0, false, true},
                                         View{2000.0, 0.0, 12.0, false, true}));

TEST_F(OceanHorizonTest, CalmSeaBrightensTowardsTheHorizonAndMeetsTheHaze)
{
    Environment& environment = *scene_.GetEnvironment();
    const double horizon = PlaceCamera(environment, View{100.0, 0.0, 40.0});
    // A dark sky overhead, pale haze at the horizon, no fog to mask the
    // reflection and no sunlight on the water.
    environment.SetAmbientLight(0.1, 0.2, 0.4);
    environment.SetAboveWaterVisibility(1e9, 0.9, 0.9, 0.9);
    environment.SetDirectionalLight(Vector3(0.0, -1.0, 0.0), Vector3(0.0, 0.0, 0.0));
    scene_.SetWind(1.0);
    ASSERT_TRUE(scene_.CreateOcean());
    const std::vector<std::uint8_t> pixels = Draw();

    // Mean red over four bands of rows from the bottom up to the horizon.
    const int top = static_cast<int>(horizon) - 2;
    double band[4] = {};
    for (int b = 0; b < 4; ++b) {
        const int y0 = top * b / 4, y1 = top * (b + 1) / 4;
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kWidth; ++x) sum += Pixel(pixels, x, y)[0];
        band[b] = sum / ((y1 - y0) * kWidth);
    }
    for (int b = 1; b < 4; ++b) EXPECT_GT(band[b], band[b - 1]) << "band " << b;
    EXPECT_GT(band[3] - band[0], 40.0);

    // Just under the horizon the grazing reflection is the haze itself.
    double nearHorizon = 0.0;
    for (int x = 0; x < kWidth; ++x) nearHorizon += Pixel(pixels, x, top)[0];
    nearHorizon /= kWidth;
    EXPECT_GT(nearHorizon, 0.75 * 0.9 * 255.0);
}

} // namespace
