// The sun, moon and glare billboards of AnalyticSky over the recording
// back-end, in a façade whose default stream hands out billboard slots: the
// textures and billboards made with the sky, the sun skipped below the
// horizon, the glow colours and blending, the moon's phase image and daylight
// dimming, its orientation, and the star and planet glares.
#include "model/AnalyticSky.h"
#include "model/Glare.h"
#include "model/GlareResources.h"
#include "model/StarCatalogue.h"
#include "model/Stars.h"
#include "support/AtmosphereFolder.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Billboard.h>
#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/SkyDrawingParameters.h>
#include <Welkara/Extension/ToneMapper.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Welkara::AnalyticSky;
using Welkara::Color;
using Welkara::Vector3;

// Starts the whole façade on the recording back-end, takes the sky from its default stream, and
// checks how the sun, moon, star and planet images and glares are sized, coloured and drawn. Tests
// write the ephemeris and the sky's fields directly instead of setting a time, draw once, and then
// read the billboards back or look through the recorded calls. The sun's draw stores its elevation
// and the moon's draw reads it, so a test of the moon's dimming draws the sun first or writes that
// field itself. With the box size set here, billboards lie 500 from the viewer, and their expected
// half sizes are 500 times the tangent of half their angle.
const char* const kConfig =
    "sky-box-size = 1000\n"
    "sky-box-resolution = 4\n"
    "default-turbidity = 2.2\n"
    "sun-width-degrees = 0.5\n"
    "moon-width-degrees = 0.5\n"
    "max-skylight-luminance = 10\n"
    "starlight-scale = 1\n"
    "sky-simple-shader = false\n"
    "max-glare-diameter = 20\n"
    "minimum-star-glare-magnitude = 1.0\n";

// A unit vector with y up, lying in the x-y plane: 30 degrees gives about (0.866, 0.5, 0), and a
// negative angle gives a point below the horizon.
Vector3 AtElevation(double degrees)
{
    const double a = Welkara::DegreesToRadians(degrees);
    return Vector3(std::cos(a), std::sin(a), 0.0);
}

// The sky belongs to the façade, and sky_ only points into it. Another MakeSky in the same test
// destroys that sky, so references from an earlier call must not be used after it.
class AnalyticSkySunMoon : public ::testing::Test {
protected:
    void SetUp() override { Welkara::Configuration::Clear(); }
    // The façade is shut down while its folder and the recording module still exist.
    void TearDown() override { atmosphere_.reset(); }

    // Builds a fresh folder and façade for each call. The extra lines are appended to the common
    // settings and so are known before the sky is made, unlike a later Configuration::Set, which
    // reaches only what is read again at draw time.
    AnalyticSky& MakeSky(const std::string& extraConfig = "")
    {
        // The old façade must be gone before its folder is replaced in the next line.
        atmosphere_.reset();
        folder_.reset(new WelkaraTest::AtmosphereFolder(kConfig + extraConfig, true));
        atmosphere_.reset(new Welkara::Atmosphere());
        EXPECT_EQ(atmosphere_->Initialize(0, folder_->Path(), true, nullptr), Welkara::Atmosphere::kOk);
        // The cast gives null if the stream was handed another kind of sky, which the next line
        // reports.
        sky_ = dynamic_cast<AnalyticSky*>(atmosphere_->GetDefaultStream()->GetSky());
        EXPECT_NE(sky_, nullptr);
        camera_.SetPerspective(1.0, 10000.0, 1.5, 1.2, 0.0f, 1.0f, false);
        // Drops the calls made during start-up, so a test sees what it causes itself.
        folder_->Control()->calls.clear();
        return *sky_;
    }

    // The calls of one sun draw, from blending off (the renderer passes on
    // only changes of blending).
    std::vector<std::string> DrawSun(bool infrared = false)
    {
        atmosphere_->GetDefaultStream()->GetRenderer()->DisableBlending();
        // Cleared after blending is switched off, so that the call doing so isn't part of the
        // result.
        folder_->Control()->calls.clear();
        sky_->DrawSun(false, infrared, 1.0f, 0, &camera_, Welkara::BillboardMatrixSource(&camera_));
        return folder_->Control()->calls;
    }
    // Unlike DrawSun, this neither empties the record nor resets blending. A test that looks at
    // the calls of a moon draw has to clear them first.
    void DrawMoon()
    {
        sky_->DrawMoon(false, 1.0f, 0, &camera_, &camera_, Welkara::BillboardMatrixSource(&camera_));
    }

    // Compares whole calls, arguments included. Counting one exact blending call is how the tests
    // tell whether, and in which mode, the sun was drawn.
    static int Count(const std::vector<std::string>& calls, const std::string& call)
    {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }

    static Color ColorOf(const Welkara::Billboard* billboard)
    {
        Color c;
        billboard->GetColor(&c);
        return c;
    }

    std::unique_ptr<WelkaraTest::AtmosphereFolder> folder_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
    AnalyticSky* sky_ = nullptr;
    Welkara::Camera camera_{true};
};

TEST_F(AnalyticSkySunMoon, TexturesAndBillboardsAreMadeWithTheSky)
{
    const struct {
        const char* config;
        const char* sun;
        const char* glow;
        const char* lastMoon;
    } cases[] = {{"", "sun.tga", "radial-glow.tga", "moonday30.tga"},
                 {"sun-moon-alpha-blend = true\n", "sun-RGBA.tga", "radial-glow-RGBA.tga", "moonday30-rgba.tga"}};
    for (const auto& c : cases) {
        MakeSky(c.config);
        // The stream's calls were cleared after the façade started; the sky
        // was made during Initialize, so look at the module's texture loads
        // through a second sky of the same stream.
        folder_->Control()->calls.clear();
        // The same stream and frame context give the second sky the same settings, and its
        // construction loads the textures again where the record can see it.
        AnalyticSky second(atmosphere_->GetFrameContext(), atmosphere_->GetDefaultStream());
        const std::vector<std::string>& calls = folder_->Control()->calls;
        for (const std::string& file : {std::string(c.sun), std::string(c.glow), std::string(c.lastMoon)}) {
            bool loaded = false;
            // The position argument 0 makes this a test of how the call begins. The comma after
            // the name keeps it to that exact file, so "sun.tga" doesn't match "sun-RGBA.tga".
            for (const std::string& call : calls) loaded |= call.rfind("LoadTextureFromFile(" + file + ",", 0) == 0;
            EXPECT_TRUE(loaded) << file;
        }
        ASSERT_NE(second.sunBillboard, nullptr);
        ASSERT_NE(second.sunGlowBillboard, nullptr);
        ASSERT_NE(second.moonGlowBillboard, nullptr);
        for (Welkara::Billboard* moon : second.moonBillboards) EXPECT_NE(moon, nullptr);
        EXPECT_NE(second.sunGlare, nullptr);
        EXPECT_NE(second.moonGlare, nullptr);
        // The two glows start with different strengths, before a draw has computed anything for
        // them.
        EXPECT_FLOAT_EQ(ColorOf(second.sunGlowBillboard).r, 0.2f);
        EXPECT_FLOAT_EQ(ColorOf(second.moonGlowBillboard).r, 0.5f);
    }
}

TEST_F(AnalyticSkySunMoon, GlaresCanBeSwitchedOffAndAFailedTextureLeavesNoBillboard)
{
    MakeSky("disable-sun-glare = true\ndisable-moon-glare = true\n");
    // Set after MakeSky, so the façade itself starts normally and only the second sky finds its
    // textures failing. The glares are missing for another reason: the two settings given above.
    folder_->Control()->results["LoadTextureFromFile"] = 0;
    AnalyticSky sky(atmosphere_->GetFrameContext(), atmosphere_->GetDefaultStream());
    EXPECT_EQ(sky.sunGlare, nullptr);
    EXPECT_EQ(sky.moonGlare, nullptr);
    EXPECT_EQ(sky.sunBillboard, nullptr);
    EXPECT_EQ(sky.sunGlowBillboard, nullptr);
    EXPECT_EQ(sky.moonBillboards[15], nullptr);
    // Drawing without them does nothing harmful.
    sky.DrawSun(false, false, 1.0f, 0, &camera_, Welkara::BillboardMatrixSource(&camera_));
    sky.DrawMoon(false, 1.0f, 0, &camera_, &camera_, Welkara::BillboardMatrixSource(&camera_));
}

TEST_F(AnalyticSkySunMoon, SunWhollyBelowTheHorizonIsSkippedWhenAsked)
{
    AnalyticSky& sky = MakeSky("draw-sun-below-horizon = false\n");
    // A 0.5-degree sun has a 0.901-degree image: at -2 degrees all of it is
    // below a view horizon of 0, at -0.85 its top still shows.
    sky.GetEphemeris()->sunHorizon = AtElevation(-2.0);
    EXPECT_EQ(Count(DrawSun(), "EnableBlending(2,1,ptr)"), 0);
    // The elevation is stored even though the sun was skipped, which the moon's dimming needs at
    // night.
    EXPECT_NEAR(sky.sunElevationDegrees, -2.0, 1e-9);
    sky.GetEphemeris()->sunHorizon = AtElevation(-0.85);
    EXPECT_EQ(Count(DrawSun(), "EnableBlending(2,1,ptr)"), 1);

    // By default the sun is drawn wherever it is.
    sky.drawSunBelowHorizon = true;
    // At -30 degrees the sun is far below the limit that hid it before, so this draw can come only
    // from the flag.
    sky.GetEphemeris()->sunHorizon = AtElevation(-30.0);
    EXPECT_EQ(Count(DrawSun(), "EnableBlending(2,1,ptr)"), 1);
}

TEST_F(AnalyticSkySunMoon, SunGlowIntensityFollowsTheToneMappedSunlight)
{
    AnalyticSky& sky = MakeSky();
    sky.GetEphemeris()->sunHorizon = AtElevation(40.0);
    // Three different values show which of them counts: the expected glow is computed from the
    // middle one, 52, alone.
    sky.sunTransmitted = Vector3(50.0, 52.0, 45.0);
    DrawSun();
    // A fifth of the tone-mapped sunlight, cut off at 1: a mapped value of 2 would give 0.4, and
    // from 5 upward the glow stays at full strength.
    const double expected = std::min(1.0, 0.2 * sky.GetToneMapper()->ApplyWhiteLuminance(52.0));
    const Color glow = ColorOf(sky.sunGlowBillboard);
    EXPECT_NEAR(glow.r, expected, 1e-6);
    EXPECT_FLOAT_EQ(glow.r, glow.b);
    EXPECT_FLOAT_EQ(glow.a, 1.0f);
    // The glow is 4 degrees across, so its half size is 500 x tan(2 degrees), about 17.46.
    EXPECT_NEAR(sky.sunGlowBillboard->GetHalfSize(), 500.0 * std::tan(Welkara::DegreesToRadians(2.0)), 1e-3);
    // The sun's disc fills 71 of the image's 128 pixels, so the billboard is larger than the
    // configured 0.5 degrees. Half of it is 0.25 x 128 / 71, about 0.451 degrees, which makes
    // about 3.93 at a distance of 500.
    EXPECT_NEAR(sky.sunBillboard->GetHalfSize(), 500.0 * std::tan(Welkara::DegreesToRadians(0.25 * 128 / 71)), 1e-3);

    // Infrared: the glow grows to "sun-glow-size-infrared" (10 degrees).
    DrawSun(true);
    // Half of 10 degrees gives 500 x tan(5 degrees), about 43.74.
    EXPECT_NEAR(sky.sunGlowBillboard->GetHalfSize(), 500.0 * std::tan(Welkara::DegreesToRadians(5.0)), 1e-3);
}

TEST_F(AnalyticSkySunMoon, AlphaBlendedSunHasAFullGlowAndBlendsBySourceAlpha)
{
    AnalyticSky& sky = MakeSky("sun-moon-alpha-blend = true\n");
    sky.GetEphemeris()->sunHorizon = AtElevation(40.0);
    // Sunlight this weak would give an almost black glow by the rule of the test above, so full
    // white shows that the alpha-blended form doesn't scale its glow by the sunlight.
    sky.sunTransmitted = Vector3(0.001, 0.001, 0.001);
    const std::vector<std::string> calls = DrawSun();
    EXPECT_EQ(Count(calls, "EnableBlending(4,1,ptr)"), 1);
    EXPECT_EQ(Count(calls, "EnableBlending(2,1,ptr)"), 0);
    const Color glow = ColorOf(sky.sunGlowBillboard);
    EXPECT_FLOAT_EQ(glow.r, 1.0f);
    EXPECT_FLOAT_EQ(glow.g, 1.0f);

    // Cleared by hand, because DrawMoon leaves the sun's calls in the record.
    folder_->Control()->calls.clear();
    DrawMoon();
    EXPECT_GE(Count(folder_->Control()->calls, "EnableBlending(4,5,ptr)"), 1);
}

TEST_F(AnalyticSkySunMoon, MoonAgePicksThePhaseImageAndOutsideTheMonthNone)
{
    AnalyticSky& sky = MakeSky();
    sky.sunElevationDegrees = 30.0;  // daylight: the chosen image is dimmed to 0.2
    const struct {
        double age;
        int index;  // -1: none
    } cases[] = {{Welkara::Pi(), 15}, {Welkara::TwoPi() - 1e-6, 29}, {0.0, 0}, {Welkara::TwoPi() + 0.1, -1}, {-0.1, -1}};
    for (const auto& c : cases) {
        // Every image is set to full alpha before each draw, so the one that was drawn stands out
        // by its dimmed 0.2 and the others must still read 1.
        for (Welkara::Billboard* moon : sky.moonBillboards) moon->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        sky.GetEphemeris()->moonAge = c.age;
        DrawMoon();
        // The month of 2 pi is shared among the images, each covering 2 pi / 30: an age of pi
        // falls on image 15, and one just short of 2 pi on image 29. Outside that range the index
        // is -1, which equals no n, so all images must be untouched.
        for (int n = 0; n < Welkara::SunMoonLayout::kMoonPhaseCount; ++n)
            EXPECT_FLOAT_EQ(ColorOf(sky.moonBillboards[n]).a, n == c.index ? 0.2f : 1.0f) << c.age << " image " << n;
    }
}

TEST_F(AnalyticSkySunMoon, DaylightDimsTheMoonAndItsGlow)
{
    AnalyticSky& sky = MakeSky();
    sky.GetEphemeris()->moonAge = Welkara::Pi();
    const struct {
        double sunElevation, dimming;
    } cases[] = {{20.0, 0.2}, {-10.0, 0.6}, {-30.0, 1.0}};
    for (const auto& c : cases) {
        // The sun's draw records its elevation for the moon.
        sky.GetEphemeris()->sunHorizon = AtElevation(c.sunElevation);
        // This order is required: with the moon drawn first, it would be dimmed for the previous
        // case's sun.
        DrawSun();
        DrawMoon();
        // The dimming rises as the sun sinks: 0.2 by day, 1.0 in deep night, and at -10 degrees
        // 0.6, halfway between them. The glow below takes the same factor.
        EXPECT_NEAR(ColorOf(sky.moonBillboards[15]).a, c.dimming, 1e-6) << c.sunElevation;
        EXPECT_NEAR(ColorOf(sky.moonGlowBillboard).a, c.dimming, 1e-6) << c.sunElevation;
    }
}

TEST_F(AnalyticSkySunMoon, MoonTurnsItsLitSideTowardTheSunUnlessTheAngleIsFixed)
{
    AnalyticSky& sky = MakeSky();
    sky.GetEphemeris()->sunHorizon = Vector3(1.0, -0.2, 0.0);
    sky.GetEphemeris()->moonAge = Welkara::Pi() / 2;  // first quarter: image lit on +x
    // Half of 500 up and about 433 along -z: a moon 500 away at 30 degrees of elevation.
    const Vector3 moon(0.0, 250.0, -433.0);
    const Welkara::Matrix4 m = sky.GetMoonBillboardMatrix(false, moon, &camera_);
    // The first column of the matrix is where it takes the image's x axis, and thus its lit side.
    const Vector3 litSide(m.GetElement(0, 0), m.GetElement(1, 0), m.GetElement(2, 0));
    EXPECT_GT(litSide.x, 0.9) << "toward the sun in the east";
    // The lit side must stay at a right angle to the line of sight, or the image would be seen
    // tilted instead of face on.
    EXPECT_NEAR(litSide.Dot(moon), 0.0, 1e-6);

    // Both settings are made after the sky was built, so they work only because the matrix reads
    // them at each call.
    Welkara::Configuration::Set("override-moon-billboard-angle", "true");
    Welkara::Configuration::Set("moon-billboard-angle", "90");
    const Welkara::Matrix4 fixed = sky.GetMoonBillboardMatrix(false, moon, &camera_);
    // A turn of 90 degrees takes the x axis to +y and the y axis to -x, which gives 1 at row 1,
    // column 0 and -1 at row 0, column 1, wherever the sun stands.
    EXPECT_NEAR(fixed.GetElement(0, 1), -1.0, 1e-8);
    EXPECT_NEAR(fixed.GetElement(1, 0), 1.0, 1e-8);
}

TEST_F(AnalyticSkySunMoon, InfraredFramesShowNoMoon)
{
    AnalyticSky& sky = MakeSky();
    sky.GetEphemeris()->moonAge = Welkara::Pi();
    // The alpha serves as a mark: a moon draw writes its own dimming over it, so 0.5 surviving a
    // frame means that the moon was left out.
    sky.moonBillboards[15]->SetColor(Color(1.0f, 1.0f, 1.0f, 0.5f));
    Welkara::SkyDrawingParameters parameters;
    parameters.darkSky = true;
    EXPECT_TRUE(sky.Draw(parameters, nullptr, 0, &camera_));
    EXPECT_FLOAT_EQ(ColorOf(sky.moonBillboards[15]).a, 0.5f) << "the moon was not drawn";
    parameters.darkSky = false;
    EXPECT_TRUE(sky.Draw(parameters, nullptr, 0, &camera_));
    EXPECT_NE(ColorOf(sky.moonBillboards[15]).a, 0.5f);
}

TEST_F(AnalyticSkySunMoon, GlareIntensityIsTheToneMappedLuminanceAboveOne)
{
    AnalyticSky& sky = MakeSky();
    Welkara::ToneMapper* toneMapper = sky.GetToneMapper();
    Welkara::Glare* glare = sky.sunGlare;
    ASSERT_NE(glare, nullptr);
    for (double adaptation : {0.001, 1.0, 1000.0}) {
        // The adaptation is set before the luminance, so the glare and the expected value below
        // are mapped under the same one.
        toneMapper->SetWorldAdaptation(adaptation, adaptation);
        for (double luminance : {0.25, 5.0, 5000.0}) {
            glare->SetLuminance(luminance);
            const double mapped = sky.GetToneMapper()->ApplyWhiteLuminance(luminance);
            // The mapped luminance counts from 1 and is cut at 1.5, so the intensity runs from 0
            // to 0.5: a mapped 1.3 gives 0.3, and 0.8 or 1 gives 0.
            EXPECT_NEAR(glare->GetIntensity(), std::max(0.0, std::min(mapped, 1.5) - 1.0), 1e-6)
                << adaptation << " " << luminance;
            // The glare keeps the unmapped luminance as well, which lets it be mapped again when
            // the adaptation changes.
            EXPECT_DOUBLE_EQ(glare->GetLuminance(), luminance);
        }
    }
    // Without a slot or an intensity nothing is drawn.
    glare->SetToneMappedLuminance(0.5);
    EXPECT_FALSE(glare->Draw(false, 1.0f, 0, &camera_, Welkara::BillboardMatrixSource(&camera_)));
    glare->SetToneMappedLuminance(1.3);
    // The intensity is 0.3 now, so this refusal comes from the first argument, the one thing
    // changed besides it.
    EXPECT_FALSE(glare->Draw(true, 1.0f, 0, &camera_, Welkara::BillboardMatrixSource(&camera_)));
    Welkara::Glare loose(sky.glareResources, true, Welkara::BillboardBufferSlot());
    loose.SetToneMappedLuminance(1.3);
    EXPECT_FALSE(loose.Draw(false, 1.0f, 0, &camera_, Welkara::BillboardMatrixSource(&camera_)));
}

TEST_F(AnalyticSkySunMoon, MoonAndItsGlowAreResizedOnlyWhenTheirSizeOrImageChanges)
{
    AnalyticSky& sky = MakeSky();
    sky.GetEphemeris()->moonAge = Welkara::Pi();
    sky.GetEphemeris()->moonHorizon = AtElevation(30.0);
    DrawMoon();
    // Half of the 0.5-degree moon times 1.024 is 0.256 degrees, about 2.23 at a distance of 500.
    const double moonHalf = 500.0 * std::tan(Welkara::DegreesToRadians(0.25 * 1.024));
    EXPECT_NEAR(sky.moonBillboards[15]->GetHalfSize(), moonHalf, 1e-3);
    EXPECT_NEAR(sky.moonGlowBillboard->GetHalfSize(), 500.0 * std::tan(Welkara::DegreesToRadians(2.0)), 1e-3);

    folder_->Control()->calls.clear();
    DrawMoon();
    // Nothing about the moon has changed since the last draw, so sizes must not be written again.
    // Moving the billboards is still allowed, and is counted below.
    EXPECT_EQ(folder_->Control()->Count("GetVertexBuffer"), 0) << "no plain-layout resize";
    const int steady = folder_->Control()->Count("UpdateVertexBuffer");
    EXPECT_LE(steady, 3) << "at most the positions of the glow, the glare and the moon";

    // The next image is sized at its first draw; a new width reaches it.
    sky.GetEphemeris()->moonAge = Welkara::Pi() + Welkara::TwoPi() / 30.0;
    DrawMoon();
    EXPECT_NEAR(sky.moonBillboards[16]->GetHalfSize(), moonHalf, 1e-3);
    Welkara::Configuration::Set("moon-width-degrees", "1");
    DrawMoon();
    // The width is read at draw time, so doubling it reaches an image that was already sized. The
    // looser tolerance leaves room for the tangent not being exactly linear.
    EXPECT_NEAR(sky.moonBillboards[16]->GetHalfSize(), 2.0 * moonHalf, 2e-3);
}

TEST_F(AnalyticSkySunMoon, StarGlaresOutliveAYearlyRebuildAndFollowANewCatalogue)
{
    AnalyticSky& sky = MakeSky();
    Welkara::Stars& stars = *sky.stars;
    std::vector<Welkara::Glare*> glares;
    std::vector<int> slots;
    for (int i = 0; i < stars.GetStarGlareCount(); ++i) {
        glares.push_back(stars.GetStarGlare(i));
        slots.push_back(glares.back()->GetStartIndex());
    }
    // More than two are needed so that the catalogue of two bright stars at the end really gives
    // some up.
    ASSERT_GT(glares.size(), 2u);
    const double luminance = glares[0]->GetLuminance();
    const std::size_t buffers = atmosphere_->GetDefaultStream()->GetBillboardBufferProvider()->GetBuffers().size();

    // Twice the interval makes the star rebuild due at the next UpdateStars.
    sky.GetEphemeris()->centuriesTT += 2.0 * Welkara::Stars::kStarRebuildInterval;
    stars.UpdateStars();
    ASSERT_EQ(stars.GetStarGlareCount(), static_cast<int>(glares.size()));
    for (std::size_t i = 0; i < glares.size(); ++i) {
        // Comparing the pointers shows that the rebuild kept the very same glares instead of
        // making equal ones.
        EXPECT_EQ(stars.GetStarGlare(static_cast<int>(i)), glares[i]) << i;
        EXPECT_EQ(stars.GetStarGlare(static_cast<int>(i))->GetStartIndex(), slots[i]) << "no new slot for " << i;
    }
    EXPECT_DOUBLE_EQ(glares[0]->GetLuminance(), luminance);
    // A rebuild that asked for new slots would in time need further buffers, so their number must
    // not grow.
    EXPECT_EQ(atmosphere_->GetDefaultStream()->GetBillboardBufferProvider()->GetBuffers().size(), buffers);

    // Two bright stars in a new catalogue keep two of the glares, lit anew.
    {
        std::ofstream(std::string(folder_->Path()) + "bright.csv") << "0.5,0.1,0.2,255,255,255,0,0\n"
                                                                       "3.0,1.0,0.2,255,255,255,0,0\n"
                                                                       "-1.0,2.0,-0.2,255,255,255,0,0\n";
    }
    // The stream that wrote the file was a temporary, closed at the end of its statement, so the
    // catalogue is complete on disk before it is loaded.
    ASSERT_TRUE(stars.LoadCatalog("bright.csv"));
    // The first field of a line is the star's magnitude. With the limit at 1.0 the star of 3.0
    // gets no glare, while those of 0.5 and -1.0 do.
    ASSERT_EQ(stars.GetStarGlareCount(), 2);
    EXPECT_EQ(stars.GetStarGlare(0)->GetStartIndex(), slots[0]);
    EXPECT_EQ(stars.GetStarGlare(1)->GetStartIndex(), slots[1]);
    // Glares follow the order of the file, not of brightness, so the second belongs to the star of
    // magnitude -1. Its luminance is 0.05 x exp(0.921), about 0.126, which shows that the kept
    // glare took the new star's light.
    EXPECT_DOUBLE_EQ(stars.GetStarGlare(1)->GetLuminance(), 0.05 * std::exp(0.921));
}

TEST_F(AnalyticSkySunMoon, BrightStarsAndPlanetsHaveGlaresMappedAgainEachDraw)
{
    AnalyticSky& sky = MakeSky();
    ASSERT_NE(sky.stars, nullptr);
    const Welkara::Stars& stars = *sky.stars;
    EXPECT_FALSE(stars.IsGlareDisabled());
    // The count comes from the same limit as "minimum-star-glare-magnitude" in the common
    // settings, so the two must be changed together.
    EXPECT_EQ(stars.GetStarGlareCount(), stars.GetCatalogue()->CountBrighterThan(1.0));
    EXPECT_GT(stars.GetStarGlareCount(), 5);
    for (int planet = 0; planet < Welkara::Stars::kPlanetCount; ++planet)
        EXPECT_NE(stars.GetPlanetGlare(planet), nullptr);

    // Made under one adaptation, a glare follows the viewer's eye at draw time.
    Welkara::Glare* brightest = stars.GetStarGlare(0);
    // Changed after the glares were made, so an intensity stored at that time would no longer fit
    // the value expected here.
    sky.GetToneMapper()->SetWorldAdaptation(1e-4, 1e-4);
    const double expected = sky.GetToneMapper()->ApplyWhiteLuminance(brightest->GetLuminance());
    sky.stars->DrawGlare(Welkara::Matrix3(), 1.0f, 0, &camera_, Welkara::BillboardMatrixSource(&camera_));
    EXPECT_NEAR(brightest->GetIntensity(), std::max(0.0, std::min(expected, 1.5) - 1.0), 1e-6);

    MakeSky("disable-star-glare = true\n");
    // Read through sky_, because the MakeSky just before destroyed the sky that the references
    // above belong to.
    EXPECT_TRUE(sky_->stars->IsGlareDisabled());
    EXPECT_EQ(sky_->stars->GetStarGlareCount(), 0);
    EXPECT_EQ(sky_->stars->GetPlanetGlare(3), nullptr);
}

} // namespace
