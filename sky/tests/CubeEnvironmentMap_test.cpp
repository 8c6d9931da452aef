// The environment cube map over the recording back-end, through the façade:
// faces in turn round the cube, each a sky pass and an objects pass through a
// 90-degree camera at the viewer looking along its axis, the stream camera
// given back whole, the cube remade when the format flag changes, and a cube
// that cannot be made reported.
#include "model/effects/CubeEnvironmentMap.h"
#include "support/AtmosphereFolder.h"
#include "support/FakeSky.h"
#include "support/RecordingBackend.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Welkara::Matrix4;
using Welkara::Vector3;
using WelkaraTest::FakeSky;

// Runs a whole atmosphere on the recording back-end with a fake sky. The folder is declared before
// the atmosphere, so it is destroyed after it and its recording stays usable during shutdown. The
// camera and sky pointers are borrowed.
class CubeEnvironmentMapTest : public ::testing::Test {
protected:
    CubeEnvironmentMapTest()
    {
        Welkara::Configuration::Clear();
        // Has to come before Initialize, which creates the sky; the fake one is then picked up
        // through Last.
        WelkaraTest::UseFakeSky(true);
        EXPECT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), Welkara::Atmosphere::kOk);
        camera_ = atmosphere_.GetDefaultStream()->GetCamera();
        sky_ = FakeSky::Last();
    }
    ~CubeEnvironmentMapTest() override { WelkaraTest::UseFakeSky(false); }

    WelkaraRecording::Control* Control() { return folder_.Control(); }

    // Renders the given number of faces on the default stream, which the null last argument
    // selects. The texture is dropped, as most tests look only at the recorded calls.
    bool Render(int faces, bool formatFlag = false)
    {
        void* texture = nullptr;
        return atmosphere_.GetEnvironmentMap(texture, faces, formatFlag, 0, true, true, false, nullptr);
    }

    // The face argument of each MakeRenderTextureCubeCurrent, in order.
    std::vector<int> FacesRendered() const
    {
        // The face is read as the character just before the closing bracket, which works because
        // it is the last argument and has a single digit, 0 to 5.
        std::vector<int> faces;
        for (const std::string& call : folder_.Control()->calls)
            if (call.rfind("MakeRenderTextureCubeCurrent(", 0) == 0) faces.push_back(call[call.size() - 2] - '0');
        return faces;
    }

    WelkaraTest::AtmosphereFolder folder_{"# empty\n", true};
    Welkara::Atmosphere atmosphere_;
    Welkara::Camera* camera_ = nullptr;
    FakeSky* sky_ = nullptr;
};

TEST_F(CubeEnvironmentMapTest, EachCallRendersTheNextFacesRoundTheCube)
{
    ASSERT_NE(sky_, nullptr);
    Control()->calls.clear();
    for (int call = 0; call < 6; ++call) ASSERT_TRUE(Render(1));
    // The face index advances before it is used, so a new cube begins at face 1 and face 0 comes
    // sixth.
    EXPECT_EQ(FacesRendered(), (std::vector<int>{1, 2, 3, 4, 5, 0}));
    Control()->calls.clear();
    ASSERT_TRUE(Render(8));
    // The index carries over between calls, and a count above six wraps: the eight faces start at
    // 1 again and end by redrawing 1 and 2.
    EXPECT_EQ(FacesRendered(), (std::vector<int>{1, 2, 3, 4, 5, 0, 1, 2}));
    EXPECT_EQ(Control()->Count("BindRenderTextureCube"), 8) << "each face ends its drawing";
    // The log was cleared after the first calls, which had already made the cube, so any creation
    // seen here would be a needless second one.
    EXPECT_EQ(Control()->Count("InitRenderTextureCube"), 0) << "the cube is kept";
    EXPECT_EQ(Control()->Count("PushAllState"), Control()->Count("PopAllState"));
}

TEST_F(CubeEnvironmentMapTest, FacesLookAlongTheAxesFromTheViewerWithARightAngleView)
{
    // A viewer at (10, 20, 30) without a projection: near 10 and far 100000.
    camera_->SetModelview(Matrix4(1, 0, 0, -10, 0, 1, 0, -20, 0, 0, 1, -30, 0, 0, 0, 1));
    // Makes sure that the near and far distances checked below are fallbacks, not values taken
    // from a projection.
    ASSERT_FALSE(camera_->HasProjection());
    sky_->views.clear();
    ASSERT_TRUE(Render(6));
    // Stops the test before the loop would index past a shorter list.
    ASSERT_EQ(sky_->views.size(), 6u);
    // In face order 1 to 5 then 0: the view direction and up of each.
    const struct {
        Vector3 direction, up;
    } expected[] = {{Vector3(-1, 0, 0), Vector3(0, -1, 0)}, {Vector3(0, 1, 0), Vector3(0, 0, 1)},
                    {Vector3(0, -1, 0), Vector3(0, 0, -1)}, {Vector3(0, 0, 1), Vector3(0, -1, 0)},
                    {Vector3(0, 0, -1), Vector3(0, -1, 0)}, {Vector3(1, 0, 0), Vector3(0, -1, 0)}};
    for (size_t i = 0; i < 6; ++i) {
        const Matrix4& m = sky_->views[i].modelview;
        // A right-handed view looks down its -z row, with its y row up.
        const Vector3 look(-m.elem[2][0], -m.elem[2][1], -m.elem[2][2]);
        const Vector3 up(m.elem[1][0], m.elem[1][1], m.elem[1][2]);
        EXPECT_NEAR((look - expected[i].direction).Length(), 0.0, 1e-9) << "view " << i;
        EXPECT_NEAR((up - expected[i].up).Length(), 0.0, 1e-9) << "view " << i;
        // The face's view must map the viewer's position to the origin, so it rotates about the
        // viewer and not about the world's origin.
        EXPECT_NEAR(m.MultiplyVector3(Vector3(10, 20, 30)).Length(), 0.0, 1e-9) << "from the viewer";
        Welkara::Camera face(true);
        // Loading the recorded matrix into a spare camera lets the near and far planes and the
        // field of view be read back from it.
        face.SetProjection(sky_->views[i].projection);
        double zNear = 0.0, zFar = 0.0;
        face.GetNearFarClip(zNear, zFar);
        EXPECT_NEAR(zNear, 10.0, 1e-6);
        EXPECT_NEAR(zFar, 100000.0, 1e-3);
        EXPECT_NEAR(face.GetVerticalFOV(), Welkara::Pi() / 2.0, 1e-9);
        // Equal horizontal and vertical scales mean a square view, so the 90 degrees checked
        // vertically hold across as well, and six faces meet without gaps.
        EXPECT_DOUBLE_EQ(sky_->views[i].projection.elem[0][0], sky_->views[i].projection.elem[1][1]);
    }
    EXPECT_TRUE(sky_->lastDraw.drawSunAndMoon);
    EXPECT_FALSE(sky_->lastDraw.drawStars) << "\"environment-map-enable-stars\" is off by default";
}

TEST_F(CubeEnvironmentMapTest, TheStreamCameraComesBackAsItWas)
{
    Welkara::Camera before(true);
    // View, projection and viewport are all unlike those of a cube face, so anything left over
    // from the rendering would show in the comparisons below.
    before.SetPerspective(2.0, 5000.0, 1.0, 0.8, 0.0f, 1.0f, false);
    before.LookAt(Vector3(5, 6, 7), Vector3(100, 6, 7), Vector3(0, 1, 0));
    camera_->SetModelview(before.GetModelview());
    camera_->SetProjection(before.GetProjection());
    atmosphere_.SetViewport(3, 4, 320, 200);
    ASSERT_TRUE(Render(6));
    EXPECT_TRUE(camera_->GetModelview().IsEqual(before.GetModelview()));
    EXPECT_TRUE(camera_->GetProjection().IsEqual(before.GetProjection()));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(camera_->GetViewport(x, y, w, h));
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({3, 4, 320, 200}));
    // The flag marks only the time spent drawing the faces and must be off again when the call
    // returns.
    EXPECT_FALSE(atmosphere_.GetDefaultStream()->IsDrawingEnvironmentMap());

    // A camera that had no projection has none afterwards either.
    Welkara::Camera fresh(true);
    *camera_ = fresh;
    ASSERT_TRUE(Render(1));
    // Restoring must also bring back the absence of a projection and viewport, not leave the
    // face's own behind.
    EXPECT_FALSE(camera_->HasProjection());
    EXPECT_FALSE(camera_->HasViewport());
}

TEST_F(CubeEnvironmentMapTest, ANewFormatFlagMakesANewCube)
{
    Control()->calls.clear();
    ASSERT_TRUE(Render(1, false));
    ASSERT_TRUE(Render(1, false));
    ASSERT_TRUE(Render(1, true));
    ASSERT_TRUE(Render(1, false));
    const std::vector<std::string>& calls = Control()->calls;
    std::vector<std::string> made;
    for (const std::string& call : calls)
        if (call.rfind("InitRenderTextureCube(", 0) == 0) made.push_back(call);
    // Four renders make three cubes: the second render reuses the first cube, and each change of
    // the flag, there and back, makes a new one.
    EXPECT_EQ(made, (std::vector<std::string>{"InitRenderTextureCube(256,256,ptr,false,false,null,ptr)",
                                              "InitRenderTextureCube(256,256,ptr,true,false,null,ptr)",
                                              "InitRenderTextureCube(256,256,ptr,false,false,null,ptr)"}));
    // Two releases for three cubes: each replacement frees the cube before it, and the last one is
    // still held.
    EXPECT_EQ(Control()->Count("ReleaseRenderTextureCube"), 2);
}

TEST_F(CubeEnvironmentMapTest, ACubeThatCannotBeMadeIsReportedAndNothingIsDrawn)
{
    // Makes the back-end report failure when the cube is created.
    Control()->results["InitRenderTextureCube"] = 0;
    sky_->calls.clear();
    // Starts as a non-null pointer, so the null check below proves that the failed call wrote the
    // output.
    void* texture = this;
    EXPECT_FALSE(atmosphere_.GetEnvironmentMap(texture, 6, false, 0, true, true, false, nullptr));
    EXPECT_EQ(texture, nullptr);
    EXPECT_TRUE(sky_->calls.empty());
}

TEST(CubeEnvironmentMapFaces, DirectThreeDFacesTurnUpsideDownOnlyWhenAsked)
{
    WelkaraTest::RecordingBackendFolder folder("CubeEnvironmentMapFaces");
    folder.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kDirectX11Module);
    folder.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kOpenGLModule);
    const struct {
        int rendererType;
        const char* flip;
        double upSign;
    } cases[] = {{2, "no", 1.0}, {2, "yes", -1.0}, {0, "yes", 1.0}};
    for (const auto& c : cases) {
        Welkara::Configuration::Clear();
        // Set before the map is built, after clearing the value from the previous case.
        Welkara::Configuration::Set("flip-dx-cube-map-faces", c.flip);
        Welkara::ThreadCameraStreamData stream(true, 1.0, false);
        ASSERT_EQ(stream.InitRenderer(c.rendererType, true, nullptr, false), 0);
        Welkara::CubeEnvironmentMap map(&stream);
        Vector3 direction, up;
        map.GetFaceView(0, &direction, &up);
        // Face 0 normally has up (0, -1, 0), hence the minus sign: with an upSign of -1 the
        // expected y is 1.
        EXPECT_EQ(up.y, -c.upSign) << c.rendererType << " " << c.flip;
        map.GetFaceView(2, &direction, &up);
        // The viewing direction of face 2 stays +y in every case; only its up vector, normally +z,
        // is reversed.
        EXPECT_EQ(direction.y, 1.0);
        EXPECT_EQ(up.z, c.upSign) << c.rendererType << " " << c.flip;
    }
    // This test has no fixture to clean up, so it clears the flip key itself.
    Welkara::Configuration::Clear();
}

} // namespace
