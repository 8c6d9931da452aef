// The sea textures that give way to a single texel where a draw cannot show
// them (UnusedGridTextures.h) still reach the water wherever it can: a ship's
// hull wake and propeller wash, and breakers over shallow water, drawn once
// with the texture black and once white, differ where their foam lies.
#include "support/OceanScene.h"

#include <Marova/BreakingWavesParameters.h>
#include <Marova/Configuration.h>
#include <Marova/Matrix4.h>
#include <Marova/WakeGenerator.h>
#include <Marova/WakeGeneratorParameters.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <TestSupport/ScratchFolder.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 96;

enum class Source { kShip, kBreakers };

struct TextureCase {
    const char* name;
    const char* texture;
    Source source;
};

void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }

// The scene for the case with the texture all of one grey level.
std::vector<std::uint8_t> Draw(const TextureCase& c, std::uint8_t level)
{
    OceanScene scene(kWidth, kHeight);
    if (!scene.CreateContext() || !scene.InitializeEnvironment(OPENGL_CORE_A)) return {};
    TestSupport::WriteFile(scene.ResourceFolder() + c.texture, MarovaTest::UniformTga(level, level, level));
    Environment& environment = *scene.GetEnvironment();
    scene.SetWind(3.0);
    double time = 1.0;
    std::unique_ptr<WakeGenerator> ship;
    GLuint heightMap = 0;
    if (c.source == Source::kShip) {
        // A ship at 10 m/s seen from 60 m up behind and beside its track.
        const Vector3 eye(-150.0, 60.0, 80.0);
        Vector3 forward = Vector3(-220.0, 0.0, 0.0) - eye;
        forward.Normalize();
        scene.SetView(eye, forward, Vector3(0.0, 1.0, 0.0));
        if (!scene.CreateOcean()) return {};
        WakeGeneratorParameters parameters;
        // A hull wake 20 m wide fading over 400 m.
        parameters.hullWakeWidthScale = 20.0f;
        parameters.hullWakeLengthScale = 400.0f;
        ship = std::make_unique<WakeGenerator>(scene.GetOcean(), parameters);
        for (int step = 0; step < 200; ++step, time += 0.1) {
            ship->Update(Vector3(-300.0 + 10.0 * (time - 1.0), 0.0, 0.0), Vector3(1.0, 0.0, 0.0), 12.0, time);
            scene.GetOcean()->UpdateSimulation(time, nullptr);
        }
    } else {
        // Two metres of water under the whole view: a height map of one
        // texel at -2 m over a square kilometre ahead of the camera.
        const float height = -2.0f;
        glGenTextures(1, &heightMap);
        glBindTexture(GL_TEXTURE_2D, heightMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 1, 1, 0, GL_RED, GL_FLOAT, &height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const Matrix4 worldToTexture(0.001, 0, 0, 0, 0, 0, 0, 0, 0, 0.001, 0, 0, 0.5, 1.0, 0, 1);
        environment.SetHeightMap(heightMap, &worldToTexture, nullptr, nullptr);
        BreakingWavesParameters breakers;
        breakers.direction = Vector3(0.0, 0.0, -1.0);
        breakers.surgeDepth = 1.0f;
        breakers.amplitude = 2.0f;
        breakers.wavelength = 40.0f;
        breakers.wavelengthVariance = 10.0f;
        breakers.ComputeDerivedValues();
        environment.SetBreakingWavesParameters(breakers);
        if (!scene.CreateOcean(true)) return {};
        scene.GetOcean()->UpdateSimulation(time, nullptr);
    }
    scene.DrawFrame(time);
    scene.SavePicture(std::string(c.name) + "-" + std::to_string(level));
    std::vector<std::uint8_t> pixels = scene.Pixels();
    if (heightMap) glDeleteTextures(1, &heightMap);
    return pixels;
}

class UnusedGridTextures : public testing::TestWithParam<TextureCase> {};

TEST_P(UnusedGridTextures, TextureShowsWhereItsFoamLies)
{
    const std::vector<std::uint8_t> black = Draw(GetParam(), 0);
    if (black.empty()) GTEST_SKIP() << "no headless OpenGL ocean";
    const std::vector<std::uint8_t> white = Draw(GetParam(), 255);
    ASSERT_EQ(black.size(), white.size());
    int changed = 0;
    for (std::size_t i = 0; i < black.size(); i += 4) {
        int most = 0;
        for (int channel = 0; channel < 3; ++channel)
            most = std::max(most, std::abs(black[i + channel] - white[i + channel]));
        changed += most > 8;
    }
    EXPECT_GT(changed, kWidth * kHeight / 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusedGridTextures,
                         testing::Values(TextureCase{"HullWake", "hull-wake.tga", Source::kShip},
                                         TextureCase{"PropellerWash", "wash.tga", Source::kShip},
                                         TextureCase{"Breakers", "breaker.tga", Source::kBreakers}),
                         [](const testing::TestParamInfo<TextureCase>& info) { return info.param.name; });

} // namespace
