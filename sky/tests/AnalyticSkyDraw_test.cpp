// The sky pass of AnalyticSky over the recording back-end: the state it sets
// and gives back, the six faces drawn with the sky program and its constants,
// the infrared and suppressed frames, the sky-box modelview, the star gate,
// and the per-vertex colours of the path without a sky program.
#include "model/AnalyticSky.h"
#include "model/SkyShaderConstantLocations.h"
#include "model/SkyShaders.h"
#include "support/RecordingBackend.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/SkyDrawingParameters.h>
#include <Welkara/Extension/ToneMapper.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Location.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Welkara::AnalyticSky;
using Welkara::Configuration;
using Welkara::Matrix4;
using Welkara::SkyDrawingParameters;
using Welkara::SkyShaderConstantLocations;
using Welkara::Vector3;

// Draws skies through a renderer whose back-end records its calls, then checks those calls as
// text, along with the sky's own fields and vertex buffers read back. A test sets its options and
// configuration, calls MakeSky, which builds the stream, its renderer and then the sky for a
// chosen hour, and calls Draw, which empties the call list and returns what one frame added to it.
// Positions in that list prove order, and counts of a prefix prove how often a thing was done.
// Pointers are recorded as "ptr", so the expected strings can be exact. Configuration is reached
// through static calls and outlives a fixture, which is why both ends of a test clear it.
Welkara::Color ColorOf(const Welkara::Vertex& v)
{
    return Welkara::Color(v.r, v.g, v.b, v.a);
}

// MakeSky puts these names on the back-end's list of failing shaders when withoutPrograms_ is set.
// The tests of the per-vertex path need every program the sky may choose to fail, so a new sky
// program belongs here too.
const char* const kSkyPrograms[] = {"Shaders/Sky-complex.cg", "Shaders/Sky-Hosek-Wilkie.cg", "Shaders/Sky.cg",
                                    "Shaders/SkyHDR.cg", "Shaders/Sky-Hosek-Wilkie-HDR.cg"};

// The members are declared so that they are destroyed in a workable order: the sky first, then the
// stream whose renderer releases the sky's buffers, and the folder with the recording module last.
class AnalyticSkyDraw : public ::testing::Test {
protected:
    // The configuration is filled here, before a test body runs, so a test can override a setting
    // and have MakeSky see the new value. The sky itself is left to MakeSky, because onGpu_ and
    // withoutPrograms_ must be set before it is built.
    AnalyticSkyDraw() : folder_("AnalyticSkyDraw")
    {
        // The recording module is installed under the OpenGL module's name before MakeSky starts a
        // renderer, and Control() later asks for the record under that same name.
        folder_.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kOpenGLModule);
        Configuration::Clear();
        // A box 1000 across puts its faces 500 from the centre, which is where the factor 500 in
        // the modelview test comes from.
        Configuration::Set("sky-box-size", "1000");
        // Four vertices a side give 4 x 4 = 16 vertices a face. Its three strips take 8 indices
        // each and two joining pairs add 4, so a face has 3 x 8 + 2 x 2 = 28 indices. The 16 and
        // 28 in the expected calls, and the size used in FaceVertices, change with this setting.
        Configuration::Set("sky-box-resolution", "4");
        Configuration::Set("default-turbidity", "2.2");
        Configuration::Set("sun-width-degrees", "0.5");
        Configuration::Set("moon-width-degrees", "0.5");
        Configuration::Set("max-skylight-luminance", "10");
        Configuration::Set("starlight-scale", "1");
        Configuration::Set("sky-simple-shader", "false");
        camera_.SetPerspective(1.0, 10000.0, 1.5, 1.2, 0.0f, 1.0f, false);
        // The translation (5, -20, 7) is there so that the camera's modelview differs from the sky
        // box's, which drops it. Without it a draw that left the box's matrix behind could pass
        // unnoticed.
        camera_.SetModelview(Matrix4(1, 0, 0, 5, 0, 1, 0, -20, 0, 0, 1, 7, 0, 0, 0, 1));
    }
    // The sky goes before the stream because its buffers are released through the stream's
    // renderer. The configuration is cleared last so that the next test doesn't inherit this one's
    // settings.
    ~AnalyticSkyDraw() override
    {
        sky_.reset();
        stream_.reset();
        Configuration::Clear();
    }

    WelkaraRecording::Control* Control() { return folder_.Control(WelkaraTest::kOpenGLModule); }

    // A sky over the library's default place at local noon (or another hour).
    AnalyticSky& MakeSky(int hour = 12)
    {
        // The sky's buffers are released through the stream's renderer.
        sky_.reset();
        // A new stream for each sky keeps a test that calls MakeSky several times, as the one over
        // six hours does, from carrying renderer state from one hour to the next.
        stream_.reset(new Welkara::ThreadCameraStreamData(true, 1.0, false));
        EXPECT_EQ(stream_->InitRenderer(0, true, nullptr, false), 0);
        // The failing list and the host answer are set once the renderer has started and before
        // the sky is made, so they hold from the sky's construction on.
        Control()->failingShaders.clear();
        // Without onGpu_ the back-end's own answer stands, and the sky splits its faces between
        // two programs. With 0 it draws each face whole with one program.
        if (onGpu_) Control()->results["RasterizesOnHost"] = 0;
        if (withoutPrograms_)
            for (const char* program : kSkyPrograms) Control()->failingShaders.push_back(program);
        sky_.reset(new AnalyticSky(nullptr, stream_.get()));
        Welkara::LocalTime time;
        time.SetHour(hour);
        // The ephemeris takes the hour before the sky's update, so the light worked out there
        // belongs to that hour. In the other order the sky would still hold the light of an
        // earlier sun position.
        sky_->GetEphemeris()->Update(time, Welkara::Location(), true);
        sky_->Update(100.0);
        return *sky_;
    }

    // The calls of one draw.
    std::vector<std::string> Draw(const SkyDrawingParameters& parameters)
    {
        // Emptied here so that the list holds this frame alone, without the calls made while the
        // sky was built.
        Control()->calls.clear();
        // A true result doesn't mean that something was drawn: the infrared and suppressed frames
        // below return true as well.
        EXPECT_TRUE(sky_->Draw(parameters, nullptr, 0, &camera_));
        // Returned by value, so a test can keep one frame's calls while a later Draw empties the
        // list.
        return Control()->calls;
    }

    // Matches a whole call, arguments included, at or after the position from, which must not be
    // negative. Passing an earlier result as from turns a row of lookups into a check of order; a
    // call that isn't there gives -1.
    static long IndexOf(const std::vector<std::string>& calls, const std::string& call, long from = 0)
    {
        for (long i = from; i < static_cast<long>(calls.size()); ++i)
            if (calls[i] == call) return i;
        return -1;
    }

    // For calls whose last arguments don't matter to the test. The bracket or comma that ends a
    // prefix matters: with location 1, a prefix ending in "ptr,1," doesn't also count location 12.
    static int CountPrefix(const std::vector<std::string>& calls, const std::string& prefix)
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. A call shorter than the prefix
        // compares unequal, so it needs no check of its length.
        for (const std::string& call : calls) n += call.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

    // Reads the colours back from the sky's own buffer, as the back-end's record holds no vertex
    // data. Face 0 is the top, 1 the bottom and 2 a side face, whose rows of four start at its
    // lowest edge, so vertex 4 opens the second row.
    std::vector<Welkara::Vertex> FaceVertices(int face)
    {
        std::vector<Welkara::Vertex> vertices(16);
        EXPECT_TRUE(sky_->faceVertexBuffers[face]->Read(0, vertices.data(), 16));
        return vertices;
    }

    WelkaraTest::RecordingBackendFolder folder_;
    bool withoutPrograms_ = false;
    std::unique_ptr<Welkara::ThreadCameraStreamData> stream_;
    std::unique_ptr<AnalyticSky> sky_;
    Welkara::Camera camera_{true};
    // The back-end reports a GPU rather than a rasterizer on the host.
    bool onGpu_ = false;
};

// Fog is switched on first so that giving it back shows up as a call. The GPU answer keeps the six
// faces whole and under one program, which makes the counts of six and of one below hold.
TEST_F(AnalyticSkyDraw, DrawsTheSixFacesWithTheSkyProgramAndGivesTheStateBack)
{
    onGpu_ = true;
    MakeSky();
    Welkara::Renderer* renderer = stream_->GetRenderer();
    renderer->EnableFog(true);
    const std::vector<std::string> calls = Draw(SkyDrawingParameters());

    // State for the sky box, in order.
    long at = 0;
    // Each search starts where the last one ended, so the calls must come in this order, though
    // others may stand between them. After the loop, at is the position of the program's binding.
    for (const char* call : {"EnableFog(false,ptr)", "EnableDepthReads(false,ptr)", "EnableDepthWrites(false,ptr)",
                             "EnableBackfaceCulling(false,ptr)", "EnableTexture2D(false,ptr)",
                             "EnableLighting(false,ptr)", "DisableBlending(ptr)", "DisableTexture(0,ptr)",
                             "DisableTexture(1,ptr)", "SetModelviewMatrix(ptr,ptr)", "BindShader(ptr,ptr)"}) {
        at = IndexOf(calls, call, at);
        ASSERT_GE(at, 0) << call;
    }
    // Six strips of the shared 28 indices over 16 vertices, with the vertex
    // layout of our programs, then the program unbound.
    EXPECT_EQ(CountPrefix(calls, "DrawStrip("), 6);
    // The same count for the general and the exact prefix shows that no strip of another size was
    // drawn.
    EXPECT_EQ(CountPrefix(calls, "DrawStrip(ptr,0,28,16,"), 6);
    EXPECT_EQ(CountPrefix(calls, "SetVertexBuffer(ptr,true,"), 6);
    const long unbind = IndexOf(calls, "UnbindShader(ptr)", at);
    ASSERT_GT(unbind, at);
    // The state given back afterwards.
    at = unbind;
    // Searching from the unbinding matters here: "EnableLighting(false,ptr)" was also called
    // before the box, and a search from the start would accept that one.
    for (const char* call : {"EnableDepthReads(true,ptr)", "EnableDepthWrites(true,ptr)", "EnableLighting(false,ptr)",
                             "SetProjectionMatrix(ptr,ptr)", "EnableFog(true,ptr)"}) {
        at = IndexOf(calls, call, at);
        ASSERT_GE(at, 0) << call;
    }
    EXPECT_EQ(CountPrefix(calls, "ClearScreen("), 0);
    // The box was drawn with a modelview that lacks the camera's translation, so equality here
    // means that the camera's own matrix was put back.
    EXPECT_TRUE(renderer->GetModelviewMatrix().IsEqual(camera_.GetModelview()));
    EXPECT_TRUE(renderer->GetProjectionMatrix().IsEqual(camera_.GetProjection()));
    EXPECT_TRUE(renderer->IsFogEnabled());

    // The constants went to the Hosek-Wilkie program's locations, its
    // transforms among them.
    const SkyShaderConstantLocations& locations =
        *stream_->GetSkyShaders(0)->GetConstantLocations(Welkara::HosekWilkie, false);
    for (int constant : {SkyShaderConstantLocations::kXYZtoRGB, SkyShaderConstantLocations::kModelView,
                         SkyShaderConstantLocations::kModelViewProj}) {
        // The back-end sees location numbers and no constant names, so the expected text is built
        // from the table the program's locations were stored in.
        const std::string call = "SetConstantMatrix4AtLocation(ptr," + std::to_string(locations.Get(constant)) + ",ptr)";
        EXPECT_GE(IndexOf(calls, call), 0) << call;
    }
    const std::string sunPos =
        "SetConstantVector4AtLocation(ptr," + std::to_string(locations.Get(SkyShaderConstantLocations::kSunPos)) + ",";
    // The sun's position is sent once for the frame and not again for each of the six faces.
    EXPECT_EQ(CountPrefix(calls, sunPos), 1);
    EXPECT_EQ(CountPrefix(calls, "PreConstantsSet("), 1);
}

// On a rasterizer on the host the strips whose every vertex looks above the
// horizon's band take the lighter program, the rest the full one: each strip
// once. With 4 rows the side faces' band lies in their two lower strips (the
// second row stands 1 m above the horizon, the third 251 m), the top face
// lies above it and the bottom face under it.
TEST_F(AnalyticSkyDraw, OnAHostRasterizerTheStripsAboveTheBandTakeTheLighterProgram)
{
    for (int hour : {12, 17, 18, 19, 20, 21}) {
        MakeSky(hour);
        const double blend = sky_->GetColorModel().GetTwilightBlend();
        // Noon always runs. An evening hour counts only while the twilight blend lies strictly
        // between 0 and 1; fully day or fully night is passed over, since the check on daylight
        // below expects noon to be the one hour with sunlight alone.
        if (hour != 12 && (blend <= 0.0 || blend >= 1.0)) continue;
        SCOPED_TRACE(hour);
        const std::vector<std::string> calls = Draw(SkyDrawingParameters());
        // The two bindings cut the frame in two: strips between them belong to the lighter
        // program, and strips from the second binding to the unbinding belong to the full one.
        const long lighter = IndexOf(calls, "BindShader(ptr,ptr)");
        const long full = IndexOf(calls, "BindShader(ptr,ptr)", lighter + 1);
        const long unbind = IndexOf(calls, "UnbindShader(ptr)", full);
        ASSERT_GE(lighter, 0);
        ASSERT_GT(full, lighter);
        ASSERT_GT(unbind, full);
        // Cuts each strip's call before its vertex count, so "DrawStrip(ptr,20,8,16,true,ptr)"
        // becomes "DrawStrip(ptr,20,8". The lists compared below cover 28 + 4 x 8 = 60 and 28 + 4
        // x 18 = 100 indices. The 8 that are missing from 6 x 28 = 168 are the pairs at indices 18
        // and 19 of the four side faces, which only join strips.
        auto draws = [&](long from, long to) {
            std::vector<std::string> out;
            for (long i = from; i < to; ++i)
                if (calls[i].compare(0, 10, "DrawStrip(") == 0) out.push_back(calls[i].substr(0, calls[i].find(",16,")));
            return out;
        };
        // The top face whole, then the side faces' upper strip (indices 20 to 27).
        EXPECT_EQ(draws(lighter, full), (std::vector<std::string>{"DrawStrip(ptr,0,28", "DrawStrip(ptr,20,8",
                                                                  "DrawStrip(ptr,20,8", "DrawStrip(ptr,20,8",
                                                                  "DrawStrip(ptr,20,8"}));
        // The bottom face whole, then the side faces' two lower strips
        // without the degenerate pair that joins them to the third.
        EXPECT_EQ(draws(full, unbind), (std::vector<std::string>{"DrawStrip(ptr,0,28", "DrawStrip(ptr,0,18",
                                                                 "DrawStrip(ptr,0,18", "DrawStrip(ptr,0,18",
                                                                 "DrawStrip(ptr,0,18"}));

        // Both programs took the sky's constants; the lighter one is the
        // sunlight-alone form by day and the form with every light through
        // twilight.
        Welkara::SkyShaders* shaders = stream_->GetSkyShaders(0);
        const bool daylight = sky_->GetColorModel().SunlightAlone();
        EXPECT_EQ(daylight, hour == 12);
        // A count of one for each program relies on the two having different location numbers for
        // the sun's position; a shared number would be counted twice.
        for (const SkyShaderConstantLocations* locations :
             {shaders->GetConstantLocations(Welkara::HosekWilkie, false),
              shaders->GetAboveBandConstantLocations(daylight)}) {
            const std::string sunPos = "SetConstantVector4AtLocation(ptr," +
                                       std::to_string(locations->Get(SkyShaderConstantLocations::kSunPos)) + ",";
            EXPECT_EQ(CountPrefix(calls, sunPos), 1);
        }
        const std::string otherSunPos =
            "SetConstantVector4AtLocation(ptr," +
            std::to_string(shaders->GetAboveBandConstantLocations(!daylight)->Get(SkyShaderConstantLocations::kSunPos)) +
            ",";
        // The lighter program has two forms, and the one not chosen for this hour must get no
        // constants.
        EXPECT_EQ(CountPrefix(calls, otherSunPos), 0);
    }
}

// Nothing switches fog on here, so the draw must not switch it on when it gives the state back.
// This is the counterpart of the first test, where fog was on.
TEST_F(AnalyticSkyDraw, FogStaysOffWhenItWasOffAndBlendingFollowsTheSetting)
{
    Configuration::Set("sky-blend-enable", "true");
    MakeSky();
    const std::vector<std::string> calls = Draw(SkyDrawingParameters());
    EXPECT_GE(IndexOf(calls, "EnableBlending(4,5,ptr)"), 0);
    EXPECT_EQ(IndexOf(calls, "DisableBlending(ptr)"), -1);
    EXPECT_EQ(IndexOf(calls, "EnableFog(true,ptr)"), -1);
}

TEST_F(AnalyticSkyDraw, WithoutTheDepthClearTheBoxLiesAtTheFarDepth)
{
    MakeSky();
    SkyDrawingParameters parameters;
    parameters.clearDepth = false;
    const std::vector<std::string> calls = Draw(parameters);
    // With both ends of the depth range at 1, the box lands on the far depth whatever its real
    // distance. It can then be drawn with depth reads on, behind what the depth buffer already
    // holds.
    const long far = IndexOf(calls, "SetDepthRange(1,1,ptr)");
    ASSERT_GE(far, 0);
    EXPECT_GT(IndexOf(calls, "EnableDepthReads(true,ptr)", far), far);
    const long draw = IndexOf(calls, "DrawStrip(ptr,0,28,16,true,ptr)");
    // The search starts at the narrowed range so that an earlier call with (0,1) can't be taken
    // for the restoring one.
    const long restored = IndexOf(calls, "SetDepthRange(0,1,ptr)", far);
    EXPECT_GT(draw, far);
    EXPECT_GT(restored, draw) << "the saved range comes back after the box";
    EXPECT_EQ(IndexOf(calls, "EnableDepthReads(false,ptr)"), -1);
}

// The infrared path fills the screen in place of the box, so neither a strip nor a program may
// appear. The sky also remembers the mode in its infrared field, which the star gate reads.
TEST_F(AnalyticSkyDraw, InfraredClearsToBlackInsteadOfDrawing)
{
    MakeSky();
    SkyDrawingParameters parameters;
    parameters.darkSky = true;
    const std::vector<std::string> calls = Draw(parameters);
    EXPECT_GE(IndexOf(calls, "ClearScreen(ptr,ptr)"), 0);
    EXPECT_EQ(CountPrefix(calls, "DrawStrip("), 0);
    EXPECT_EQ(CountPrefix(calls, "BindShader("), 0);
    EXPECT_TRUE(sky_->infrared);
}

// The two cases differ in how far the draw gets. A suppressed frame reaches the back-end with no
// call at all, while a frame without a box still passes through the state changes and gives depth
// writes back.
TEST_F(AnalyticSkyDraw, SuppressedOrBoxlessFramesDrawNothing)
{
    MakeSky();
    SkyDrawingParameters suppressed;
    suppressed.drawingDisabled = 1;
    suppressed.fog = true;
    suppressed.skyBoxOffsetAngle = 0.25;
    EXPECT_TRUE(Draw(suppressed).empty());
    // The frame's settings are taken all the same.
    EXPECT_TRUE(sky_->conditionsFog);
    EXPECT_DOUBLE_EQ(sky_->viewHorizonAngle, 0.25);

    SkyDrawingParameters noBox;
    noBox.drawSkyBox = false;
    const std::vector<std::string> calls = Draw(noBox);
    EXPECT_EQ(CountPrefix(calls, "DrawStrip("), 0);
    EXPECT_EQ(CountPrefix(calls, "SetConstantVector4AtLocation("), 0) << "no sky constants without a box";
    EXPECT_GE(IndexOf(calls, "EnableDepthWrites(true,ptr)"), 0);
}

// With tone mapping off the sky takes the high-range program, and the constant kKAndLdmax must not
// be sent to it.
TEST_F(AnalyticSkyDraw, ToneMappingOffDrawsWithTheHighRangeProgram)
{
    Configuration::Set("disable-tone-mapping", "true");
    MakeSky();
    const std::vector<std::string> calls = Draw(SkyDrawingParameters());
    EXPECT_TRUE(sky_->GetToneMapper()->IsDisabled());
    Welkara::SkyShaders* shaders = stream_->GetSkyShaders(0);
    const int hdr = shaders->GetConstantLocations(Welkara::HosekWilkie, true)->Get(SkyShaderConstantLocations::kModelViewProj);
    const int ldr = shaders->GetConstantLocations(Welkara::HosekWilkie, false)->Get(SkyShaderConstantLocations::kModelViewProj);
    // The two checks that follow tell the programs apart by location number alone, so they would
    // mean nothing if both used the same one.
    ASSERT_NE(hdr, ldr);
    EXPECT_GE(IndexOf(calls, "SetConstantMatrix4AtLocation(ptr," + std::to_string(hdr) + ",ptr)"), 0);
    EXPECT_EQ(IndexOf(calls, "SetConstantMatrix4AtLocation(ptr," + std::to_string(ldr) + ",ptr)"), -1);
    const int kAndLdmax = shaders->GetConstantLocations(Welkara::HosekWilkie, true)->Get(SkyShaderConstantLocations::kKAndLdmax);
    EXPECT_EQ(CountPrefix(calls, "SetConstantVector4AtLocation(ptr," + std::to_string(kAndLdmax) + ","), 0);
}

TEST_F(AnalyticSkyDraw, SkyBoxModelviewKeepsTheRotationAndLiftsByTheHorizonAngle)
{
    AnalyticSky& sky = MakeSky();
    // A camera turned 30 degrees about y and moved away from the origin.
    const double c = std::cos(Welkara::Pi() / 6), s = std::sin(Welkara::Pi() / 6);
    camera_.SetModelview(Matrix4(c, 0, s, 40, 0, 1, 0, -3, -s, 0, c, 12, 0, 0, 0, 1));

    SkyDrawingParameters parameters;
    parameters.skyBoxOffsetAngle = 0.1;
    Matrix4 m = sky.SkyBoxModelview(camera_, parameters);
    // The camera's translation (40, -3, 12) is gone and its rotation kept. What remains in the
    // last column is the lift, half the box times the tangent of the angle: 500 x tan(0.1), about
    // 50.2.
    const double expected[4][4] = {{c, 0, s, 0}, {0, 1, 0, 500 * std::tan(0.1)}, {-s, 0, c, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(m.elem[r][k], expected[r][k], 1e-12) << r << "," << k;

    // Twice the configured size: scaled by 2, lifted by half the override.
    parameters.skyBoxSize = 2000;
    m = sky.SkyBoxModelview(camera_, parameters);
    // Checked on a corner instead of on the elements. At twice the size (500, 500, -500) must land
    // where the plain rotation takes (1000, 1000, -1000), about (366, 1000, -1366), with y raised
    // by 1000 x tan(0.1), about 100.3.
    const Vector3 corner = m.MultiplyVector3(Vector3(500, 500, -500));
    const Vector3 plain = Matrix4(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1).MultiplyVector3(Vector3(1000, 1000, -1000));
    EXPECT_NEAR(corner.x, plain.x, 1e-9);
    EXPECT_NEAR(corner.y, plain.y + 1000 * std::tan(0.1), 1e-9);
    EXPECT_NEAR(corner.z, plain.z, 1e-9);
}

TEST_F(AnalyticSkyDraw, StarsShowOnlyInADarkClearSkyOutsideInfrared)
{
    AnalyticSky& sky = MakeSky(23);
    struct Case {
        double zenithLuminance;
        bool overcast;
        double overcastAmount;
        bool infrared;
        bool drawStars;
        bool visible;
    };
    // Each row after the first changes what it tests against a sky that shows stars. Overcast
    // hides them only with an amount above 0, so the flag alone, as in the fourth row, leaves them
    // visible.
    const Case cases[] = {
        {0.009, false, 1.0, false, true, true},
        {0.01, false, 1.0, false, true, false},  // the limit itself is too bright
        {0.009, true, 0.5, false, true, false},
        {0.009, true, 0.0, false, true, true},   // overcast of nothing
        {0.009, false, 1.0, true, true, false},
        {0.009, false, 1.0, false, false, false},
    };
    // All the fields the gate reads are written anew for each case, so no case depends on the one
    // before it.
    for (const Case& c : cases) {
        sky.sunZenithLuminance = c.zenithLuminance;
        sky.SetOvercast(c.overcast);
        sky.overcastAmount = c.overcastAmount;
        sky.infrared = c.infrared;
        SkyDrawingParameters parameters;
        parameters.drawStars = c.drawStars;
        EXPECT_EQ(sky.StarsVisible(parameters), c.visible)
            << c.zenithLuminance << " " << c.overcast << " " << c.overcastAmount << " " << c.infrared;
    }
}

// The flag is set after the base has been constructed, which is early enough because MakeSky reads
// it and the test body calls that later.
class AnalyticSkyDrawWithoutProgram : public AnalyticSkyDraw {
protected:
    AnalyticSkyDrawWithoutProgram() { withoutPrograms_ = true; }
};

TEST_F(AnalyticSkyDrawWithoutProgram, FacesTakeSkyColoursPerVertex)
{
    MakeSky();
    const std::vector<std::string> calls = Draw(SkyDrawingParameters());
    EXPECT_EQ(CountPrefix(calls, "BindShader("), 0);
    EXPECT_EQ(CountPrefix(calls, "SetConstant"), 0);
    // Six whole faces even though the back-end rasterizes on the host: without programs there is
    // no lighter one to split the strips for.
    EXPECT_EQ(CountPrefix(calls, "DrawStrip(ptr,0,28,16,true,"), 6) << "the vertex colours draw";

    // Top face: noon sky colours, bluer than red, opaque, within [0, 1].
    for (const Welkara::Vertex& v : FaceVertices(0)) {
        EXPECT_GT(v.b, v.r);
        EXPECT_GT(v.b, 0.2f);
        EXPECT_LE(v.b, 1.0f);
        EXPECT_FLOAT_EQ(v.a, 1.0f);
    }
    // Below the horizon: black.
    for (const Welkara::Vertex& v : FaceVertices(1)) {
        EXPECT_EQ(v.r + v.g + v.b, 0.0f);
        EXPECT_FLOAT_EQ(v.a, 1.0f);
    }
    // The bottom row of a side face lies below the horizon, the rest above.
    const std::vector<Welkara::Vertex> side = FaceVertices(2);
    // Vertices 0 and 4 sit one above the other at the side's edge, in the rows just below and just
    // above the horizon, so the change from black to blue falls between them.
    EXPECT_EQ(side[0].r + side[0].g + side[0].b, 0.0f);
    EXPECT_GT(side[4].b, 0.0f);
}

TEST_F(AnalyticSkyDrawWithoutProgram, ColoursAreRedoneOnlyWhenWhatTheyDependOnChanges)
{
    MakeSky();
    Draw(SkyDrawingParameters());
    // Mark a vertex; an unchanged frame leaves it alone.
    auto mark = [this] {
        // Paints a top-face vertex green directly in the buffer, without the sky's knowledge. If
        // the next draw computes the colours again, the green is overwritten; if it doesn't, the
        // green stays.
        std::vector<Welkara::Vertex> top = FaceVertices(0);
        top[5].SetColor(Welkara::Color(0.0f, 1.0f, 0.0f, 1.0f));
        ASSERT_TRUE(sky_->faceVertexBuffers[0]->Update(0, top.data(), 16, false));
    };
    // Full green with no blue can't be mistaken for the sky's colours here, which keep some blue
    // at the top.
    auto marked = [this] { return FaceVertices(0)[5].g == 1.0f && FaceVertices(0)[5].b == 0.0f; };
    mark();
    sky_->Update(100.0);
    // An update with the same argument must leave the light unchanged, otherwise the check that
    // follows would say nothing about the colours being kept.
    ASSERT_FALSE(sky_->lightChanged);
    Draw(SkyDrawingParameters());
    EXPECT_TRUE(marked());

    // Each of these changes the colours without changing the light.
    sky_->SetHaze(Welkara::Color(0.5f, 0.5f, 0.5f, 1.0f), 2000.0, 1e-4);
    Draw(SkyDrawingParameters());
    // The changes pile up, each made on top of the ones before. The haze set just above already
    // has the distance and density used in the third entry, so that entry differs in colour alone.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"display gamma", [this] { ASSERT_TRUE(sky_->SetSkyBoxGamma(3.0)); }},
        {"sky model", [this] { sky_->SetSkyModel(Welkara::Preetham); }},
        {"haze colour alone", [this] { sky_->SetHaze(Welkara::Color(1.0f, 0.5f, 0.5f, 1.0f), 2000.0, 1e-4); }},
        {"tone mapping", [] { Configuration::Set("disable-tone-mapping", "true"); }},
    };
    for (const auto& c : changes) {
        mark();
        c.change();
        sky_->Update(100.0);
        // Rules out the light as the cause, so a vanished mark can come only from the change just
        // made.
        ASSERT_FALSE(sky_->lightChanged) << c.name;
        Draw(SkyDrawingParameters());
        EXPECT_FALSE(marked()) << c.name << " redoes the colours";
    }
    // Tone mapping, model, gamma and haze are set again and drawn once, so that the colours read
    // next are those of a sky without haze.
    Configuration::Set("disable-tone-mapping", "false");
    sky_->SetSkyModel(Welkara::HosekWilkie);
    ASSERT_TRUE(sky_->SetSkyBoxGamma(1.0 / 0.45));
    sky_->SetHaze(Welkara::Color(1.0f, 1.0f, 1.0f, 1.0f), 0.0, 0.0);
    sky_->Update(100.0);
    Draw(SkyDrawingParameters());

    // Haze pulls the colours toward the haze colour, the horizon the most,
    // and keeps the box opaque.
    const Welkara::Color clear4 = ColorOf(FaceVertices(2)[4]);
    const Welkara::Color clearTop = ColorOf(FaceVertices(0)[5]);
    // Pure red haze makes its share visible: it raises red and lowers blue, so red minus blue
    // grows with the amount of haze. That difference is compared between the low side vertex and
    // the top one.
    sky_->SetHaze(Welkara::Color(1.0f, 0.0f, 0.0f, 1.0f), 2000.0, 1e-4);
    Draw(SkyDrawingParameters());
    const Welkara::Color hazyLow = ColorOf(FaceVertices(2)[4]);
    const Welkara::Color hazyTop = ColorOf(FaceVertices(0)[5]);
    EXPECT_FLOAT_EQ(hazyLow.a, 1.0f);
    EXPECT_FLOAT_EQ(hazyTop.a, 1.0f);
    EXPECT_GT(hazyLow.r, clear4.r);
    EXPECT_LT(hazyLow.b, clear4.b);
    EXPECT_NE(hazyTop.g, clearTop.g) << "the haze reaches the top too";
    EXPECT_GT(hazyLow.r - hazyLow.b, hazyTop.r - hazyTop.b) << "more haze toward the horizon";
}

} // namespace
