// Scene objects drawn from the generated model files: textures and their
// failures, winding, the helicopter's rotor nodes and the carried camera.
#include "gl/DemoGL.h"
#include "models/ContainerShip.h"
#include "models/Helicopter.h"
#include "models/Model3D.h"

#include <HalvanePlatform/GLContextEGL.h>
#include <HalvanePlatform/Path.h>
#include <TestSupport/ImageFiles.h>
#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace {

// The helicopter's node and texture rules, reachable from the test.
struct InspectedHelicopter : Helicopter {
    // The using-declarations below make inherited members public, which works only while
    // Helicopter declares them protected or public. The model loads with the null argument too, as
    // the test asserts before using it.
    InspectedHelicopter() : Helicopter(nullptr) {}
    using Helicopter::AcceptNode;
    using Helicopter::MapTextureName;
};

// Models are built and drawn into a 64 by 64 off-screen framebuffer, and the tests judge them by
// the pixels, the OpenGL state and the captured messages. Each test runs in a scratch folder of
// its own, where the demo's data appears through a link, so it can add damaged files beside it.
// The context is made before a test's models and outlives them, as they are local to the test
// body.
class Model3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture and the models' tests use the fixed matrix stacks, which only a
        // compatibility profile offers. On a machine that cannot create one the tests are skipped,
        // not failed.
        if (!context.Create(Platform::GLContextEGL::Profile::Compatibility) || !context.CreateFramebuffer(64, 64))
            GTEST_SKIP() << context.Error();
        // The models open "DemoResources/..." from the working folder.
        ASSERT_EQ(symlink(HALVANE_DEMO_DATA "/DemoResources", (run.Path() + "DemoResources").c_str()), 0);
        // The working folder belongs to the whole process, so each test moves it to its own
        // scratch folder before it opens a model.
        ASSERT_EQ(chdir(run.Path().c_str()), 0);
        // Set for each test anew, because the texture test points this global at its own folder.
        g_modelTextureFolder = "DemoResources/tex/";
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The helicopter test works out metres per pixel from this 30-degree angle and the
        // 64-pixel frame; change them together.
        gluPerspective(30.0, 1.0, 1.0, 10000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    Platform::GLContextEGL context;
    TestSupport::ScratchFolder run;
};

// A texture that is missing, cut short or refused leaves its parts
// untextured, named once with why. DevIL took the first half of a picture for
// a whole one without a word, read colour-mapped pixels past their palette
// (32 and 64 invalid reads under valgrind) and allocated 4 GB for a header's
// palette or pitch; a file of another format than its name says is read as
// what it is.
TEST_F(Model3DTest, AMissingCutShortOrHostileTextureDrawsUntexturedAndIsNamedOnce)
{
    std::string sound;
    ASSERT_TRUE(Platform::ReadWholeFile(HALVANE_DEMO_DATA "/DemoResources/tex/containers.tga", sound));
    // Colours (30, 20, 10) and (60, 50, 40) as each format stores them.
    const std::string tgaMap = "\x0a\x14\x1e\x28\x32\x3c";
    // The length is given because the palette holds zero bytes; without it the string would end
    // after the first three.
    const std::string bmpPalette("\x0a\x14\x1e\0\x28\x32\x3c\0", 8);
    const std::string pngPalette = "\x1e\x14\x0a\x3c\x32\x28";
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
        const char* why; // null: the texture loads; empty: named without a reason
    };
    // The sizes follow from the formats. The 32-byte TGA is an 18-byte header, 6 bytes of map and
    // 8 pixels. A palette of 2 has the indices 0 and 1, so 2 is the first one outside it. The DDS
    // claims 8 x 8 texels of 1073741816 bits, which is 8589934528 bytes and more than 32 bits can
    // count. The last case stays within its map and must load, so that refusing every
    // colour-mapped file would not pass.
    const Case cases[] = {
        {"missing", false, "", ""},
        {"cut in half", true, sound.substr(0, sound.size() / 2),
         "the TGA data is shorter than its header claims (its pixels run past its end)"},
        {"the 32-byte TGA of a 2-colour map and indices 255", true,
         TestSupport::PaletteTga(4, 2, tgaMap, std::string(8, '\xff')),
         "the image's pixels name colour 255 of a palette of 2"},
        {"a run-length TGA of index 2", true, TestSupport::PaletteTga(4, 2, tgaMap, "\x87\x02", 9),
         "the image's pixels name colour 2 of a palette of 2"},
        {"the 78-byte BMP of 2 colours and pixels of 255", true,
         TestSupport::PaletteBmp(4, 4, 2, bmpPalette, std::string(16, '\xff')),
         "the image's pixels name colour 255 of a palette of 2"},
        {"a PNG of 2 colours and index 255", true, TestSupport::PalettePng(2, pngPalette, {"\x01\xff"}),
         "the image's pixels name colour 255 of a palette of 2"},
        {"the 1,090-byte BMP of 0xFFFFFFF0 colours", true,
         TestSupport::PaletteBmp(4, 3, 0xfffffff0u, std::string(1024, '\0'), std::string(12, '\0')),
         "the BMP data is shorter than its header claims (its palette of 4294967280 colours runs past its end)"},
        {"the 160-byte DXT1 DDS of a pitch and 0x3FFFFFF8 bits a texel", true,
         TestSupport::WithPitch(TestSupport::DdsHeader(8, 8, 4, "DXT1", 0x3ffffff8u), 16) + std::string(32, '\0'),
         "the DDS data is shorter than its header claims (its pitch and 1073741816 bits a texel make its top level "
         "8589934528 bytes)"},
        {"a colour-mapped TGA within its map", true, TestSupport::PaletteTga(2, 1, tgaMap, std::string("\x01\0", 2)),
         nullptr},
    };
    // Every texture but the containers', which each case puts in place.
    const std::string textures = run.Path() + "tex/";
    // Copies in a separate folder, since DemoResources is a link: writing a damaged containers.tga
    // through it would overwrite the demo's own data.
    std::filesystem::create_directories(textures);
    for (const auto& entry : std::filesystem::directory_iterator(HALVANE_DEMO_DATA "/DemoResources/tex"))
        if (entry.path().filename() != "containers.tga")
            std::filesystem::copy_file(entry.path(), textures + entry.path().filename().string());
    // The folder ends in a slash, as the file name is appended to it directly; the expected
    // message below is built the same way.
    g_modelTextureFolder = textures;
    const std::string file = textures + "containers.tga";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the file of the case before, so that the missing case finds none. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(file);
        if (c.present)
            TestSupport::WriteFile(file, c.bytes);

        // Starts before the ship is built, so a message is caught whether it comes from loading or
        // from the first draw. A new ship for each case loads its textures afresh.
        TestSupport::MessageCapture messages;
        ContainerShip ship;
        ASSERT_TRUE(ship.HasScene());
        ship.SetPosition(0, 0, 0);
        glLoadIdentity();
        gluLookAt(0, 40, 400, 0, 0, 0, 0, 1, 0);
        // Three frames, so that a message repeated with each draw would give three alerts instead
        // of one.
        for (int frame = 0; frame < 3; ++frame) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            ship.Draw(false);
        }
        const std::map<std::string, unsigned>& names = ship.GetTextures();
        ASSERT_EQ(names.count("containers.tga"), 1u);
        // A bad texture must not take the others with it: the hull's still has a texture name.
        EXPECT_NE(names.at("cargo_hull.tga"), 0u);
        // The camera looks at the ship's position, which puts it on the middle pixel. The mask
        // leaves out the lowest byte, the alpha, so that only colour counts.
        EXPECT_NE(context.PixelAt(32, 32) & 0xFFFFFF00u, 0u) << "the ship was drawn";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        if (!c.why) {
            EXPECT_TRUE(messages.alerts.empty());
            EXPECT_NE(names.at("containers.tga"), 0u);
            continue;
        }
        ASSERT_EQ(messages.alerts.size(), 1u);
        EXPECT_EQ(messages.alerts[0].first, "ERROR");
        // An empty reason, as for the missing file, leaves out the colon as well.
        EXPECT_EQ(messages.alerts[0].second,
                  "Couldn't load Image: " + file + (*c.why ? std::string(": ") + c.why : std::string()));
        // The failed texture keeps its entry in the map with the name 0.
        EXPECT_EQ(names.at("containers.tga"), 0u);
    }
}

TEST_F(Model3DTest, AMaterialFileMissingOrCutShortIsNamedOnce)
{
    // The OBJ model next to its own copy of the material file.
    std::string model, materials;
    ASSERT_TRUE(Platform::ReadWholeFile(HALVANE_DEMO_DATA "/DemoResources/Cargo_ship.obj", model));
    ASSERT_TRUE(Platform::ReadWholeFile(HALVANE_DEMO_DATA "/DemoResources/Cargo_ship.mtl", materials));
    // Cuts the file just before its last material, at the end of a whole line. Nothing in the text
    // then looks broken, and the loss shows only because the model asks for a material that is not
    // there.
    const std::string lastMaterial = materials.substr(0, materials.rfind("newmtl Containers"));
    const struct {
        const char* name;
        const char* mtl; // null: none
        std::string bytes;
        // MODEL stands in the expected text for the case's folder, which is known only at run time
        // and put in below.
        std::string fault; // empty: none
    } cases[] = {
        {"sound", "Cargo_ship.mtl", materials, ""},
        {"cut in half", "Cargo_ship.mtl", materials.substr(0, materials.size() / 2),
         "its material file \"MODEL/Cargo_ship.mtl\" ends part-way through a line, as a file cut short does"},
        {"cut after a line", "Cargo_ship.mtl", lastMaterial,
         "its material files lack the material \"Containers\" (\"MODEL/Cargo_ship.mtl\" is damaged)"},
        {"missing", nullptr, "", "its material file \"MODEL/Cargo_ship.mtl\" is missing or cannot be read"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index names its folder, so that no case can find the material file of the one
        // before; the missing case depends on it.
        const std::string folder = run.Path() + "model-" + std::to_string(&c - cases);
        run.Write("model-" + std::to_string(&c - cases) + "/Cargo_ship.obj", model);
        if (c.mtl)
            TestSupport::WriteFile(folder + "/" + c.mtl, c.bytes);
        TestSupport::MessageCapture messages;
        // No frame is drawn here: a fault in the material file is reported while the model is
        // being built.
        Model3D ship((folder + "/Cargo_ship.obj").c_str(), 1.0f, false, true, true);
        ASSERT_TRUE(ship.HasScene()) << "drawn, what it lacks untextured";
        if (c.fault.empty()) {
            EXPECT_TRUE(messages.debug.empty()) << messages.DebugText();
            continue;
        }
        std::string fault = c.fault;
        fault.replace(fault.find("MODEL"), 5, folder);
        // One message for each damaged model, and it goes to the debug output; the texture faults
        // above come as alerts.
        ASSERT_EQ(messages.debug.size(), 1u) << messages.DebugText();
        EXPECT_EQ(messages.debug[0], "Model " + folder + "/Cargo_ship.obj: " + fault +
                                         "; what it does not describe is drawn untextured\n");
    }
}

TEST_F(Model3DTest, AMissingOrDamagedModelFileIsNamedAndTheModelNotDrawn)
{
    run.Write("DemoResources-damaged/ship.3ds", "not a 3DS scene");
    struct Case {
        std::string file, message;
    };
    // The names are given with backslashes and expected with forward slashes, so the conversion of
    // the path is checked along with the message.
    const Case cases[] = {
        {"DemoResources\\none.3DS", "Model DemoResources/none.3DS cannot be opened; it is not drawn\n"},
        {"DemoResources-damaged\\ship.3ds", "Model DemoResources-damaged/ship.3ds cannot be read ("}};
    for (const Case& c : cases) {
        TestSupport::MessageCapture messages;
        Model3D model(c.file.c_str(), 1.0f, false, true, true);
        EXPECT_FALSE(model.HasScene());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Drawing a model without a scene must be harmless: the frame stays black, and no further
        // message is added.
        for (int frame = 0; frame < 3; ++frame)
            model.Draw(false);
        EXPECT_EQ(context.PixelAt(32, 32) & 0xFFFFFF00u, 0u);
        ASSERT_EQ(messages.debug.size(), 1u) << messages.DebugText();
        // Only the start is compared, because the text in the brackets is the reader's own reason
        // and is not fixed here. The next check covers the ending.
        EXPECT_EQ(messages.debug[0].compare(0, c.message.size(), c.message), 0) << messages.debug[0];
        EXPECT_NE(messages.debug[0].find("; it is not drawn\n"), std::string::npos) << messages.debug[0];
        EXPECT_TRUE(messages.alerts.empty());
    }
}

TEST_F(Model3DTest, WindingTurnsOverWhenMirroredAndAgainForBrokenModels)
{
    ContainerShip ship;
    struct Case {
        bool mirrored, broken;
        GLint front;
    };
    // Each of the two conditions turns the winding over, so both together bring it back to
    // counter-clockwise.
    const Case cases[] = {{false, false, GL_CCW}, {true, false, GL_CW}, {false, true, GL_CW}, {true, true, GL_CCW}};
    for (const Case& c : cases) {
        if (c.broken)
            setenv("MODEL_IS_BROKEN", "1", 1);
        else
            unsetenv("MODEL_IS_BROKEN");
        // One ship serves all four cases, so the variable has to be looked up at each draw and not
        // once at construction. Draw leaves the front face as it set it, which is what is read
        // back below.
        ship.Draw(c.mirrored);
        GLint front = 0;
        glGetIntegerv(GL_FRONT_FACE, &front);
        EXPECT_EQ(front, c.front) << c.mirrored << " " << c.broken;
    }
    // The last case leaves the variable set for the whole process; without this, models in later
    // tests would be drawn with their winding turned over.
    unsetenv("MODEL_IS_BROKEN");
}

TEST_F(Model3DTest, HelicopterSkipsItsRotorNodesButNotTheirBladesAndMapsItsRotorTexture)
{
    InspectedHelicopter helicopter;
    ASSERT_TRUE(helicopter.HasScene());
    // A bare node with nothing but a name is enough, as the rule goes by the name.
    aiNode named;
    for (const char* name : {"MAINROTOR", "TAILROTOR"}) {
        named.mName = name;
        EXPECT_FALSE(helicopter.AcceptNode(&named)) << name;
    }
    // Only the two exact names are skipped: another case of letters or an added digit lets the
    // node through.
    for (const char* name : {"mainrotor", "Propeller1", "MAINROTOR2"}) {
        named.mName = name;
        EXPECT_TRUE(helicopter.AcceptNode(&named)) << name;
    }
    // The replacement applies to this exact spelling alone; rotor.JPG stays as it is. Other names
    // lose their folders, here a path with backslashes.
    EXPECT_EQ(helicopter.MapTextureName("ROTOR.JPG"), "rotor.tga");
    EXPECT_EQ(helicopter.MapTextureName("rotor.JPG"), "rotor.JPG");
    EXPECT_EQ(helicopter.MapTextureName("C:\\maps\\mi24_body.tga"), "mi24_body.tga");

    // Drawn, the blades under the skipped rotor node show: seen from straight
    // above, something covers the ring 5 to 8 m around the rotor mast, away
    // from the tail boom, where only blades reach.
    helicopter.SetPosition(0, 0, 0);
    helicopter.SetVisible(true);
    glLoadIdentity();
    // Looking straight down, the usual upward y axis would be parallel to the view and give no
    // valid matrix, so negative z is the top of the picture.
    gluLookAt(0, 60, 0, 0, 0, 0, 0, 0, -1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    helicopter.Draw(false);
    const std::vector<std::uint8_t> pixels = context.ReadPixels(0, 0, 64, 64);
    // The eye is 60 m up and the blades about 3 m, hence 57. The frame then spans 30.5 m, or 0.48
    // m a pixel, and the ring from 5 to 8 m lies some 10 to 17 pixels from the centre.
    const double metresPerPixel = 2.0 * 57.0 * std::tan(15.0 * 3.14159265 / 180.0) / 64.0; // at the blades' height
    int ring = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Taken at the pixel's centre: column 0 lies 31.5 pixels, about 15 m, from the mast.
            const double east = (x + 0.5 - 32) * metresPerPixel, north = (y + 0.5 - 32) * metresPerPixel;
            const double radius = std::hypot(east, north);
            const std::uint8_t* p = &pixels[(y * 64 + x) * 4];
            // Leaves out a strip 2 m wide through the mast, where the tail boom would count as
            // well. Each remaining pixel that is not black adds one.
            if (radius > 5.0 && radius < 8.0 && std::abs(north) > 1.0)
                ring += p[0] + p[1] + p[2] > 0;
        }
    EXPECT_GT(ring, 10);
}

TEST_F(Model3DTest, CameraGlideEndsExactlyAtItsEndAndStaysThere)
{
    ContainerShip ship;
    ship.SetPosition(100, 0, -200);
    const double start[3] = {100, 50, 200};
    const double end[3] = {300, 20, -100};
    ship.AttachCamera(start, true);
    double point[3];
    ASSERT_TRUE(ship.GetCameraPosition(point));
    // The ship stands at z = -200, yet the point reads back as 200, so it was taken as a place in
    // the world; an offset from the ship would have given 0.
    EXPECT_DOUBLE_EQ(point[2], 200.0);
    ship.AnimateCamera(end, 0.05);
    // Well past the glide's 0.05 seconds. A glide that ran on at the same pace would be 2.4 times
    // its way along, at x = 580 instead of 300.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    glLoadIdentity();
    ASSERT_TRUE(ship.ApplyCameraView());
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The eye is -R^T t of the view matrix.
    for (int k = 0; k < 3; ++k) {
        // The matrix is stored by columns: m[12] to m[14] hold the translation t, and column k of
        // the rotation, starting at m[4 * k], is row k of its transpose.
        const double eye = -(m[4 * k] * m[12] + m[4 * k + 1] * m[13] + m[4 * k + 2] * m[14]);
        EXPECT_NEAR(eye, end[k], 1e-3) << k;
    }
    // The glide does not move the camera point that the scene reports.
    ASSERT_TRUE(ship.GetCameraPosition(point));
    EXPECT_DOUBLE_EQ(point[0], 100.0);
    ship.DetachCamera();
    // With the camera detached there is no view to apply, and the caller learns it from the false.
    EXPECT_FALSE(ship.ApplyCameraView());
}

} // namespace
