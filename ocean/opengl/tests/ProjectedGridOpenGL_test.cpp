// The sea surface drawn by the OpenGL projected grid through the ocean
// façade in a headless context: where the water lands, the host state around
// it, the exact command sequences of the state save and restore, and the
// failures of missing shader files.
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/grid/EffectContainerOpenGL.h"
#include "opengl/base/GLCapabilities.h"
#include "opengl/grid/ProjectedGridOpenGL.h"
#include "support/HostGLState.h"
#include "support/OceanScene.h"
#include "support/RecordingStream.h"

#include <Marova/BreakingWavesParameters.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <TestSupport/MessageCapture.h>

#include "opengl/base/EnvironmentOpenGL.h"
#include "grid/GridFrame.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

ProjectedGridOpenGL* GridOf(Ocean* ocean) { return dynamic_cast<ProjectedGridOpenGL*>(ocean->GetProjectedGrid()); }

bool IsBackground(const std::vector<std::uint8_t>& rgba, int x, int y, int width = OceanScene::kWidth)
{
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return p[0] == OceanScene::kBackground[0] && p[1] == OceanScene::kBackground[1] &&
           p[2] == OceanScene::kBackground[2];
}

class ProjectedGridDrawTest : public testing::TestWithParam<RendererType> {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
    }
    OceanScene scene_;
};

TEST_P(ProjectedGridDrawTest, LowerHalfIsWaterUpperHalfUntouched)
{
    ASSERT_TRUE(scene_.InitializeEnvironment(GetParam()));
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.DrawFrame(1.0);
    const std::vector<std::uint8_t> pixels = scene_.Pixels();

    // Rows are bottom first; the horizon runs through the middle.
    int water = 0, untouchedAbove = 0;
    const int band = OceanScene::kHeight * 2 / 5;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < OceanScene::kWidth; ++x) water += IsBackground(pixels, x, y) ? 0 : 1;
    for (int y = OceanScene::kHeight - band; y < OceanScene::kHeight; ++y)
        for (int x = 0; x < OceanScene::kWidth; ++x) untouchedAbove += IsBackground(pixels, x, y) ? 1 : 0;
    EXPECT_EQ(water, band * OceanScene::kWidth);
    EXPECT_EQ(untouchedAbove, band * OceanScene::kWidth);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Seen from 300 m straight above a coast, with terrain said to hide the sea
// under it, the sea under the land is left out and the rest drawn as
// without: the ground stands 100 m high north of z = 0 (the upper half of
// the frame) and the sea floor lies 20 m down south of it.
TEST_P(ProjectedGridDrawTest, SeaUnderTheTerrainIsLeftOutAndTheRestDrawnAsBefore)
{
    OceanScene scene(160, 128);
    ASSERT_TRUE(scene.CreateContext());
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));
    ASSERT_TRUE(scene.CreateOcean());
    Ocean* ocean = scene.GetOcean();
    constexpr int kMap = 256; // 2 km a side: 8 m a sample
    std::vector<float> heights(kMap * kMap);
    for (int row = 0; row < kMap; ++row)
        for (int column = 0; column < kMap; ++column)
            heights[row * kMap + column] = (row + 0.5) / kMap * 2000.0 - 1000.0 < 0.0 ? 100.0f : -20.0f;
    ocean->SetHidingTerrain(heights.data(), kMap, kMap,
                            Matrix4(1.0 / 2000, 0, 0, 0, 0, 0, 0, 0, 0, 1.0 / 2000, 0, 0, 0.5, 0.5, 0, 1));
    scene.LookDown(0.0, 0.0, 300.0);
    scene.DrawFrame(1.0);
    const std::vector<std::uint8_t> whole = scene.Pixels();
    ocean->SetTerrainHidesSeaWithin(5000.0);
    scene.DrawFrame(1.0);
    const std::vector<std::uint8_t> offLand = scene.Pixels();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Rows are bottom first: the sea's rows up to near the coast in the
    // middle, the land's from a tile of the grid and a sample beyond it.
    const int width = scene.Width(), height = scene.Height();
    for (int y = 0; y < height / 2 - 4; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
            ASSERT_TRUE(std::equal(&whole[i], &whole[i] + 4, &offLand[i])) << "sea pixel " << x << ", " << y;
        }
    }
    int hidden = 0, land = 0;
    for (int y = height * 4 / 5; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            EXPECT_FALSE(IsBackground(whole, x, y, width)) << "without the terrain, sea at " << x << ", " << y;
            hidden += IsBackground(offLand, x, y, width) ? 1 : 0;
            ++land;
        }
    }
    EXPECT_EQ(hidden, land);
}

// The grid keeps its own strip while its tiles stay as they were: each view
// is drawn as a fresh ocean draws it first, after another view whose tiles
// differ and again when still. The coast of the test above, seen from over
// the sea and from 150 m further out, where less land hides it.
TEST_P(ProjectedGridDrawTest, AViewDrawsTheSameWithTheStripKeptOrLaidAnew)
{
    OceanScene scene(160, 128);
    ASSERT_TRUE(scene.CreateContext());
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));
    constexpr int kMap = 256;
    std::vector<float> heights(kMap * kMap);
    for (int row = 0; row < kMap; ++row)
        for (int column = 0; column < kMap; ++column)
            heights[row * kMap + column] = (row + 0.5) / kMap * 2000.0 - 1000.0 < 0.0 ? 100.0f : -20.0f;
    auto freshOcean = [&] {
        if (!scene.CreateOcean()) return false;
        scene.GetOcean()->SetHidingTerrain(
            heights.data(), kMap, kMap, Matrix4(1.0 / 2000, 0, 0, 0, 0, 0, 0, 0, 0, 1.0 / 2000, 0, 0, 0.5, 0.5, 0, 1));
        scene.GetOcean()->SetTerrainHidesSeaWithin(5000.0);
        return true;
    };
    auto draw = [&](double z, GridTiles* tiles = nullptr) {
        scene.LookDown(0.0, z, 300.0);
        scene.DrawFrame(1.0);
        if (tiles) *tiles = GridOf(scene.GetOcean())->GetStripTiles();
        return scene.Pixels();
    };
    ASSERT_TRUE(freshOcean());
    GridTiles coastTiles, offshoreTiles;
    const std::vector<std::uint8_t> coast = draw(0.0, &coastTiles);
    const std::vector<std::uint8_t> offshore = draw(150.0, &offshoreTiles);
    const std::vector<std::uint8_t> coastAgain = draw(0.0);
    const std::vector<std::uint8_t> coastStill = draw(0.0);
    ASSERT_TRUE(freshOcean());
    const std::vector<std::uint8_t> offshoreFirst = draw(150.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    ASSERT_FALSE(coastTiles.underLand.empty());
    ASSERT_NE(coastTiles, offshoreTiles);
    EXPECT_TRUE(coast != offshore);
    EXPECT_TRUE(offshore == offshoreFirst);
    EXPECT_TRUE(coastAgain == coast);
    EXPECT_TRUE(coastStill == coast);
}

// A frame of the scene as the grid lays it against the one it draws vertex
// by vertex (host vertex hooks, named after the program was built, keep it
// from laying a strip of its own): the pixels on the sea, those that differ
// and the largest difference. tiles, when given, takes the first frame's.
struct PictureDifference {
    int sea = 0;
    int differing = 0;
    int largest = 0;
};

PictureDifference AgainstVertexByVertex(OceanScene& scene, double time, GridTiles* tiles = nullptr)
{
    scene.DrawFrame(time);
    const std::vector<std::uint8_t> laid = scene.Pixels();
    if (tiles) *tiles = GridOf(scene.GetOcean())->GetStripTiles();
    Configuration::Set("user-vert-shader-functions-filename", "host-vertex-hooks.glsl");
    scene.DrawFrame(time);
    const std::vector<std::uint8_t> fine = scene.Pixels();
    Configuration::Set("user-vert-shader-functions-filename", "user-vert-functions.glsl");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    PictureDifference result;
    for (std::size_t i = 0; i < laid.size(); i += 4) {
        const int x = static_cast<int>(i / 4) % scene.Width(), y = static_cast<int>(i / 4) / scene.Width();
        result.sea += IsBackground(fine, x, y, scene.Width()) ? 0 : 1;
        int difference = 0;
        for (int c = 0; c < 3; ++c) difference = std::max(difference, std::abs(laid[i + c] - fine[i + c]));
        result.differing += difference > 0 ? 1 : 0;
        result.largest = std::max(result.largest, difference);
    }
    return result;
}

// Past the waves' damping distance the sea lies flat and the grid lays it on
// the coarse lattice: the picture is the one the grid draws vertex by vertex
// (which it does where the host's vertex hooks, named here after the
// program was built, might move the flat sea), to within a level, with
// waves in the near sea. The scene looks across a fresh breeze from 20 m,
// the waves damped out 50 m off.
TEST_P(ProjectedGridDrawTest, FlatFarSeaOnTheCoarseLatticeLooksAsVertexByVertex)
{
    OceanScene scene(192, 128);
    ASSERT_TRUE(scene.CreateContext());
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));
    scene.SetWind(8.0);
    ASSERT_TRUE(scene.CreateOcean());
    scene.GetOcean()->SetDisplacementDampingDistance(50.0);
    const PictureDifference difference = AgainstVertexByVertex(scene, 2.0);
    EXPECT_GT(difference.sea, scene.Width() * scene.Height() / 3);
    EXPECT_LE(difference.largest, 1) << difference.differing << " pixels differ";
}

// Where the vertices sample a height map for the water's depth, the flat far
// sea is drawn on the coarse lattice tile by tile, where the water is so
// deep that neither its opacity nor the breakers' foam shows its depth: the
// picture is the one the grid draws vertex by vertex, to a level. The floor
// lies 300 m down but for a shelf 4 m down 200 to 300 m ahead, where the
// water shows the floor and the breakers foam; seen from 40 m, 35 degrees
// down, the waves damped out 50 m off.
TEST_P(ProjectedGridDrawTest, FlatSeaOverDeepWaterOnTheCoarseLatticeLooksAsVertexByVertex)
{
    OceanScene scene(192, 128);
    ASSERT_TRUE(scene.CreateContext());
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));
    // Tiles small enough to lie between the camera and the shelf.
    Configuration::Set("default-grid-resolution", "129");
    scene.SetWind(8.0);
    ASSERT_TRUE(scene.CreateOcean(true, true));
    scene.GetOcean()->SetDisplacementDampingDistance(50.0);
    Environment& environment = *scene.GetEnvironment();
    BreakingWavesParameters breakers = environment.GetBreakingWavesParameters();
    breakers.surgeDepth = 1.0f;
    breakers.amplitude = 10.0f;
    breakers.ComputeDerivedValues();
    environment.SetBreakingWavesParameters(breakers);
    // The map spans 4 km across and ahead, a texel to 15.6 m.
    constexpr int kMap = 256;
    std::vector<float> floor(kMap * kMap);
    for (int row = 0; row < kMap; ++row) {
        const double z = (row + 0.5) / kMap * 4000.0 - 4000.0;
        for (int column = 0; column < kMap; ++column)
            floor[static_cast<std::size_t>(row) * kMap + column] = z > -300.0 && z < -200.0 ? -4.0f : -300.0f;
    }
    GLuint heightMap = 0;
    glGenTextures(1, &heightMap);
    glBindTexture(GL_TEXTURE_2D, heightMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, kMap, kMap, 0, GL_RED, GL_FLOAT, floor.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const Matrix4 worldToTexture(1.0 / 4000, 0, 0, 0, 0, 0, 0, 0, 0, 1.0 / 4000, 0, 0, 0.5, 1.0, 0, 1);
    environment.SetHeightMap(heightMap, &worldToTexture, nullptr, nullptr);
    const double down = 35.0 * 3.14159265358979 / 180.0;
    scene.SetView(Vector3(0.0, 40.0, 0.0), Vector3(0.0, -std::sin(down), -std::cos(down)),
                  Vector3(0.0, std::cos(down), -std::sin(down)));

    GridTiles tiles;
    const PictureDifference difference = AgainstVertexByVertex(scene, 2.0, &tiles);
    glDeleteTextures(1, &heightMap);
    const auto flat = std::count(tiles.flatTile.begin(), tiles.flatTile.end(), 1);
    EXPECT_GT(flat, tiles.across * 4);
    EXPECT_GT(difference.sea, scene.Width() * scene.Height() / 3);
    EXPECT_LE(difference.largest, 1) << difference.differing << " pixels differ";
}

// Where the grid's cells span less than a wave texel and the waves rise less
// than a column and a half on screen, the grid lays the sea on every second
// vertex: the picture is the one the grid draws vertex by vertex, to two
// levels. The scene looks down on a light breeze from 30 m.
TEST_P(ProjectedGridDrawTest, NearSeaOnEverySecondVertexLooksAsVertexByVertex)
{
    OceanScene scene(192, 128);
    ASSERT_TRUE(scene.CreateContext());
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));
    scene.SetWind(3.0);
    ASSERT_TRUE(scene.CreateOcean());
    scene.LookDown(0.0, 0.0, 30.0);
    GridTiles tiles;
    const PictureDifference difference = AgainstVertexByVertex(scene, 2.0, &tiles);
    EXPECT_EQ(std::count(tiles.everySecond.begin(), tiles.everySecond.end(), 1), tiles.along);
    EXPECT_EQ(difference.sea, scene.Width() * scene.Height());
    EXPECT_LE(difference.largest, 2) << difference.differing << " pixels differ";
}

// Where the cells are coarser than a wave texel but no wake reaches and
// the waves, damped with the distance, rise less than half a column on
// screen, the grid lays the sea on every second vertex too: the picture is
// the one the grid draws vertex by vertex, to a few levels. The scene looks
// across a light breeze from 150 m, 8 degrees down, the waves damped out
// 2 km off.
TEST_P(ProjectedGridDrawTest, FarSeaOfLowDampedWavesOnEverySecondVertexLooksAsVertexByVertex)
{
    OceanScene scene(192, 128);
    ASSERT_TRUE(scene.CreateContext());
    ASSERT_TRUE(scene.InitializeEnvironment(GetParam()));
    scene.SetWind(3.0);
    ASSERT_TRUE(scene.CreateOcean());
    scene.GetOcean()->SetDisplacementDampingDistance(2000.0);
    const double pitch = -8.0 * 3.14159265358979 / 180.0;
    scene.SetView(Vector3(0.0, 150.0, 0.0), Vector3(0.0, std::sin(pitch), -std::cos(pitch)),
                  Vector3(0.0, std::cos(pitch), std::sin(pitch)), 30.0);
    GridTiles tiles;
    const PictureDifference difference = AgainstVertexByVertex(scene, 2.0, &tiles);
    EXPECT_GT(std::count(tiles.everySecond.begin(), tiles.everySecond.end(), 1), 0);
    EXPECT_GT(difference.sea, scene.Width() * scene.Height() / 2);
    EXPECT_LE(difference.largest, 3) << difference.differing << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(RendererTypes, ProjectedGridDrawTest, testing::Values(OPENGL_LEGACY, OPENGL_CORE_A));

class ProjectedGridLegacyTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
    }

    bool Logged(const std::string& text) const { return messages_.DebugHas("MAROVA: " + text + "\n"); }
    ProjectedGridOpenGL* Grid() { return GridOf(scene_.GetOcean()); }
    Camera* DefaultCamera() { return scene_.GetEnvironment()->GetDefaultCamera(); }

    OceanScene scene_;
    TestSupport::MessageCapture messages_;
};

TEST_F(ProjectedGridLegacyTest, HostStateIsRestoredAfterTheOceanDraws)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    MarovaTest::HostGLState host;
    host.Set();

    scene_.GetOcean()->Draw(1.0, true, true, false, nullptr, nullptr);

    host.ExpectRestored();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProjectedGridLegacyTest, PushAndPopStateSequences)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    EnvironmentGL* environmentGL = EnvironmentGL::Get(scene_.GetEnvironment());
    MarovaTest::RecordingStream stream(environmentGL);
    const int units = std::min(environmentGL->GetCapabilities()->maxCombinedTextureImageUnits, 32);

    ASSERT_TRUE(Grid()->PushState(&stream));
    EXPECT_EQ(stream.commands, (std::vector<std::string>{"PushClientAttrib " + std::to_string(GL_CLIENT_ALL_ATTRIB_BITS),
                                                         "PushAttrib " + std::to_string(0xFFFFF)}));
    stream.Clear();
    ASSERT_TRUE(Grid()->PopState(&stream));
    ASSERT_EQ(stream.commands.size(), static_cast<std::size_t>(units * 3 + 3));
    EXPECT_EQ(stream.commands[0], "ActiveTexture " + std::to_string(GL_TEXTURE0));
    EXPECT_EQ(stream.commands[units * 3 - 3], "ActiveTexture " + std::to_string(GL_TEXTURE0 + units - 1));
    EXPECT_EQ(stream.commands[units * 3 - 1], "BindTexture " + std::to_string(GL_TEXTURE_CUBE_MAP) + " 0");
    EXPECT_EQ(stream.commands[units * 3], "UseProgram 0");
    EXPECT_EQ(stream.commands[units * 3 + 1], "PopAttrib");
    EXPECT_EQ(stream.commands[units * 3 + 2], "PopClientAttrib");
}

TEST_F(ProjectedGridLegacyTest, AvoidingStallsSavesNoProgram)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    Configuration::Set("avoid-opengl-stalls", "yes");
    ASSERT_TRUE(scene_.CreateOcean());
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    Grid()->PushState(&stream);
    Grid()->PopState(&stream);
    EXPECT_TRUE(stream.With("UseProgram").empty());
    EXPECT_EQ(stream.Count("PopAttrib"), 1u);
}

// The scene's level view shows the sea in the lower half: one strip of the
// bands that hold the rows up to the horizon, not the whole grid, or fewer
// indices where the grid lays a strip of its own. (Waves that reach the
// horizon keep the sea before it from lying flat; its near rows may take
// every second vertex.)
TEST_F(ProjectedGridLegacyTest, DrawIssuesOneStripOfTheSeasRows)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.GetOcean()->SetDisplacementDampingDistance(1e9);
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    Grid()->Draw(1.0, true, true, false, &stream, DefaultCamera());

    const int n = Grid()->GetGridResolution();
    EXPECT_EQ(n, 48);
    // The container whose program drew (on a rasterizer on the host, one
    // for the parts of the sea in view, followed by the one that shades the
    // sea's surface buffer when the sea fills enough of the view).
    const std::vector<std::string> used = stream.With("UseProgram");
    ASSERT_GE(used.size(), 1u);
    ASSERT_LE(used.size(), 2u);
    ProjectedGridOpenGL::EffectContainerList containers;
    Grid()->GetEffectContainers(containers);
    const auto drew = std::find_if(containers.begin(), containers.end(), [&](EffectContainerGL* container) {
        return used[0] == "UseProgram " + std::to_string(container->GetProgram());
    });
    ASSERT_NE(drew, containers.end());
    const ProjectedGrid::GridRows rows = ComputeGridFrame(*Grid(), DefaultCamera(), true).rows;
    EXPECT_EQ(rows.low, -1.0);
    EXPECT_NEAR(rows.high, 0.0, 0.01);
    const StripRange drawn = StripIndicesForRows(n, rows.low, rows.high);
    EXPECT_LT(static_cast<std::size_t>(drawn.count), MakeStripIndices(n).size());
    const std::vector<std::string> draws = stream.With("DrawElements");
    ASSERT_EQ(draws.size(), 1u);
    unsigned mode = 0, type = 0;
    int count = 0;
    ASSERT_EQ(std::sscanf(draws[0].c_str(), "DrawElements %u %d %u", &mode, &count, &type), 3) << draws[0];
    EXPECT_EQ(mode, static_cast<unsigned>(GL_TRIANGLE_STRIP));
    EXPECT_EQ(type, static_cast<unsigned>(GL_UNSIGNED_INT));
    EXPECT_GT(count, 0);
    EXPECT_LE(count, drawn.count);
    // Shaded through the surface buffer, a triangle over the view follows,
    // from vertices of its own, its depth written.
    const bool buffered = used.size() == 2;
    EXPECT_EQ(stream.With("VertexPointer"),
              std::vector<std::string>(buffered ? 2 : 1, "VertexPointer 2 " + std::to_string(GL_FLOAT) + " 0"));
    EXPECT_EQ(stream.With("FrontFace"), (std::vector<std::string>{"FrontFace " + std::to_string(GL_CW),
                                                                  "FrontFace " + std::to_string(GL_CCW)}));
    EXPECT_EQ(stream.With("BlendFunc"), (std::vector<std::string>{"BlendFunc " + std::to_string(GL_SRC_ALPHA) + " " +
                                                                  std::to_string(GL_ONE_MINUS_SRC_ALPHA)}));
    EXPECT_EQ(stream.With("DepthMask"), std::vector<std::string>(buffered ? 3 : 2, "DepthMask 1"));
}

TEST_F(ProjectedGridLegacyTest, LowCameraDrawsTheMeshWithThePatchProgram)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    Configuration::Set("use-mesh", "yes");
    Configuration::Set("mesh-grid-resolution", "24");
    ASSERT_TRUE(scene_.CreateOcean());
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    Grid()->Draw(1.0, true, true, false, &stream, DefaultCamera());

    EXPECT_EQ(Grid()->GetMeshIndexCount(), 23 * 25 * 2);
    EXPECT_EQ(stream.With("DrawElements"),
              (std::vector<std::string>{"DrawElements " + std::to_string(GL_TRIANGLE_STRIP) + " " +
                                        std::to_string(23 * 25 * 2) + " " + std::to_string(GL_UNSIGNED_INT)}));
    EXPECT_EQ(stream.With("VertexPointer"),
              (std::vector<std::string>{"VertexPointer 4 " + std::to_string(GL_FLOAT) + " 0"}));
    EXPECT_EQ(stream.With("UseProgram"),
              (std::vector<std::string>{
                  "UseProgram " + std::to_string(Grid()->GetPatchShader(&stream, DefaultCamera())), "UseProgram 0"}));
    EXPECT_TRUE(stream.With("FrontFace").empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProjectedGridLegacyTest, PatchShaderForDepthPassWithoutDecalsChangesNothing)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    const Matrix4 identity;
    EXPECT_FALSE(Grid()->SetPatchShader(1.0, 12, 0, false, &identity, true, true, false, &stream, DefaultCamera()));
    EXPECT_TRUE(Grid()->UnsetPatchShader(true, false, &stream, DefaultCamera()));
    EXPECT_TRUE(stream.commands.empty());

    EXPECT_TRUE(Grid()->SetPatchShader(1.0, 12, 0, false, &identity, true, false, false, &stream, DefaultCamera()));
    EXPECT_EQ(stream.With("UseProgram"), (std::vector<std::string>{
                                             "UseProgram " + std::to_string(Grid()->GetPatchShader(&stream, DefaultCamera()))}));
    EXPECT_TRUE(Grid()->UnsetPatchShader(false, false, &stream, DefaultCamera()));
    EXPECT_EQ(stream.With("UseProgram").back(), "UseProgram 0");
}

// A host reading from another framebuffer than it draws into: both must be
// bound as before once the depth texture is made or drawn into.
class HostReadFramebuffer {
public:
    HostReadFramebuffer()
    {
        glGenFramebuffers(1, &name_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, name_);
    }
    ~HostReadFramebuffer() { glDeleteFramebuffers(1, &name_); }

    void ExpectBoundBeside(GLuint drawFramebuffer) const
    {
        GLint value = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &value);
        EXPECT_EQ(static_cast<GLuint>(value), name_);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
        EXPECT_EQ(static_cast<GLuint>(value), drawFramebuffer);
    }

private:
    GLuint name_ = 0;
};

TEST_F(ProjectedGridLegacyTest, DepthTextureFollowsItsCamera)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    Camera* camera = scene_.GetEnvironment()->CreateCamera();
    const HostReadFramebuffer hostRead;
    const std::uint64_t texture = Grid()->GetDepthTexture(nullptr, camera);
    EXPECT_NE(texture, 0u);
    EXPECT_EQ(Grid()->GetDepthTexture(nullptr, camera), texture);
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(texture)));
    hostRead.ExpectBoundBeside(scene_.Context().Framebuffer());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProjectedGridLegacyTest, DepthPassRendersTheSeaIntoTheDepthTexture)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    Configuration::Set("depth-texture-size", "64");
    ASSERT_TRUE(scene_.CreateOcean());
    glViewport(0, 0, OceanScene::kWidth, OceanScene::kHeight);
    const HostReadFramebuffer hostRead;
    Grid()->Draw(1.0, true, true, true, nullptr, DefaultCamera());

    hostRead.ExpectBoundBeside(scene_.Context().Framebuffer());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], OceanScene::kWidth);
    EXPECT_EQ(viewport[3], OceanScene::kHeight);

    const GLuint texture = static_cast<GLuint>(Grid()->GetDepthTexture(nullptr, DefaultCamera()));
    ASSERT_NE(texture, 0u);
    std::vector<float> depths(64 * 64, -1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    // Sea below the horizon, the cleared far depth above it.
    EXPECT_LT(depths[5 * 64 + 32], 1.0f);
    EXPECT_FLOAT_EQ(depths[60 * 64 + 32], 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The depth pass draws a coarser lattice than the sea itself: it must still
// reach every edge of the sea and lie where the sea's own depth lies, away
// from the horizon, where a texel spans more depth than a coarse cell bends.
TEST_F(ProjectedGridLegacyTest, DepthPassMatchesTheSeasOwnDepth)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    constexpr int kSize = 64;
    Configuration::Set("depth-texture-size", std::to_string(kSize).c_str());
    ASSERT_TRUE(scene_.CreateOcean());
    glViewport(0, 0, OceanScene::kWidth, OceanScene::kHeight);
    glClear(GL_DEPTH_BUFFER_BIT);
    Grid()->Draw(1.0, true, true, true, nullptr, DefaultCamera());

    std::vector<float> screen(static_cast<std::size_t>(OceanScene::kWidth) * OceanScene::kHeight, -1.0f);
    glReadPixels(0, 0, OceanScene::kWidth, OceanScene::kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, screen.data());
    std::vector<float> depths(kSize * kSize, -1.0f);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(Grid()->GetDepthTexture(nullptr, DefaultCamera())));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());

    int sea = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int px = (2 * x + 1) * OceanScene::kWidth / (2 * kSize);
            const int py = (2 * y + 1) * OceanScene::kHeight / (2 * kSize);
            const float own = screen[static_cast<std::size_t>(py) * OceanScene::kWidth + px];
            const float pass = depths[static_cast<std::size_t>(y) * kSize + x];
            if (own > 0.999f) continue; // at or near the horizon
            ++sea;
            ASSERT_NEAR(pass, own, 2e-4f) << "texel " << x << ", " << y;
        }
    }
    EXPECT_GT(sea, kSize * kSize / 4);
}

// A depth-texture size beyond what any device takes (2^28 reached
// glTexImage2D and broke the driver) is refused with one line, and the
// default made.
TEST_F(ProjectedGridLegacyTest, DepthTexturesKeepToTheLargestTextureSide)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    Configuration::Set("depth-texture-size", "268435456");
    ASSERT_TRUE(scene_.CreateOcean());
    EXPECT_TRUE(Logged("depth-texture-size must be from 1 to 16384 (got 268435456); using 512.")) << messages_.DebugText();
    const GLuint texture = static_cast<GLuint>(Grid()->GetDepthTexture(nullptr, DefaultCamera()));
    ASSERT_NE(texture, 0u);
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProjectedGridLegacyTest, ReloadRebuildsEveryContainerAndTheModelsRecords)
{
    ASSERT_TRUE(scene_.InitializeEnvironment());
    ASSERT_TRUE(scene_.CreateOcean());
    Camera* second = scene_.GetEnvironment()->CreateCamera();
    Grid()->SetupContext(nullptr, DefaultCamera());
    Grid()->SetupContext(nullptr, second);
    ProjectedGridOpenGL::EffectContainerList before;
    Grid()->GetEffectContainers(before);
    ASSERT_EQ(before.size(), 2u);

    EXPECT_TRUE(Grid()->ReloadShaders(UserShaderList(), true));
    ProjectedGridOpenGL::EffectContainerList after;
    Grid()->GetEffectContainers(after);
    EXPECT_EQ(after.size(), 2u);
    for (EffectContainerGL* container : after) EXPECT_NE(container->GetProgram(), 0u);
}

struct MissingShaderCase {
    const char* file;
    const char* message;
    bool waterDrawn;
};

class MissingShaderTest : public ProjectedGridLegacyTest, public testing::WithParamInterface<MissingShaderCase> {};

TEST_P(MissingShaderTest, IsReportedWithoutACrash)
{
    ASSERT_TRUE(scene_.InitializeEnvironment(OPENGL_LEGACY, {GetParam().file}));
    ASSERT_TRUE(scene_.CreateOcean());
    scene_.DrawFrame(1.0);
    EXPECT_TRUE(Logged(GetParam().message));
    EXPECT_EQ(Grid()->GetShader(nullptr, DefaultCamera()) != 0, GetParam().waterDrawn);
    const std::vector<std::uint8_t> pixels = scene_.Pixels();
    EXPECT_EQ(!IsBackground(pixels, OceanScene::kWidth / 2, 4), GetParam().waterDrawn);
    EXPECT_TRUE(IsBackground(pixels, OceanScene::kWidth / 2, OceanScene::kHeight - 4));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MissingShaderTest,
    testing::Values(MissingShaderCase{"projgrid-flat-fft.glsl", "One or more ProjectedGrid shaders failed to load/compile", false},
                    MissingShaderCase{"ocean-frag-flat-fft.glsl", "One or more ProjectedGrid shaders failed to load/compile", false},
                    MissingShaderCase{"projgrid-flat-common.glsl", "One or more ProjectedGrid shaders failed to load/compile", false},
                    MissingShaderCase{"projgrid-flat-fft-patch.glsl", "One or more ProjectedGrid patch shaders failed to load/compile", true},
                    MissingShaderCase{"user-functions.glsl", "One or more ProjectedGrid user shaders failed to load/compile", false},
                    // An include that cannot be read fails its includer, with the reason.
                    MissingShaderCase{"projgrid-shared.glsl", "projgrid-flat-common.glsl line 6: included file \"projgrid-shared.glsl\" cannot be read", false},
                    MissingShaderCase{"projgrid-vertex-outputs.glsl", "One or more ProjectedGrid shaders failed to load/compile", false}));

} // namespace
