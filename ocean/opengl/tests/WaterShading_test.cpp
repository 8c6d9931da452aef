// The water's colours as the grid shaders of the resource folder draw them:
// steep storm crests seen at a grazing angle reflect sky, not the black below
// an environment map's horizon, and a sea under an overcast sky takes the
// sky's grey, dim light, also while lightning flashes; a buoy's tidal-stream
// wake fades into the sea around it and, seen from afar, stays smooth, and a
// ship's propeller wash fades into the sea beside it.
#include "support/OceanScene.h"

#include <Marova/Configuration.h>
#include <Marova/Matrix3.h>
#include <Marova/TidalStreamWake.h>
#include <Marova/WakeGenerator.h>
#include <Marova/Vector3.h>

#include <GL/gl.h>
#include <TestSupport/ScratchFolder.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>
#include <cstdint>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 160;

struct Rgb {
    double r, g, b;
};

// A sky cube map (Y up) shading from its horizon colour to its zenith colour,
// black below the horizon as a sky's environment map leaves it.
class SkyCubeMap {
public:
    SkyCubeMap(Rgb horizon, Rgb zenith)
    {
        constexpr int kSize = 16;
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_CUBE_MAP, texture_);
        std::vector<std::uint8_t> face(kSize * kSize * 4);
        for (int f = 0; f < 6; ++f) {
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    // The face's direction through the texel (OpenGL's cube layout).
                    const double s = 2.0 * (x + 0.5) / kSize - 1.0, t = 2.0 * (y + 0.5) / kSize - 1.0;
                    const double directions[6][3] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t},
                                                     {s, -1, -t}, {s, -t, 1}, {-s, -t, -1}};
                    const double* d = directions[f];
                    const double elevation = d[1] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                    const double w = elevation < 0.0 ? -1.0 : std::sqrt(elevation);
                    std::uint8_t* p = &face[(y * kSize + x) * 4];
                    auto channel = [&](double h, double z) {
                        return static_cast<std::uint8_t>(w < 0.0 ? 0.0 : 255.0 * (h + (z - h) * w));
                    };
                    p[0] = channel(horizon.r, zenith.r);
                    p[1] = channel(horizon.g, zenith.g);
                    p[2] = channel(horizon.b, zenith.b);
                    p[3] = 255;
                }
            }
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         face.data());
        }
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    ~SkyCubeMap() { glDeleteTextures(1, &texture_); }
    std::uint64_t Handle() const { return texture_; }

private:
    GLuint texture_ = 0;
};

class WaterShading : public testing::Test {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        ASSERT_TRUE(scene_.InitializeEnvironment(OPENGL_CORE_A));
    }

    static const std::uint8_t* Pixel(const std::vector<std::uint8_t>& rgba, int x, int y)
    {
        return &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
    }

    static bool IsWater(const std::uint8_t* p)
    {
        return p[0] != OceanScene::kBackground[0] || p[1] != OceanScene::kBackground[1] ||
               p[2] != OceanScene::kBackground[2];
    }

    OceanScene scene_{kWidth, kHeight};
};

// A storm sea (22 m/s, the demo's choppiness) seen from 20 m along the
// horizon under a bright sky: at several instants no water pixel is near
// black.
TEST_F(WaterShading, StormCrestsReflectTheSkyNotTheBlackBelowTheHorizon)
{
    SkyCubeMap sky({0.75, 0.8, 0.88}, {0.75, 0.8, 0.88});
    Environment& environment = *scene_.GetEnvironment();
    environment.SetEnvironmentMap(sky.Handle(), Matrix3());
    environment.SetAboveWaterVisibility(1e9, 0.8, 0.85, 0.9);
    // Daylight: even the deep water facing the eye is well above black.
    environment.SetAmbientLight(0.5, 0.55, 0.6);
    scene_.SetWind(22.0);
    scene_.SetView(Vector3(0.0, 20.0, 0.0), Vector3(0.0, -0.08, -1.0), Vector3(0.0, 1.0, 0.0));
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.GetOcean()->SetChoppiness(1.6f);
    scene_.GetOcean()->SetDisplacementDampingDistance(6000.0);

    int water = 0, black = 0;
    for (double time : {1.0, 4.0, 9.5}) {
        scene_.DrawFrame(time);
        const std::vector<std::uint8_t> pixels = scene_.Pixels();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = Pixel(pixels, x, y);
                if (!IsWater(p)) continue;
                ++water;
                black += std::max({p[0], p[1], p[2]}) < 40;
            }
        }
        scene_.SavePicture("storm-crests-" + std::to_string(static_cast<int>(time * 10)));
    }
    ASSERT_GT(water, kWidth * kHeight);
    EXPECT_EQ(black, 0) << "of " << water << " water pixels";
}

// The sky's light as a host hands it over, and the sky the water reflects.
struct SkyLight {
    Rgb sun;       // direct light, from 60 degrees up
    Rgb ambient;
    Rgb fog;
    double visibility;
    Rgb horizon;   // the environment map
    Rgb zenith;
};

struct WaterColour {
    double brightness = 0.0;  // mean of the three channels, 0..255
    double saturation = 0.0;  // (max - min) / max of the mean colour
};

// Mean colour of the water 20 m below the eye, looking 10 degrees down over a
// fresh breeze's sea under the sky.
WaterColour DrawUnder(OceanScene& scene, const SkyLight& light, const std::string& name)
{
    SkyCubeMap sky(light.horizon, light.zenith);
    Environment& environment = *scene.GetEnvironment();
    environment.SetEnvironmentMap(sky.Handle(), Matrix3());
    environment.SetDirectionalLight(Vector3(0.0, 0.866, -0.5), Vector3(light.sun.r, light.sun.g, light.sun.b));
    environment.SetAmbientLight(light.ambient.r, light.ambient.g, light.ambient.b);
    environment.SetAboveWaterVisibility(light.visibility, light.fog.r, light.fog.g, light.fog.b);
    scene.DrawFrame(3.0);
    scene.SavePicture(name);
    const std::vector<std::uint8_t> pixels = scene.Pixels();
    double sum[3] = {};
    int count = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i] == OceanScene::kBackground[0] && pixels[i + 1] == OceanScene::kBackground[1] &&
            pixels[i + 2] == OceanScene::kBackground[2])
            continue;
        for (int c = 0; c < 3; ++c) sum[c] += pixels[i + c];
        ++count;
    }
    WaterColour colour;
    if (count == 0) return colour;
    const double r = sum[0] / count, g = sum[1] / count, b = sum[2] / count;
    colour.brightness = (r + g + b) / 3.0;
    colour.saturation = (std::max({r, g, b}) - std::min({r, g, b})) / std::max({r, g, b, 1.0});
    return colour;
}

// Under a full overcast the sun's direct light is gone and the sky is a dim
// grey, though a sky's ambient colour keeps its clear-day blue; a lightning
// flash doubles the direct light and whitens the ambient for a moment.
TEST_F(WaterShading, StormSeaIsDarkerAndGreyerThanAClearOneAndAFlashDoesNotFloodIt)
{
    scene_.SetWind(12.0);
    scene_.SetView(Vector3(0.0, 20.0, 0.0), Vector3(0.0, -0.18, -1.0), Vector3(0.0, 1.0, 0.0));
    ASSERT_TRUE(scene_.CreateOcean());
    const Rgb skyAmbient{0.52, 0.69, 0.85};
    const SkyLight clear{{0.97, 1.0, 0.98}, skyAmbient, {0.8, 0.87, 0.95}, 40000, {0.8, 0.87, 0.95},
                         {0.35, 0.55, 0.95}};
    const SkyLight storm{{0.0, 0.0, 0.0}, skyAmbient, {0.4, 0.4, 0.42}, 10000, {0.4, 0.4, 0.42},
                         {0.33, 0.34, 0.36}};
    SkyLight flash = storm;
    flash.sun = {2.0, 2.0, 2.0};
    flash.ambient = {1.0, 1.0, 1.0};

    const WaterColour underClearSky = DrawUnder(scene_, clear, "clear");
    const WaterColour underStorm = DrawUnder(scene_, storm, "storm");
    const WaterColour underFlash = DrawUnder(scene_, flash, "lightning");
    EXPECT_LT(underStorm.brightness, 0.7 * underClearSky.brightness);
    EXPECT_LT(underStorm.saturation, 0.8 * underClearSky.saturation);
    // The flash lights the storm's sea no brighter and no bluer than the sun
    // lights a clear day's.
    EXPECT_LT(underFlash.brightness, underClearSky.brightness);
    EXPECT_LT(underFlash.saturation, underClearSky.saturation);
    EXPECT_GT(underFlash.brightness, underStorm.brightness);
}

// A buoy's tidal-stream wake (the demo's: 100 m long, 5 m draft, a 10 m/s
// stream along +z from the origin) seen from 150 m straight above a calm sea:
// its decal of streaks shows, and fades out before the sides and the far end
// of its 100 m box, leaving no edge there, and nothing is black.
TEST_F(WaterShading, TidalStreamWakeFadesIntoTheSeaAroundIt)
{
    scene_.SetWind(0.0);
    constexpr double kHeight = 150.0, kCentreZ = 50.0;
    scene_.LookDown(0.0, kCentreZ, kHeight);
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.GetEnvironment()->SetAmbientLight(0.5, 0.55, 0.6);
    scene_.GetEnvironment()->SetDirectionalLight(Vector3(0.0, 1.0, 0.0), Vector3(1.0, 1.0, 1.0));
    TidalStreamWake wake(scene_.GetOcean(), 100.0, 5.0, 5.0, 0.0, true, true);
    for (double t : {19.8, 20.0}) {
        wake.Update(Vector3(0.0, 0.0, 0.0), Vector3(0.0, 0.0, 1.0), 10.0, t);
        scene_.GetOcean()->UpdateSimulation(t, nullptr);
        scene_.DrawFrame(t);
    }
    scene_.SavePicture("tidal-stream-wake");
    const std::vector<std::uint8_t> pixels = scene_.Pixels();

    // The brightest pixel of a strip of the sea, x and z in metres (east,
    // south); north is up in the frame, east to the right.
    const double halfHeight = kHeight * std::tan(30.0 * 3.14159265358979 / 180.0);
    const double halfWidth = halfHeight * kWidth / kHeight;
    auto brightest = [&](double x0, double x1, double z0, double z1) {
        const int c0 = static_cast<int>((0.5 + 0.5 * x0 / halfWidth) * kWidth);
        const int c1 = static_cast<int>((0.5 + 0.5 * x1 / halfWidth) * kWidth);
        // Rows run from the bottom of the frame, the south.
        const int r0 = static_cast<int>((0.5 - 0.5 * (z1 - kCentreZ) / halfHeight) * kHeight);
        const int r1 = static_cast<int>((0.5 - 0.5 * (z0 - kCentreZ) / halfHeight) * kHeight);
        double most = 0.0;
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) {
                const std::uint8_t* p = &pixels[(static_cast<std::size_t>(r) * kWidth + c) * 4];
                most = std::max(most, (p[0] + p[1] + p[2]) / 3.0);
            }
        return most;
    };
    const double sea = brightest(70.0, 100.0, 5.0, 95.0);
    EXPECT_GT(brightest(-15.0, 15.0, 10.0, 90.0) - sea, 20.0) << "the wake shows";
    // Along the decal's sides and across its downstream end.
    EXPECT_LT(brightest(46.0, 49.5, 2.0, 98.0) - sea, 4.0);
    EXPECT_LT(brightest(-49.5, -46.0, 2.0, 98.0) - sea, 4.0);
    EXPECT_LT(brightest(-45.0, 45.0, 96.0, 99.5) - sea, 4.0);
    int black = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        black += std::max({pixels[i], pixels[i + 1], pixels[i + 2]}) < 40;
    EXPECT_EQ(black, 0);
}

// The same wake on a calm sea seen as the demo's buoy is, from 200 m off and
// 20 m up, through a narrow view with a vertex of the grid to about a pixel:
// the pattern's crests and troughs at their own detail fell on the vertices
// at random, a speckle of bright and dark facets; at the detail the grid can
// hold, the wake is smooth from pixel to pixel, though it still shows.
TEST_F(WaterShading, TidalStreamWakeSeenFromAfarIsNoSpeckle)
{
    scene_.SetWind(0.0);
    Configuration::Set("default-grid-resolution", "200");
    Vector3 forward(-200.0, -20.0, 0.0);
    forward.Normalize();
    scene_.SetView(Vector3(200.0, 20.0, 50.0), forward, Vector3(0.0, 1.0, 0.0), 15.0);
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.GetEnvironment()->SetAmbientLight(0.5, 0.55, 0.6);
    scene_.GetEnvironment()->SetDirectionalLight(Vector3(0.0, 0.5, 0.866), Vector3(1.0, 1.0, 1.0));
    scene_.GetOcean()->UpdateSimulation(20.0, nullptr);
    scene_.DrawFrame(20.0);
    const std::vector<std::uint8_t> calm = scene_.Pixels();
    TidalStreamWake wake(scene_.GetOcean(), 100.0, 5.0, 5.0, 0.0, false, true);
    for (double t : {19.8, 20.0}) {
        wake.Update(Vector3(0.0, 0.0, 0.0), Vector3(0.0, 0.0, 1.0), 10.0, t);
        scene_.GetOcean()->UpdateSimulation(t, nullptr);
        scene_.DrawFrame(t);
    }
    scene_.SavePicture("tidal-stream-wake-from-afar");
    const std::vector<std::uint8_t> withWake = scene_.Pixels();

    // The rows the wake changes, and how much a pixel differs from its
    // neighbours to the right and above there, on average.
    int top = 0, bottom = kHeight, changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* a = Pixel(calm, x, y);
            const std::uint8_t* b = Pixel(withWake, x, y);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 9) {
                ++changed;
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
        }
    ASSERT_GT(changed, kWidth * kHeight / 50) << "the wake shows";
    auto jumps = [&](const std::vector<std::uint8_t>& frame) {
        double sum = 0.0;
        for (int y = bottom; y < top; ++y)
            for (int x = 0; x + 1 < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(Pixel(frame, x, y)[c] - Pixel(frame, x + 1, y)[c]) +
                           std::abs(Pixel(frame, x, y)[c] - Pixel(frame, x, y + 1)[c]);
        return sum / (3.0 * (top - bottom) * (kWidth - 1));
    };
    EXPECT_LT(jumps(withWake), jumps(calm) + 5.0) << "the calm sea's " << jumps(calm);
}

// A ship at 10 m/s on a calm sea, its propeller wash seen from 50 m up and
// 100 m to the side. With uniform wash and
// foam textures the foam's brightness follows the wash's alpha: across the
// wash it falls to the sea's without a step, also where the grid's cells
// straddle the wash's edges.
TEST_F(WaterShading, PropellerWashFoamFadesOutAtItsEdges)
{
    for (const char* texture : {"wash.tga", "lightfoam.tga"})
        TestSupport::WriteFile(scene_.ResourceFolder() + texture, MarovaTest::UniformTga(128, 128, 128));
    scene_.SetWind(0.0);
    const Vector3 eye(-150.0, 50.0, 100.0);
    Vector3 forward = Vector3(-200.0, 0.0, 0.0) - eye;
    forward.Normalize();
    scene_.SetView(eye, forward, Vector3(0.0, 1.0, 0.0));
    // A fine grid, as the demo's: cells of about a pixel.
    Configuration::Set("default-grid-resolution", "256");
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.GetEnvironment()->SetAmbientLight(0.5, 0.55, 0.6);
    // The sun's glint falls outside the frame.
    scene_.GetEnvironment()->SetDirectionalLight(Vector3(0.0, 0.5, 0.866), Vector3(0.8, 0.8, 0.8));
    auto ship = std::make_unique<WakeGenerator>(scene_.GetOcean(), WakeGeneratorParameters());
    double t = 1.0;
    for (int step = 0; step < 300; ++step, t += 0.1) {
        ship->Update(Vector3(-400.0 + 10.0 * (t - 1.0), 0.0, 0.0), Vector3(1.0, 0.0, 0.0), 10.0, t);
        scene_.GetOcean()->UpdateSimulation(t, nullptr);
    }
    scene_.DrawFrame(t);
    scene_.SavePicture("propeller-wash");
    const std::vector<std::uint8_t> pixels = scene_.Pixels();

    // Each pixel's sea point (the frame's 60 degree view, y = 0), binned by
    // its distance from the wash's centre line (z = 0) in half metres, over
    // the trail behind the ship (x from -300 to -150 m): the foam's mean
    // profile across the wash.
    Vector3 right = forward.Cross(Vector3(0.0, 1.0, 0.0));
    right.Normalize();
    const Vector3 up = right.Cross(forward);
    const double tanHalf = std::tan(30.0 * 3.14159265358979 / 180.0);
    constexpr int kBins = 80;
    std::vector<double> sum(kBins, 0.0);
    std::vector<int> count(kBins, 0);
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column) {
            const double sx = (2.0 * (column + 0.5) / kWidth - 1.0) * tanHalf * kWidth / kHeight;
            const double sy = (2.0 * (row + 0.5) / kHeight - 1.0) * tanHalf;
            const Vector3 ray = forward + right * sx + up * sy;
            if (ray.y >= -1e-3) continue;
            const Vector3 sea = eye + ray * (-eye.y / ray.y);
            const int bin = static_cast<int>(std::fabs(sea.z) * 2.0);
            if (sea.x < -300.0 || sea.x > -150.0 || bin >= kBins) continue;
            const std::uint8_t* p = &pixels[(static_cast<std::size_t>(row) * kWidth + column) * 4];
            sum[bin] += (p[0] + p[1] + p[2]) / 3.0;
            ++count[bin];
        }
    std::vector<double> profile(kBins);
    for (int bin = 0; bin < kBins; ++bin) {
        ASSERT_GT(count[bin], 0) << bin;
        profile[bin] = sum[bin] / count[bin];
    }
    const double rise = profile[0] - profile[kBins - 1];
    double steepest = 0.0;
    for (int bin = 1; bin < kBins; ++bin) steepest = std::max(steepest, profile[bin - 1] - profile[bin]);
    EXPECT_GT(rise, 30.0) << "the wash shows";
    // A step at the edge falls by a quarter of the rise within half a metre;
    // the fade takes the outer 40 % of the half width (about 6 m).
    EXPECT_LT(steepest, 0.15 * rise);
}

} // namespace
