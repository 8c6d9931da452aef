// Decals drawn with the real decal shaders: a decal appears on the water at
// its place, lies on the moving surface, and once removed leaves the water as
// it was; the draw's state changes and failures.
#define GL_GLEXT_PROTOTYPES 1
#include "opengl/decals/DecalManagerOpenGL.h"
#include "opengl/decals/DecalOpenGL.h"
#include "opengl/decals/DecalsFXContainerOpenGL.h"
#include "support/OceanScene.h"
#include "support/RecordingStream.h"

#include <Marova/Configuration.h>
#include <Marova/Decal.h>
#include <TestSupport/MessageCapture.h>

#include "opengl/base/EnvironmentOpenGL.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

// Draws an ocean into a 180 x 120 frame with and without a decal and compares the pixels to find
// where the decal landed. Start sets up the environment, configuration, wind, ocean and a red
// texture, and has to come before the other helpers. Frame steps the simulation and draws at one
// given time, and Redder turns two such frames into a mask that the tests measure in metres or
// compare over time. The state tests record GL commands instead, and the last ones leave out
// shader files.
constexpr double kPi = 3.14159265358979;

class DecalDrawTest : public testing::Test {
protected:
    static constexpr int kW = 180;
    static constexpr int kH = 120;

    void SetUp() override
    {
        if (!scene_.CreateContext()) GTEST_SKIP() << scene_.Error();
    }

    // Settings and wind are put in place before CreateOcean so that the ocean is built with them.
    // For a world other than flat Y-up the environment is initialized a second time, keeping its
    // renderer type and resource loader.
    void Start(double wind, CoordinateSystem world = FLAT_YUP)
    {
        ASSERT_TRUE(scene_.InitializeEnvironment());
        if (world != FLAT_YUP) {
            Environment& environment = *scene_.GetEnvironment();
            ASSERT_EQ(environment.Initialize(world, environment.GetRendererType(), environment.GetResourceLoader(),
                                             nullptr, false),
                      SUCCEEDED);
            Configuration::Set("fft-force-cpu", "yes");  // read again from the file
        }
        Configuration::Set("default-grid-resolution", "128");
        scene_.SetWind(wind);
        ASSERT_TRUE(scene_.CreateOcean());
        scene_.GetEnvironment()->SetAmbientLight(0.9, 0.9, 0.9);
        // A red decal texture.
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        const std::uint8_t red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
        // The texture has a single level, and the default minifying filter needs mipmaps, without
        // which the texture would be incomplete. Nearest filtering also keeps the decal one plain
        // red.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // Simulation and drawing get the same time, so two calls with equal times should differ by the
    // decal alone. The tests depend on this, one of them down to exact equality.
    std::vector<std::uint8_t> Frame(double time)
    {
        scene_.GetOcean()->UpdateSimulation(time, nullptr);
        scene_.DrawFrame(time);
        return scene_.Pixels();
    }

    // Pixels clearly redder with the decal than without.
    static std::vector<bool> Redder(const std::vector<std::uint8_t>& with, const std::vector<std::uint8_t>& without)
    {
        std::vector<bool> mask(with.size() / 4);
        // Red must rise by more than 30 while green rises by at most 2, which rejects pixels that
        // merely got brighter. Going from red 40, green 80 to red 75, green 78 counts, since 75 >
        // 70 and 78 <= 82. The sums are made as int, so a bright pixel cannot wrap around.
        for (std::size_t i = 0; i < mask.size(); ++i)
            mask[i] = with[i * 4] > without[i * 4] + 30 && with[i * 4 + 1] <= without[i * 4 + 1] + 2;
        return mask;
    }

    OceanScene scene_{kW, kH};
    GLuint texture_ = 0;
};

TEST_F(DecalDrawTest, AppearsOnTheWaterAtItsPlaceAndGoesWithIt)
{
    // No wind, so that the decal's outline can be measured as a plain square.
    Start(0.0);
    // Straight down from 100 m: the frame spans 2 * 100 tan 30 m vertically.
    scene_.LookDown(0.0, 0.0, 100.0);
    const std::vector<std::uint8_t> before = Frame(2.0);
    Decal* decal = scene_.GetOcean()->AddDecal(texture_, 20.0, Vector3(15.0, 0.0, -10.0));
    ASSERT_NE(decal, nullptr);
    const std::vector<std::uint8_t> with = Frame(2.0);
    scene_.SavePicture("decal");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // 200 * tan 30 is about 115.5 m over 120 rows, or 0.962 m per pixel. Pixels are square, so the
    // same factor serves for columns.
    const double metresPerPixel = 2.0 * 100.0 * std::tan(30.0 * kPi / 180.0) / kH;
    const std::vector<bool> red = Redder(with, before);
    double sumX = 0.0, sumZ = 0.0, minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
    int count = 0;
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px) {
            if (!red[static_cast<std::size_t>(py) * kW + px]) continue;
            // Pixel centres are measured from the middle of the frame: column 105 gives (105.5 -
            // 90) * 0.962, about 14.9 m. Higher rows lie towards negative z, so row 70 gives about
            // -10.1 m.
            const double x = (px + 0.5 - kW / 2.0) * metresPerPixel;
            const double z = -(py + 0.5 - kH / 2.0) * metresPerPixel;
            sumX += x;
            sumZ += z;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
            ++count;
        }
    ASSERT_GT(count, 0);
    EXPECT_NEAR(sumX / count, 15.0, metresPerPixel);
    EXPECT_NEAR(sumZ / count, -10.0, metresPerPixel);
    // The extent runs between the centres of the outermost pixels, so it can come out about a
    // pixel short of 20 m; two pixels of tolerance cover that.
    EXPECT_NEAR(maxX - minX, 20.0, 2.0 * metresPerPixel);
    EXPECT_NEAR(maxZ - minZ, 20.0, 2.0 * metresPerPixel);
    // A filled square.
    EXPECT_GT(count, 0.9 * (20.0 / metresPerPixel) * (20.0 / metresPerPixel));

    // Moved by the host, as the wake sources move theirs, it draws there.
    decal->SetPosition(Vector3(-20.0, 0.0, 15.0));
    // Compared with the frame from before any decal, so red left at the old place would pull the
    // average away from the new one.
    const std::vector<bool> moved = Redder(Frame(2.0), before);
    double movedX = 0.0, movedZ = 0.0;
    int movedCount = 0;
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px) {
            if (!moved[static_cast<std::size_t>(py) * kW + px]) continue;
            movedX += (px + 0.5 - kW / 2.0) * metresPerPixel;
            movedZ -= (py + 0.5 - kH / 2.0) * metresPerPixel;
            ++movedCount;
        }
    ASSERT_GT(movedCount, 0);
    EXPECT_NEAR(movedX / movedCount, -20.0, metresPerPixel);
    EXPECT_NEAR(movedZ / movedCount, 15.0, metresPerPixel);

    scene_.GetOcean()->RemoveDecal(decal);
    // Exact equality of every byte: a removed decal may leave no trace in the picture, not even a
    // rounding difference.
    EXPECT_EQ(Frame(2.0), before);
}

// On a round Z-up world at 0.5 rad of latitude and longitude the local east
// and north are turned against the world's axes: a decal stretched twice
// along east and to half along north, seen straight down (east to the right,
// north up), still covers the whole of its 60 m x 15 m, no more.
TEST_F(DecalDrawTest, StretchedAlongTheLocalFrameOfATurnedWorld)
{
    Start(0.0, SPHERICAL_ZUP);
    const double r = 6371009.0;  // the round world's default radius
    // The direction is about (0.770, 0.421, 0.479), well away from every world axis, so a box
    // lined up with the world's axes instead of the local ones would not fit the bounds measured
    // below.
    const Vector3 foot = Vector3(std::cos(0.5) * std::cos(0.5), std::cos(0.5) * std::sin(0.5), std::sin(0.5)) * r;
    Vector3 up, east, north;
    scene_.GetEnvironment()->GetLocalBasis(foot, up, east, north);
    // With north as the view's up vector, columns run east and rows run north, so neither
    // coordinate is negated below.
    scene_.SetView(foot + up * 100.0, -up, north);
    const std::vector<std::uint8_t> before = Frame(2.0);
    Decal* decal = scene_.GetOcean()->AddDecal(texture_, 30.0, foot);
    ASSERT_NE(decal, nullptr);
    // The size of 30 m becomes 30 * 2 = 60 m along east and 30 * 0.5 = 15 m along north, hence the
    // bounds of 30 and 7.5 m on either side of the centre.
    decal->SetScale(2.0f, 0.5f);
    const std::vector<std::uint8_t> with = Frame(2.0);
    scene_.SavePicture("decal-turned-world");

    const double metresPerPixel = 2.0 * 100.0 * std::tan(30.0 * kPi / 180.0) / kH;
    const std::vector<bool> red = Redder(with, before);
    double minEast = 1e9, maxEast = -1e9, minNorth = 1e9, maxNorth = -1e9;
    int count = 0;
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px) {
            if (!red[static_cast<std::size_t>(py) * kW + px]) continue;
            const double x = (px + 0.5 - kW / 2.0) * metresPerPixel;
            const double y = (py + 0.5 - kH / 2.0) * metresPerPixel;
            minEast = std::min(minEast, x), maxEast = std::max(maxEast, x);
            minNorth = std::min(minNorth, y), maxNorth = std::max(maxNorth, y);
            ++count;
        }
    ASSERT_GT(count, 0);
    EXPECT_NEAR(minEast, -30.0, 1.5 * metresPerPixel);
    EXPECT_NEAR(maxEast, 30.0, 1.5 * metresPerPixel);
    EXPECT_NEAR(minNorth, -7.5, 1.5 * metresPerPixel);
    EXPECT_NEAR(maxNorth, 7.5, 1.5 * metresPerPixel);
    // The full rectangle is about 62.4 x 15.6 = 972 pixels, and at least nine tenths of them must
    // be red. The bounds alone would also accept an outline or a few stray corners.
    EXPECT_GT(count, 0.9 * (60.0 / metresPerPixel) * (15.0 / metresPerPixel)) << "a filled rectangle";
    scene_.GetOcean()->RemoveDecal(decal);
}

TEST_F(DecalDrawTest, LiesOnTheMovingSurface)
{
    Start(14.0);
    // Low over a rough sea, looking at a decal 80 m ahead.
    scene_.SetView(Vector3(0.0, 12.0, 0.0), Vector3(0.0, -0.2, -1.0), Vector3(0.0, 1.0, 0.0));
    Decal* decal = scene_.GetOcean()->AddDecal(texture_, 30.0, Vector3(0.0, 0.0, -80.0));
    ASSERT_NE(decal, nullptr);
    std::vector<bool> places[2];
    for (int i = 0; i < 2; ++i) {
        const double time = 3.0 + 1.5 * i;
        const std::vector<std::uint8_t> with = Frame(time);
        if (i == 0) scene_.SavePicture("decal-on-waves");
        // Taken out through the manager and not through the ocean, because the same decal object
        // is put back two lines further on. The frame between them shows the same waves without
        // the decal.
        scene_.GetOcean()->GetDecalManager()->RemoveDecal(decal);
        const std::vector<std::uint8_t> without = Frame(time);
        scene_.GetOcean()->GetDecalManager()->AddDecal(decal);
        places[i] = Redder(with, without);
        // Only water pixels take the decal: the cleared background never does.
        for (std::size_t p = 0; p < places[i].size(); ++p) {
            // Looks at the frame without the decal: where it still has the background's red, green
            // and blue there is no water, so the decal must not have coloured that pixel.
            if (places[i][p]) {
                EXPECT_NE(std::vector<std::uint8_t>(without.begin() + p * 4, without.begin() + p * 4 + 3),
                          std::vector<std::uint8_t>(OceanScene::kBackground, OceanScene::kBackground + 3));
            }
        }
    }
    int first = 0, moved = 0;
    for (std::size_t p = 0; p < places[0].size(); ++p) {
        // first is the decal's area at 3.0 s, and moved counts the pixels whose state differs at
        // 4.5 s. With an area of 200 pixels, more than 20 must change, while a decal on a still
        // plane would change none.
        first += places[0][p];
        moved += places[0][p] != places[1][p];
    }
    EXPECT_GT(first, 50);
    EXPECT_GT(moved, first / 10) << "the waves move the decal's outline";
    scene_.GetOcean()->RemoveDecal(decal);
}

// The draw through a recording stream: the box on the legacy type goes
// through the fixed-function vertex array; a camera inside the box draws it
// without face culling.
TEST_F(DecalDrawTest, BoxStateForACameraOutsideAndInside)
{
    Start(0.0);
    Decal* decal = scene_.GetOcean()->AddDecal(texture_, 20.0, Vector3(0.0, 0.0, -60.0));
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    scene_.GetOcean()->UpdateSimulation(1.0, nullptr);
    scene_.GetOcean()->Draw(1.0, true, true, false, &stream, nullptr);
    // A box has six faces of two triangles, which makes 36 indices.
    const std::string draw = "DrawElements " + std::to_string(GL_TRIANGLES) + " 36 " + std::to_string(GL_UNSIGNED_INT);
    // Gives the index of the first matching command, or the list's size when there is none. A
    // missing Enable therefore fails the "less than" check below instead of passing it.
    const auto position = [&](const std::string& line) {
        return std::find(stream.commands.begin(), stream.commands.end(), line) - stream.commands.begin();
    };
    ASSERT_EQ(stream.Count(draw), 1u);
    EXPECT_EQ(stream.Count("VertexPointer 4 " + std::to_string(GL_FLOAT) + " 0"), 1u);
    EXPECT_LT(position("Enable " + std::to_string(GL_CULL_FACE)), position(draw));
    // Blending must be the last thing set before the draw, so that nothing in between can replace
    // it.
    EXPECT_EQ(stream.commands[position(draw) - 1],
              "BlendFunc " + std::to_string(GL_SRC_ALPHA) + " " + std::to_string(GL_ONE_MINUS_SRC_ALPHA));

    // Inside: 5 m above the water in the middle of the 15 m box.
    scene_.SetView(Vector3(0.0, 5.0, -60.0), Vector3(0.0, -1.0, -0.01), Vector3(0.0, 0.0, -1.0));
    // Drops the commands of the outside view; otherwise the count and the search would find the
    // earlier draw.
    stream.Clear();
    scene_.GetOcean()->UpdateSimulation(1.1, nullptr);
    scene_.GetOcean()->Draw(1.1, true, true, false, &stream, nullptr);
    ASSERT_EQ(stream.Count(draw), 1u);
    const std::size_t drawAt = position(draw);
    std::size_t lastCull = 0;
    // Culling may be switched several times in a frame, and the last switch before the draw is the
    // one in force, so later matches overwrite earlier ones.
    for (std::size_t i = 0; i < drawAt; ++i)
        if (stream.commands[i].find(" " + std::to_string(GL_CULL_FACE)) != std::string::npos) lastCull = i;
    EXPECT_EQ(stream.commands[lastCull], "Disable " + std::to_string(GL_CULL_FACE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    scene_.GetOcean()->RemoveDecal(decal);
}

TEST_F(DecalDrawTest, WithoutDecalsNothingIsDrawnOrMade)
{
    Start(0.0);
    auto* decals = dynamic_cast<DecalManagerOpenGL*>(scene_.GetOcean()->GetDecalManager());
    ASSERT_NE(decals, nullptr);
    const std::size_t records = decals->GetRecordCount();
    // A new camera, for which no record would exist yet: a draw that prepared its record before
    // looking for decals would raise the count.
    Camera* other = scene_.GetEnvironment()->CreateCamera();
    MarovaTest::RecordingStream stream(EnvironmentGL::Get(scene_.GetEnvironment()));
    decals->Draw(1, &stream, other);
    EXPECT_TRUE(stream.commands.empty());
    EXPECT_EQ(decals->GetRecordCount(), records);
}

class MissingDecalShaderTest : public testing::TestWithParam<const char*> {};

TEST_P(MissingDecalShaderTest, LeavesNoProgramAndTheWaterUntouched)
{
    // Capturing starts before the scene exists because the message is sent while the ocean is
    // being created.
    TestSupport::MessageCapture messages;
    OceanScene scene;
    if (!scene.CreateContext()) GTEST_SKIP() << scene.Error();
    ASSERT_TRUE(scene.InitializeEnvironment(OPENGL_LEGACY, {GetParam()}));
    ASSERT_TRUE(scene.CreateOcean());
    EXPECT_TRUE(messages.DebugHas("MAROVA: One or more DecalManager shaders failed to load/compile\n"));
    EXPECT_EQ(scene.GetOcean()->GetDecalManager()->GetShader(nullptr, nullptr), 0u);
    scene.DrawFrame(1.0);
    const std::vector<std::uint8_t> before = scene.Pixels();
    // The box is placed where the state test above gets a draw, and both frames use the same time,
    // so equal pixels mean that the missing program suppressed the decal.
    Decal* decal = scene.GetOcean()->AddDecal(1, 20.0, Vector3(0.0, 0.0, -60.0));
    scene.DrawFrame(1.0);
    EXPECT_EQ(scene.Pixels(), before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    scene.GetOcean()->RemoveDecal(decal);
}

// Losing either shader stage or the common source alone must be enough to leave no program.
INSTANTIATE_TEST_SUITE_P(Files, MissingDecalShaderTest,
                         testing::Values("decal.glsl", "decal-frag.glsl", "decal-common.glsl"));

} // namespace
