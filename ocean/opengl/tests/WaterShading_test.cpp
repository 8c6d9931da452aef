// The water's colours as the grid shaders of the resource folder draw them:
// steep storm crests seen at a grazing angle reflect sky, not the black below
// an environment map's horizon.
#include "support/OceanScene.h"

#include <Marova/Matrix3.h>
#include <Marova/Vector3.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 160;

// A cube map of a bright sky over a black lower half, as a sky's
// environment map leaves it below the horizon (Y up).
class SkyCubeMap {
public:
    SkyCubeMap()
    {
        constexpr int kSize = 16;
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_CUBE_MAP, texture_);
        std::vector<std::uint8_t> face(kSize * kSize * 4);
        for (int f = 0; f < 6; ++f) {
            const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + f;
            for (int y = 0; y < kSize; ++y) {
                // Side faces: row 0 is their top (+Y) edge.
                const bool sky = target == GL_TEXTURE_CUBE_MAP_POSITIVE_Y ||
                                 (target != GL_TEXTURE_CUBE_MAP_NEGATIVE_Y && y < kSize / 2);
                for (int x = 0; x < kSize; ++x) {
                    std::uint8_t* p = &face[(y * kSize + x) * 4];
                    p[0] = sky ? 190 : 0;
                    p[1] = sky ? 205 : 0;
                    p[2] = sky ? 225 : 0;
                    p[3] = 255;
                }
            }
            glTexImage2D(target, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, face.data());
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
    SkyCubeMap sky;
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

} // namespace
