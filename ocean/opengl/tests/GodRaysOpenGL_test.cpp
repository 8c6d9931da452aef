// Underwater god rays drawn with the real god-ray shaders: from below the
// surface looking up they brighten the water compared with the same frame
// without them; above the surface they are not drawn; the lattice's layout
// and the draw's guards.
#include "opengl/godrays/GodRaysFXContainerOpenGL.h"
#include "opengl/godrays/GodRaysOpenGL.h"
#include "support/OceanScene.h"
#include "support/RecordingStream.h"

#include <Marova/Configuration.h>
#include <TestSupport/MessageCapture.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "godrays/GodRaysParameters.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

// Averages red, green and blue over the picture on the 0 to 255 scale, leaving alpha out: a single
// pixel of 10, 20, 30 gives 20. The picture must hold at least one pixel, since the sum is divided
// by their number.
double MeanBrightness(const std::vector<std::uint8_t>& rgba)
{
    double sum = 0.0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
    return sum / (rgba.size() / 4) / 3.0;
}

// Counts the pixels of a whose channel sum is more than 6 above b's, about two levels a channel,
// so rounding does not count: 306 against 300 is passed over, 307 is counted. The loop runs over
// a's size, so b must be at least as long.
int Brighter(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4)
        if (a[i] + a[i + 1] + a[i + 2] > b[i] + b[i + 1] + b[i + 2] + 6) ++count;
    return count;
}

class GodRaysDrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
        ASSERT_TRUE(scene_.InitializeEnvironment());
        // Set ahead of CreateOcean, as the grid gets its resolution when the ocean is made.
        Configuration::Set("default-grid-resolution", "96");
        scene_.SetWind(9.0);
        ASSERT_TRUE(scene_.CreateOcean());
        // A high sun behind the camera's view, so the shafts slant away.
        Vector3 sun(0.2, 0.9, 0.3);
        sun.Normalize();
        scene_.GetEnvironment()->SetDirectionalLight(sun, Vector3(1.0, 1.0, 0.95));
        rays_ = dynamic_cast<GodRaysOpenGL*>(scene_.GetOcean()->GetGodRays());
        ASSERT_NE(rays_, nullptr);
    }

    // Frames at the time with the god rays off and on.
    void Frames(double time, std::vector<std::uint8_t>& off, std::vector<std::uint8_t>& on)
    {
        // One simulation update serves both frames, so that the waves are the same in them and a
        // difference in pixels comes from the god rays alone. The rays are left on afterwards.
        scene_.GetOcean()->UpdateSimulation(time, nullptr);
        scene_.GetOcean()->EnableGodRays(false);
        scene_.DrawFrame(time);
        off = scene_.Pixels();
        scene_.GetOcean()->EnableGodRays(true);
        scene_.DrawFrame(time);
        on = scene_.Pixels();
    }

    OceanScene scene_{160, 120};
    GodRaysOpenGL* rays_ = nullptr;
};

TEST_F(GodRaysDrawTest, FromBelowTheyBrightenTheWaterColumn)
{
    // 6 m under water looking obliquely up at the surface, the deep water
    // cleared to the underwater fog colour.
    scene_.SetClearColor(0, 26, 51);
    scene_.SetView(Vector3(0.0, -6.0, 0.0), Vector3(0.0, 0.3, -1.0), Vector3(0.0, 1.0, 0.0));
    std::vector<std::uint8_t> off, on;
    Frames(3.0, off, on);
    scene_.SavePicture("god-rays");
    EXPECT_GT(MeanBrightness(on), MeanBrightness(off) + 1.0);
    // A tenth of the 160 x 120 frame is 1920 pixels, so a few very bright spots that lift the mean
    // would not be enough.
    EXPECT_GT(Brighter(on, off), 160 * 120 / 10);
    EXPECT_EQ(Brighter(off, on), 0) << "additive light only brightens";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GodRaysDrawTest, AboveTheSurfaceTheyAreNotDrawn)
{
    std::vector<std::uint8_t> off, on;
    Frames(3.0, off, on);
    EXPECT_EQ(on, off);
    // No container was even made for the view, so the draw is turned down before it sets up
    // anything per camera.
    EXPECT_EQ(rays_->GetContainerCount(), 0u);
}

TEST_F(GodRaysDrawTest, ReleasedBuffersSkipTheDraw)
{
    scene_.SetView(Vector3(0.0, -6.0, 0.0), Vector3(0.0, -0.35, -1.0), Vector3(0.0, 1.0, 0.0));
    rays_->ReleaseBuffers();
    EXPECT_EQ(rays_->GetVertexBuffer(), 0u);
    // The index count cannot tell the draw that it may go ahead, as it is still non-zero with the
    // buffers gone; the guard has to rest on something else.
    EXPECT_NE(rays_->GetIndexCount(), 0) << "the count stays";
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    scene_.GetOcean()->EnableGodRays(true);
    scene_.GetOcean()->UpdateSimulation(3.0, nullptr);
    scene_.GetOcean()->Draw(3.0, true, true, false, &stream, nullptr);
    EXPECT_TRUE(stream.With("DrawElements " + std::to_string(GL_TRIANGLES)).empty());
    GodRaysParameters parameters;
    GodRays::ComputeParameters(parameters, scene_.GetEnvironment());
    ASSERT_TRUE(rays_->CreateBuffers(parameters));
    // Emptied so that the count below covers the second draw alone; 43806 is the index count of
    // the 50 x 50 lattice checked in GodRaysLattice.
    stream.Clear();
    scene_.GetOcean()->Draw(3.0, true, true, false, &stream, nullptr);
    EXPECT_EQ(stream.Count("DrawElements " + std::to_string(GL_TRIANGLES) + " 43806 " + std::to_string(GL_UNSIGNED_INT)),
              1u);
}

TEST_F(GodRaysDrawTest, DestroyingACameraFreesItsContainer)
{
    // A host's own camera.
    Camera* camera = new Camera(FLAT_YUP);
    // The camera is new, so its container has to be made on demand here, and the count taken next
    // includes it. If the camera's end went unnoticed, the container would stay behind under a
    // dangling pointer.
    ASSERT_NE(rays_->FindContainer(nullptr, camera), nullptr);
    const std::size_t count = rays_->GetContainerCount();
    delete camera;
    EXPECT_EQ(rays_->GetContainerCount(), count - 1);
}

TEST(GodRaysLattice, CountsAndLayout)
{
    struct Case {
        int n;
        std::size_t vertices;
        std::size_t indices;
    };
    // There are 2 n^2 vertices, tops and bottoms, of four floats each. The index counts fit 6 (2 n
    // (n - 1) + (n - 1)^2): for 50 that is 6 (4900 + 2401) = 43806, for 2 it is 6 (4 + 1) = 30,
    // and for 1 there is nothing to join.
    for (const Case& c : {Case{50, 5000, 43806}, Case{1, 2, 0}, Case{2, 8, 30}}) {
        EXPECT_EQ(GodRaysOpenGL::MakeLatticeVertices(c.n, 30.0f).size(), c.vertices * 4) << c.n;
        EXPECT_EQ(GodRaysOpenGL::MakeLatticeIndices(c.n).size(), c.indices) << c.n;
    }
    // n = 3: grid values -1, 0, 1; tops at w 0, their bottoms n^2 later at the depth.
    const std::vector<float> v = GodRaysOpenGL::MakeLatticeVertices(3, 30.0f);
    // The second vertex differs from the first in its third value, so that axis runs fastest.
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 8), (std::vector<float>{-1, 0, -1, 0, -1, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>(v.begin() + 9 * 4, v.begin() + 9 * 4 + 4), (std::vector<float>{-1, 0, -1, 30}));
    // Every index names a vertex, and each wall joins tops to bottoms.
    const std::vector<std::uint32_t> indices = GodRaysOpenGL::MakeLatticeIndices(3);
    for (std::uint32_t index : indices) EXPECT_LT(index, 18u);
    EXPECT_EQ(std::vector<std::uint32_t>(indices.begin(), indices.begin() + 6),
              (std::vector<std::uint32_t>{0, 9, 1, 9, 10, 1}));
}

class MissingGodRaysShaderTest : public testing::TestWithParam<const char*> {};

TEST_P(MissingGodRaysShaderTest, LeavesNoProgramAndDrawsNothing)
{
    // Listening starts before the scene exists, so that a message sent while the shaders load is
    // not missed.
    TestSupport::MessageCapture messages;
    OceanScene scene;
    if (!scene.CreateContext()) GTEST_SKIP() << scene.Error();
    ASSERT_TRUE(scene.InitializeEnvironment(OPENGL_LEGACY, {GetParam()}));
    ASSERT_TRUE(scene.CreateOcean());
    scene.SetView(Vector3(0.0, -6.0, 0.0), Vector3(0.0, -0.35, -1.0), Vector3(0.0, 1.0, 0.0));
    EXPECT_EQ(scene.GetOcean()->GetGodRays()->GetShader(nullptr, nullptr), 0u);
    EXPECT_TRUE(messages.DebugHas("MAROVA: One or more GodRays' shaders failed to load/compile\n"));
    scene.DrawFrame(1.0);
    const std::vector<std::uint8_t> off = scene.Pixels();
    scene.GetOcean()->EnableGodRays(true);
    scene.DrawFrame(1.0);
    EXPECT_EQ(scene.Pixels(), off);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Files, MissingGodRaysShaderTest,
                         testing::Values("godrays.glsl", "godrays-frag.glsl", "godrays-common.glsl"));

} // namespace
