// The terrain manager over a few fixture tiles: loading, the cached height
// map, the camera clamp and drawing only what the view may see.
#include "gl/DemoGL.h"
#include "support/DdsFixture.h"
#include "support/TileFixture.h"
#include "terrain/HeightMapCache.h"
#include "terrain/TerrainGL.h"
#include "terrain/TerrainManager.h"
#include "terrain/TerrainShadow.h"

#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kEasting = 369145.0, kNorthing = 5260515.0;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TerrainManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!context.Create(Platform::GLContextEGL::Profile::Compatibility) || !context.CreateFramebuffer(64, 64))
            GTEST_SKIP() << context.Error();
        // Tile (2, 0) at x 30000..46384, z 0..-16384: 50 m of land in the
        // south, water (exactly 0) in its northern half. Tile (3, 1) at x
        // 46384..62768, z -16384..-32768: flat land at 400 m. Tile (4, 0) is
        // cut short. Only tile (2, 0) has a texture, all red.
        WriteCoast(50.0f);
        TileFixture plateau = TileFixture::Flat(2, 400.0f);
        plateau.easting = kEasting + 46384.0;
        plateau.northing = kNorthing + 16384.0;
        plateau.Write(Tile("003-001-lo.til"));
        TileFixture::Flat(2, 10.0f).Write(Tile("004-000-lo.til"), 8);
        DdsFixture red;
        red.width = red.height = 512;
        red.mipmapCount = 10;
        red.linearSize = 131072;
        red.dataBytes = 174776;
        TestSupport::WriteFile(Tile("002-000-512.dds"), red.Bytes());
        ASSERT_TRUE(InitTerrainGL(data.Path()));
    }

    void TearDown() override { ReleaseTerrainGL(); }

    // Tile (2, 0) with water (exactly 0) in the rows [waterFrom, waterTo)
    // of its five and land at that height in the others.
    void WriteCoast(float land, int waterFrom = 3, int waterTo = 5)
    {
        TileFixture coast = TileFixture::Flat(2, land);
        coast.easting = kEasting + 30000.0;
        coast.northing = kNorthing;
        for (int r = waterFrom; r < waterTo; ++r)
            for (int c = 0; c < 5; ++c)
                coast.heights[r * 5 + c] = 0.0f;
        coast.Write(Tile("002-000-lo.til"));
    }

    // The scene's 30-degree view from the eye toward the target.
    static void Look(const double eye[3], const double target[3], const double up[3])
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(30.0, 1.0, 2.0, 100000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], up[0], up[1], up[2]);
    }

    // The terrain drawn from the eye with the view Look set, faces culled
    // as the scene culls them, and where the view shows something at the
    // pixel (column, row from the bottom) into world: false where it shows
    // nothing. Without a pixel given, at the one showing the point aim.
    static bool DrawAndSee(TerrainManager& terrain, const double eye[3], bool waterSurface, const double aim[3],
                           double world[3], int column = -1, int row = -1)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        terrain.Draw(eye, 40000, waterSurface);
        glFrontFace(GL_CCW);
        glDisable(GL_CULL_FACE);
        double modelview[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (column < 0) {
            double x = 0, y = 0, z = 0;
            gluProject(aim[0], aim[1], aim[2], modelview, projection, viewport, &x, &y, &z);
            column = static_cast<int>(x);
            row = static_cast<int>(y);
        }
        GLfloat depth = 1.0f;
        glReadPixels(column, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        gluUnProject(column + 0.5, row + 0.5, depth, modelview, projection, viewport, &world[0], &world[1], &world[2]);
        return depth < 1.0f;
    }

    std::string Tile(const std::string& name) const { return data.Path() + "terrain-olympic/tiles/" + name; }
    std::string Cache() const { return data.Path() + "heightmap.dat"; }

    Platform::GLContextEGL context;
    TestSupport::ScratchFolder data;
};

TEST_F(TerrainManagerTest, UnusableTilesAreLeftOutAndTheMapCoversTheSouthWestCorners)
{
    TestSupport::MessageCapture messages;
    TerrainManager terrain(data.Path());
    terrain.LoadTiles();
    EXPECT_EQ(terrain.Tiles().size(), 2u);
    EXPECT_TRUE(messages.DebugContains("004-000-lo.til is shorter than its header says; it is left out"))
        << messages.DebugText();
    EXPECT_DOUBLE_EQ(terrain.MinEast(), 30000.0);
    EXPECT_DOUBLE_EQ(terrain.MaxEast(), 46384.0);
    EXPECT_DOUBLE_EQ(terrain.MinNorth(), 0.0);
    EXPECT_DOUBLE_EQ(terrain.MaxNorth(), 16384.0);

    // Row 0 lies on the northern edge (no tile beyond it: 0); just south of
    // it the coast tile's shaped sea floor; its land in the south (last
    // rows). The map's texture matrix takes the corners to (0, 0) and (1, 1).
    const std::vector<float>& map = terrain.HeightMap();
    EXPECT_EQ(map[0 * 1024 + 512], 0.0f);
    const float north = map[1 * 1024 + 512];
    EXPECT_LT(north, 0.0f);
    EXPECT_GE(north, -1000.0f);
    EXPECT_FLOAT_EQ(map[1023 * 1024 + 512], 50.0f);
    double m[16];
    const unsigned texture = terrain.GetHeightMap(m);
    EXPECT_NE(texture, 0u);
    auto st = [&](double x, double z, double& s, double& t) {
        s = m[0] * x + m[8] * z + m[12];
        t = m[1] * x + m[9] * z + m[13];
    };
    double s, t;
    st(30000.0, -16384.0, s, t);
    EXPECT_NEAR(s, 0.0, 1e-9);
    EXPECT_NEAR(t, 0.0, 1e-9);
    st(46384.0, 0.0, s, t);
    EXPECT_NEAR(s, 1.0, 1e-9);
    EXPECT_NEAR(t, 1.0, 1e-9);
}

TEST_F(TerrainManagerTest, HeightMapCacheIsWrittenOnceAndThenReused)
{
    {
        TerrainManager first(data.Path());
        first.LoadTiles();
    }
    std::string cache = ReadFile(Cache());
    ASSERT_EQ(cache.size(), static_cast<std::size_t>(HeightMapCache::kHeaderBytes + TerrainManager::kHeightMapBytes));
    EXPECT_EQ(cache.substr(0, 8), std::string("HVHM\x01\0\0\0", 8));

    // A later start over the same tiles reads the file instead of computing:
    // a mark put into it comes back.
    const float mark = 1234.5f;
    std::memcpy(&cache[HeightMapCache::kHeaderBytes], &mark, sizeof mark);
    TestSupport::WriteFile(Cache(), cache);
    TerrainManager second(data.Path());
    second.LoadTiles();
    EXPECT_EQ(second.HeightMap()[0], mark);
}

TEST_F(TerrainManagerTest, ACacheThatCannotBeSavedIsSaidOnceAndTheMapIsStillMade)
{
    // Run as root, a read-only folder would still be written: a folder in
    // the cache's place, and a link into a folder that is not there, cannot.
    const struct {
        const char* what;
        void (*block)(const std::string& cache);
        const char* reason;
    } cases[] = {
        {"a folder of that name", [](const std::string& cache) { std::filesystem::create_directory(cache); },
         "Is a directory"},
        {"a link into a missing folder",
         [](const std::string& cache) { std::filesystem::create_symlink(cache + "-gone/heightmap.dat", cache); },
         "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Cache());
        c.block(Cache());
        TestSupport::MessageCapture messages;
        TerrainManager terrain(data.Path());
        terrain.LoadTiles();
        const std::string said = "Halvane: the height map cache " + Cache() + " cannot be saved (" + c.reason +
                                 "); the map is computed again at every start";
        EXPECT_TRUE(messages.DebugContains(said)) << messages.DebugText();
        EXPECT_EQ(messages.DebugText().find("height map cache"), messages.DebugText().rfind("height map cache"))
            << "said once: " << messages.DebugText();
        EXPECT_FLOAT_EQ(terrain.HeightMap()[1023 * 1024 + 512], 50.0f);
    }
    std::filesystem::remove_all(Cache());
}

TEST_F(TerrainManagerTest, ACacheNotMadeFromTheseTilesIsMadeAgain)
{
    const std::size_t size = HeightMapCache::kHeaderBytes + TerrainManager::kHeightMapBytes;
    std::string stale;
    {
        TerrainManager first(data.Path());
        first.LoadTiles();
        stale = ReadFile(Cache());
    }
    const struct {
        const char* what;
        std::string cache;
        float land; // the coast's land now
        const char* message;
    } cases[] = {
        {"short", std::string(1000, '\x7f'), 50.0f, "has the wrong size"},
        {"of the format without a header", std::string(TerrainManager::kHeightMapBytes, '\x7f'), 50.0f,
         "has the wrong size"},
        {"foreign", std::string(size, '\x7f'), 50.0f, "is not a height map cache"},
        {"made before the coast rose to 70 m", stale, 70.0f, "was made from other tiles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::WriteFile(Cache(), c.cache);
        WriteCoast(c.land);
        TestSupport::MessageCapture messages;
        TerrainManager terrain(data.Path());
        terrain.LoadTiles();
        EXPECT_TRUE(messages.DebugContains("Halvane: the height map cache " + Cache() + " " + c.message +
                                           "; it is made again\n"))
            << messages.DebugText();
        EXPECT_FLOAT_EQ(terrain.HeightMap()[1023 * 1024 + 512], c.land);
        EXPECT_EQ(ReadFile(Cache()).size(), size);
    }
    // The cache made last serves the next start without a word.
    TestSupport::MessageCapture messages;
    TerrainManager again(data.Path());
    again.LoadTiles();
    EXPECT_FALSE(messages.DebugContains("height map cache")) << messages.DebugText();
    EXPECT_FLOAT_EQ(again.HeightMap()[1023 * 1024 + 512], 70.0f);
}

TEST_F(TerrainManagerTest, CameraStaysAboveTheGroundUnderTheCloudsAndInsideTheArea)
{
    TerrainManager terrain(data.Path());
    terrain.LoadTiles();
    struct Case {
        double x, y, z;
        double ceiling; // the lowest cloud base
        double expectedX, expectedY, expectedZ;
    };
    const Case cases[] = {
        {40000, 200, -5000, kNoCeiling, 47000, 300, -10000},   // over the 50 m coast: climbs 100, then into the area
        {50000, 3000, -20000, kNoCeiling, 50000, 3000, -20000}, // high enough over the 400 m plateau
        {50000, 1850, -20000, kNoCeiling, 50000, 1900, -20000}, // 50 m short: climbs all of it
        {140000, 0, -70000, kNoCeiling, 130000, 100, -67000},   // no tile under it: ground 0
        // Under a deck: 200 m under its base, not up into it...
        {50000, 1250, -20000, 1500, 50000, 1300, -20000},
        {50000, 1350, -20000, 1500, 50000, 1350, -20000},
        // ...but 100 m over the ground where the hills reach that close,
        {50000, 420, -20000, 600, 50000, 500, -20000},
        // and a flight over it stays there.
        {50000, 3000, -20000, 1500, 50000, 3000, -20000},
        {50000, 1850, -20000, 5000, 50000, 1900, -20000}, // a high deck leaves the full 1500 m
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y, z = c.z;
        terrain.ClampCamera(x, y, z, c.ceiling);
        EXPECT_DOUBLE_EQ(x, c.expectedX) << c.x << "," << c.z << " under " << c.ceiling;
        EXPECT_NEAR(y, c.expectedY, 1e-3) << c.x << "," << c.z << " under " << c.ceiling;
        EXPECT_DOUBLE_EQ(z, c.expectedZ) << c.x << "," << c.z << " under " << c.ceiling;
    }
}

TEST_F(TerrainManagerTest, OnlyTilesTheViewMaySeeGetALevelAndAreDrawnWithTheirTexture)
{
    TerrainManager terrain(data.Path());
    terrain.LoadTiles();
    // Straight down on the coast tile from 20 km.
    const double camera[3] = {38192, 20000, -4000}, below[3] = {38192, 0, -4000}, north[3] = {0, 0, -1};
    Look(camera, below, north);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    glFrontFace(GL_CW);
    terrain.Draw(camera, 40000, false);
    glFrontFace(GL_CCW);

    EXPECT_EQ(terrain.Tiles()[0]->GetLOD(), 6);
    EXPECT_EQ(terrain.Tiles()[1]->GetLOD(), 0) << "a tile outside the view has no level";
    EXPECT_EQ(context.PixelAt(32, 32) >> 8, 0xFF0000u) << std::hex << context.PixelAt(32, 32);
    // The drawing leaves the detail unit and the arrays off.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The tiles drawn block by block, as far as the view may see them, and
// nearest first, show the picture every tile drawn whole shows, pixel for
// pixel (depth included).
TEST_F(TerrainManagerTest, TilesDrawnBlockByBlockShowWhatTheWholeTilesShow)
{
    TerrainManager terrain(data.Path());
    terrain.LoadTiles();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    // Low over the coast tile's western half toward the plateau: the tiles'
    // southern and eastern parts lie out of the view.
    const double camera[3] = {33000, 300, -9000}, ahead[3] = {52000, 0, -24000}, up[3] = {0, 1, 0};
    Look(camera, ahead, up);
    auto picture = [&](bool whole) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFrontFace(GL_CW);
        terrain.Draw(camera, 40000, false);
        if (whole) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (const auto& tile : terrain.Tiles())
                tile->Draw();
        }
        glFrontFace(GL_CCW);
        std::vector<std::uint32_t> pixels(64 * 64);
        std::vector<float> depths(64 * 64);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, pixels.data());
        glReadPixels(0, 0, 64, 64, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
        return std::make_pair(pixels, depths);
    };
    const auto blocks = picture(false);
    const auto whole = picture(true);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const long land = std::count_if(blocks.second.begin(), blocks.second.end(), [](float d) { return d < 1.0f; });
    EXPECT_GT(land, 64 * 64 / 4) << "the view shows the tiles";
    EXPECT_LT(land, 64 * 64) << "and the sky over them";
    EXPECT_TRUE(blocks.first == whole.first);
    EXPECT_TRUE(blocks.second == whole.second);
    glDisable(GL_CULL_FACE);
}

// Without the sea the water is a level surface at sea level, not the floor
// the tiles shape for the ocean's depths: a column that starts in water lies
// 1000 m down right to its shore, whose wall the far shore showed as a white
// cliff of stripes.
TEST_F(TerrainManagerTest, WithoutTheSeaTheWaterIsALevelSurfaceOverTheSeaFloor)
{
    // Water in the southern three rows (every column starts in it), land at
    // 50 m to the north.
    WriteCoast(50.0f, 0, 3);
    TerrainManager terrain(data.Path());
    terrain.LoadTiles();
    ASSERT_TRUE(terrain.Tiles()[0]->HasWater());
    EXPECT_FALSE(terrain.Tiles()[1]->HasWater());

    // From 1500 m south of the tile, toward its far shore; the height of
    // what the view shows where it looks at the water, 4 km short of the
    // shore.
    const double camera[3] = {38192, 1500, 3000}, shore[3] = {38192, 0, -7000}, up[3] = {0, 1, 0};
    const double water[3] = {38192, 0, -4100};
    Look(camera, shore, up);
    auto heightSeen = [&](bool waterSurface) {
        double world[3];
        EXPECT_TRUE(DrawAndSee(terrain, camera, waterSurface, water, world));
        return world[1];
    };
    EXPECT_NEAR(heightSeen(true), 0.0, 5.0);
    EXPECT_LT(heightSeen(false), -500.0) << "with the sea the floor stays for its depths";
}

// Past the tiles' edge the level ground runs on to the horizon while the sea
// is not drawn: there the view showed the sky box under the horizon, black
// by a few degrees down, a dark band between the land and the sky.
TEST_F(TerrainManagerTest, WithoutTheSeaLevelGroundRunsFromTheTilesToTheHorizon)
{
    TerrainManager terrain(data.Path());
    terrain.LoadTiles();
    // From 1500 m over the coast tile, 8 km short of its southern edge,
    // looking at the ground 30 km off: the horizon stands 6 rows above the
    // middle, the far plane (100 km) cuts the level ground 2 rows under it.
    const double camera[3] = {38192, 1500, -8000}, ahead[3] = {38192, 0, 22000}, up[3] = {0, 1, 0};
    Look(camera, ahead, up);
    auto seen = [&](bool waterSurface, int column, int row, double world[3]) {
        return DrawAndSee(terrain, camera, waterSurface, ahead, world, column, row);
    };
    double ground[3], band[3];
    ASSERT_TRUE(seen(true, 32, 31, ground)) << "the ground 30 km off";
    EXPECT_NEAR(ground[1], 0.0, 5.0);
    EXPECT_GT(ground[2], 15000.0) << "well past the tiles' edge at z 0";
    ASSERT_TRUE(seen(true, 32, 37, band)) << "under the horizon, past the far plane's cut";
    EXPECT_NEAR(std::hypot(band[0] - camera[0], band[2] - camera[2]), 90000.0, 1000.0);
    EXPECT_GE(band[1], 0.0);
    EXPECT_LE(band[1], camera[1]);
    // With the sea drawn, the sea covers all that.
    EXPECT_FALSE(seen(false, 32, 31, ground));
    EXPECT_FALSE(seen(false, 32, 37, band));
}

// The cloud shadow map laid on the ground, seen straight down, lit from
// straight above: a map of uniform shade 64 whose eastern edge runs under
// the middle of the view. Under it the shadow takes away the sun's share of
// the light, not the sky's: it darkened the ambient light too, the ground
// nearly black at noon. Where the sunlit colour passes 1 and is clamped, the
// ambient light alone nearly fills it: the shadow keeps the ambient's share
// of the clamped colour, where it took the whole ambient light and nearly
// vanished. Past the edge the ground lies under no cloud the map holds: it
// took the edge's shade, stretched across it.
TEST_F(TerrainManagerTest, ACloudShadowTakesTheSunsLightAndNothingPastTheMap)
{
    TerrainManager terrain(data.Path());
    terrain.LoadTiles();
    GLuint shadow = 0;
    glGenTextures(1, &shadow);
    glBindTexture(GL_TEXTURE_2D, shadow);
    const std::vector<std::uint8_t> shade(4 * 4 * 3, 64);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, shade.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glDisable(GL_FOG);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat above[4] = {0, 1, 0, 0};
    const struct {
        const char* name;
        float scene, sky, sun; // OpenGL's ambient, light 0's ambient and diffuse
    } lights[] = {
        {"dim", 0.1f, 0.2f, 0.5f},      // 0.8 in all: nothing clamped
        {"noon", 0.2f, 0.5f, 0.8f},     // 1.5: the red tile clamped, the green ground not
        {"a flash", 0.2f, 1.0f, 2.0f},  // 3.2: both clamped
    };
    const struct {
        const char* name;
        double x;      // the middle of the view, where the map ends
        bool beyond;   // the level ground past the tiles
        int channel;   // 0 red, 1 green
        double colour; // the channel of the ground's texture or material
    } grounds[] = {
        {"the coast tile, textured red", 38192, false, 0, 1.0},
        {"the level ground west of the tiles", 24000, true, 1, 0.34765625},
    };
    for (const auto& light : lights) {
        const GLfloat sky[4] = {light.sky, light.sky, light.sky, 1}, sun[4] = {light.sun, light.sun, light.sun, 1},
                      scene[4] = {light.scene, light.scene, light.scene, 1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, sky);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, sun);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, scene);
        const double ambient = light.scene + light.sky, all = ambient + light.sun, kept = 64 / 255.0;
        for (const auto& ground : grounds) {
            const std::string name = std::string(light.name) + " light, " + ground.name;
            const double camera[3] = {ground.x, 20000, -4000}, below[3] = {ground.x, 0, -4000},
                         north[3] = {0, 0, -1};
            Look(camera, below, north);
            glLightfv(GL_LIGHT0, GL_POSITION, above);
            // s runs 0 to 1 over the 8192 m west of the middle, t over 20 km
            // around it; the matrix's rows are planes in world space.
            const double edge = ground.x;
            const double matrix[16] = {
                1 / 8192.0, 0, 0, 1 - edge / 8192.0, 0, 0, 1 / 20000.0, 0.7, 0, 0, 1, 0, 0, 0, 0, 1};
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glFrontFace(GL_CW);
            BeginTerrainShadow(shadow, matrix);
            terrain.Draw(camera, 40000, ground.beyond);
            EndTerrainShadow();
            glFrontFace(GL_CCW);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
            // What the ground shows in sunlight, and under the map: the
            // sunlit share the map keeps and the ambient's share of the rest.
            const double sunlit = std::min(ground.colour * all, 1.0);
            const double shaded = sunlit * (kept + (1 - kept) * ambient / all);
            // A quarter of the view west of the middle, under the map, and as
            // far east, past its edge.
            auto level = [&](int column) { return (context.PixelAt(column, 32) >> (24 - 8 * ground.channel)) & 0xFF; };
            EXPECT_NEAR(level(16), 255 * shaded, 4) << name << ", in shadow";
            EXPECT_NEAR(level(48), 255 * sunlit, 4) << name << ", past the map";
        }
    }
    glDisable(GL_LIGHTING);
    glDeleteTextures(1, &shadow);
}

TEST_F(TerrainManagerTest, AMaterialSetBetweenTwoDrawsDoesNotStayOnTheGround)
{
    // The models set materials of their own between the frame's terrain
    // draws; the red tile, lit from straight above, stays red.
    TerrainManager terrain(data.Path());
    terrain.LoadTiles();
    glDisable(GL_FOG);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const double camera[3] = {38192, 20000, -4000}, below[3] = {38192, 0, -4000}, north[3] = {0, 0, -1};
    Look(camera, below, north);
    const GLfloat above[4] = {0, 1, 0, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, above);
    auto red = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glFrontFace(GL_CW);
        terrain.Draw(camera, 40000, false);
        glFrontFace(GL_CCW);
        return context.PixelAt(32, 32) >> 24;
    };
    EXPECT_EQ(red(), 255u);
    const GLfloat black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, black);
    EXPECT_EQ(red(), 255u);
    glDisable(GL_LIGHTING);
}

} // namespace
