// The sky model's object: its virtual operation order, the light and colour
// queries after an update at known instants and places, the update's
// twilight and change-detection rules, and the sky-box grid.
#include "model/AnalyticSky.h"
#include "support/RecordingBackend.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Location.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/Extension/ToneMapper.h>
#include <Welkara/Extension/VertexBuffer.h>

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Welkara::AnalyticSky;
using Welkara::Color;
using Welkara::Configuration;
using Welkara::Sky;
using Welkara::Vector3;

// Index of a virtual operation in its class's table (Itanium ABI: a pointer to
// a virtual member holds 1 + its byte offset in the table).
template <typename F>
long VirtualSlot(F member)
{
    // A pointer to a virtual member is two words here: the table offset plus one, then the
    // adjustment to the object pointer. With any other layout the copy below would read the wrong
    // bytes, so the build stops instead.
    static_assert(sizeof(F) == 2 * sizeof(long), "Itanium member-pointer layout");
    long raw[2];
    // No cast leads from a member pointer to an integer, so the bytes are copied out. Just the
    // first word is used afterwards.
    std::memcpy(raw, &member, sizeof raw);
    // The low bit tells a table offset from the plain address of a non-virtual function. For the
    // third entry the byte offset is 16, the word holds 17, and (17 - 1) / 8 gives slot 2.
    EXPECT_EQ(raw[0] & 1, 1) << "not virtual";
    return (raw[0] - 1) / static_cast<long>(sizeof(void*));
}

// Adding, removing or moving a virtual operation shifts the slots of those after it, and code
// already compiled against the table would then call the wrong one. The list therefore follows the
// table's order, not a grouping by topic.
TEST(SkyInterface, VirtualOperationsKeepTheirOrder)
{
    // The destructor takes the first two entries (complete and deleting).
    const long slots[] = {
        VirtualSlot(&Sky::Update),
        VirtualSlot(&Sky::SetTurbidity),
        VirtualSlot(&Sky::SetSkyModel),
        VirtualSlot(&Sky::GetSkyModel),
        VirtualSlot(&Sky::SetOvercast),
        VirtualSlot(&Sky::GetOvercast),
        VirtualSlot(&Sky::SetOvercastParameters),
        VirtualSlot(&Sky::SetFogDistanceOverride),
        VirtualSlot(&Sky::SetHaze),
        VirtualSlot(&Sky::GetHaze),
        VirtualSlot(&Sky::Draw),
        VirtualSlot(&Sky::ReturnFalse),
    };
    // The two destructor entries occupy slots 0 and 1, so the first listed operation must be at 2
    // and the last at 13.
    for (long i = 0; i < static_cast<long>(sizeof slots / sizeof slots[0]); ++i) EXPECT_EQ(slots[i], i + 2) << i;
}

// Configuration is shared by the whole process, so the fixture fills it before a test builds its
// sky and empties it afterwards. A test that needs another setting changes it before constructing
// the sky concerned.
class AnalyticSkyTest : public ::testing::Test {
protected:
    AnalyticSkyTest()
    {
        // Settings left by something that ran earlier would otherwise mix with the ones chosen
        // here.
        Configuration::Clear();
        Configuration::Set("sky-box-size", "1000");
        // Four rows and four columns give 16 vertices a face; the grid and buffer tests have their
        // expected numbers worked out from this.
        Configuration::Set("sky-box-resolution", "4");
        Configuration::Set("default-turbidity", "2.2");
        Configuration::Set("sun-width-degrees", "0.5");
        Configuration::Set("moon-width-degrees", "0.5");
        Configuration::Set("max-skylight-luminance", "10");
        Configuration::Set("starlight-scale", "1");
        Configuration::Set("sky-simple-shader", "false");
    }
    ~AnalyticSkyTest() override { Configuration::Clear(); }

    // A sky over the library's default place (30N 122W, zone -8, daylight
    // saving) on 2011-08-22 at the given local hour, updated at an altitude.
    std::unique_ptr<AnalyticSky> MakeSky(int hour, int minute = 0, double altitude = 100.0)
    {
        // Skies built here share the tone mapper of stream_, so when a test holds two of them, the
        // later Update decides the adaptation both see. Tests with two skies compare luminances or
        // colour ratios rather than absolute display colours.
        auto sky = std::unique_ptr<AnalyticSky>(new AnalyticSky(nullptr, &stream_));
        // The ephemeris must hold the time before Update, which computes the light from it. The
        // sky is returned with that first update done, so a setting changed afterwards needs
        // another Update to show.
        SetTime(*sky, hour, minute);
        sky->Update(altitude);
        return sky;
    }

    // Moves the sun and moon in the sky's ephemeris and nothing else. The light fields keep their
    // old values until the caller runs Update on the sky.
    static void SetTime(AnalyticSky& sky, int hour, int minute)
    {
        Welkara::LocalTime time;
        time.SetHour(hour);
        time.SetMinute(minute);
        Welkara::Location place;
        sky.GetEphemeris()->Update(time, place, true);
    }

    // Degrees above the horizon, with y pointing up. The argument is copied because Normalize
    // works in place. For (1, 1, 0) the unit y is 0.7071, which gives 45 degrees; a direction
    // below the horizon gives a negative result.
    static double Elevation(const Vector3& direction)
    {
        Vector3 d = direction;
        d.Normalize();
        return std::asin(d.y) * 180.0 / Welkara::Pi();
    }

    static Color SunLight(AnalyticSky& sky)
    {
        Color c;
        sky.GetSunOrMoonLightColor(&c);
        return c;
    }

    // Skies keep using this stream, and as a fixture member it outlives those a test body creates.
    // No renderer is initialised on it; the tests that read buffers back build a stream of their
    // own.
    Welkara::ThreadCameraStreamData stream_{true, 1.0, false};
};

TEST_F(AnalyticSkyTest, NoonSunIsHighAndBright)
{
    auto sky = MakeSky(12);
    Vector3 sun;
    sky->GetSunDirection(&sun);
    // Clock noon is 11:00 standard time under daylight saving, and the place lies two degrees west
    // of its zone's meridian, so the sun is still short of its highest point for the day.
    EXPECT_NEAR(Elevation(sun), 65.39, 0.05);
    EXPECT_FLOAT_EQ(sky->twilightBlend, 0.0f);
    EXPECT_GT(sky->sunTransmitted.y, 0.0);
    EXPECT_GT(sky->sunScattered.y, 0.0);

    const Color light = SunLight(*sky);
    // The sum has to exceed half of its possible 3.0, since the loop below holds each component to
    // 1.
    EXPECT_GT(light.r + light.g + light.b, 1.5f);
    EXPECT_FLOAT_EQ(light.a, 1.0f);
    for (float c : {light.r, light.g, light.b}) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, 1.0f);
    }
    Vector3 dominant;
    sky->GetDominantLightDirection(&dominant);
    // The comparison is exact: the dominant direction is the ephemeris's own vector, not one
    // computed again.
    EXPECT_EQ(dominant, sky->GetEphemeris()->sunHorizon);

    Color ambient;
    sky->GetAmbientColor(&ambient);
    EXPECT_GT(ambient.b, 0.0f);
    EXPECT_GT(ambient.b, ambient.r) << "a clear noon sky is blue";
    EXPECT_GT(sky->sunZenithLuminance, sky->moonZenithLuminance);
}

TEST_F(AnalyticSkyTest, NightSunIsBelowTheHorizonAndGivesNoDirectLight)
{
    auto sky = MakeSky(23);
    Vector3 sun;
    sky->GetSunDirection(&sun);
    EXPECT_LT(Elevation(sun), -20.0);
    EXPECT_FLOAT_EQ(sky->twilightBlend, 1.0f);
    EXPECT_EQ(sky->sunTransmitted, Vector3());
    EXPECT_EQ(sky->sunScattered, Vector3()) << "no twilight glow this far down";
    // The moon (age about 280 degrees) has not risen yet either: equal (zero)
    // light makes the moon the dominant light.
    EXPECT_LT(Elevation(sky->GetEphemeris()->moonHorizon), 0.0);
    Vector3 dominant;
    sky->GetDominantLightDirection(&dominant);
    EXPECT_EQ(dominant, sky->GetEphemeris()->moonHorizon);
    const Color light = SunLight(*sky);
    EXPECT_LT(light.r + light.g + light.b, 0.05f);
}

TEST_F(AnalyticSkyTest, MoonlightLeadsOnceTheMoonIsUpAtNight)
{
    // 2011-08-23 04:00: the waning moon stands high, the sun far below.
    auto sky = std::unique_ptr<AnalyticSky>(new AnalyticSky(nullptr, &stream_));
    Welkara::LocalTime time;
    time.SetDay(23);
    time.SetHour(4);
    Welkara::Location place;
    sky->GetEphemeris()->Update(time, place, true);
    sky->Update(100.0);
    // A precondition on the chosen instant: with the moon low or down, the checks that follow
    // would say nothing about moonlight.
    ASSERT_GT(Elevation(sky->GetEphemeris()->moonHorizon), 20.0);
    EXPECT_GT(sky->GetMoonLuminanceFactor(), 0.0);
    EXPECT_GT(sky->moonTransmitted.y, 0.0);
    Vector3 dominant;
    sky->GetDominantLightDirection(&dominant);
    EXPECT_EQ(dominant, sky->GetEphemeris()->moonHorizon);
}

TEST_F(AnalyticSkyTest, LowSunLightIsWarmer)
{
    auto noon = MakeSky(12);
    auto evening = MakeSky(19, 15);
    Vector3 sun;
    evening->GetSunDirection(&sun);
    // These two bounds keep the evening sun low enough to redden, yet well above the half degree
    // at which the twilight blend reaches one half.
    ASSERT_GT(Elevation(sun), 2.0);
    ASSERT_LT(Elevation(sun), 10.0);
    const Color high = SunLight(*noon);
    const Color low = SunLight(*evening);
    // Red over blue drops the common brightness: (0.8, 0.4) and (0.4, 0.2) both give 2. The
    // evening can thus be dimmer than noon without affecting the result.
    EXPECT_GT(low.r / low.b, high.r / high.b);
    // The raw transmitted light agrees: less blue against red.
    EXPECT_LT(evening->sunTransmitted.z / evening->sunTransmitted.x, noon->sunTransmitted.z / noon->sunTransmitted.x);
}

TEST_F(AnalyticSkyTest, UnchangedInputsSkipTheLightComputation)
{
    auto sky = MakeSky(12);
    // The first update has nothing earlier to match, so it counts as a change.
    EXPECT_TRUE(sky->lightChanged);
    const Vector3 before = sky->sunScattered;
    sky->Update(100.0);
    EXPECT_FALSE(sky->lightChanged);
    EXPECT_EQ(sky->sunScattered, before);

    // The rows act on one sky and build up, so the overcast amounts are changed while overcast is
    // already on. Lambdas without captures convert to the plain function pointer.
    struct Change {
        const char* what;
        void (*apply)(AnalyticSky&);
    } changes[] = {
        {"turbidity", [](AnalyticSky& s) { s.SetTurbidity(4.0); }},
        {"overcast", [](AnalyticSky& s) { s.SetOvercast(true); }},
        {"overcast amount", [](AnalyticSky& s) { s.SetOvercastParameters(0.5, 0.2, 0.0); }},
        {"time", [](AnalyticSky& s) { SetTime(s, 12, 30); }},
    };
    for (const Change& change : changes) {
        change.apply(*sky);
        sky->Update(100.0);
        EXPECT_TRUE(sky->lightChanged) << change.what;
        // A second update with nothing altered shows that the new value was remembered. Otherwise
        // the flag would stay true and the light would be computed on each call.
        sky->Update(100.0);
        EXPECT_FALSE(sky->lightChanged) << change.what;
    }
}

TEST_F(AnalyticSkyTest, AClimbingViewerGetsTheLightOfTheNewAltitude)
{
    auto sky = MakeSky(12);
    const Vector3 low = sky->sunTransmitted;
    // Time and weather stay as they were, so altitude alone has to trigger the new computation.
    sky->Update(5000.0);
    EXPECT_TRUE(sky->lightChanged);
    EXPECT_GT(sky->sunTransmitted.y, low.y) << "less air above the viewer";
}

TEST_F(AnalyticSkyTest, TheLowestViewerAPlaceTakesStillSeesTheSun)
{
    auto sky = MakeSky(12, 0, Welkara::Location::kLowestAltitude);
    const Color light = SunLight(*sky);
    Color ambient;
    sky->GetAmbientColor(&ambient);
    for (float c : {light.r, light.g, light.b, ambient.r, ambient.g, ambient.b}) {
        // Infinity would pass the lower bound below, so finiteness is tested separately.
        EXPECT_TRUE(std::isfinite(c));
        EXPECT_GT(c, 0.1f);
    }
}

TEST_F(AnalyticSkyTest, GroundLightIsEvaluatedApartFromOneKilometreUp)
{
    // Just under 1000 m the ground values are equal to the viewer's own. At 3000 m they have to
    // equal, exactly, those of a viewer at altitude 0.
    auto below = MakeSky(12, 0, 999.0);
    EXPECT_EQ(below->sunTransmittedGround, below->sunTransmitted);
    EXPECT_EQ(below->sunScatteredGround, below->sunScattered);

    auto above = MakeSky(12, 0, 3000.0);
    auto ground = MakeSky(12, 0, 0.0);
    EXPECT_NE(above->sunTransmittedGround, above->sunTransmitted);
    EXPECT_EQ(above->sunTransmittedGround, ground->sunTransmitted);
    EXPECT_EQ(above->sunScatteredGround, ground->sunScattered);
}

TEST_F(AnalyticSkyTest, OvercastDimsDirectAndScatteredLight)
{
    auto clear = MakeSky(12);
    auto cloudy = MakeSky(12);
    cloudy->SetOvercast(true);
    cloudy->SetOvercastParameters(0.5, 0.2, 0.0);
    // MakeSky has already updated under a clear sky, so the overcast settings need this second
    // update to reach the light.
    cloudy->Update(100.0);
    // The tolerance is relative, scaled by the clear value, because luminances can be large. With
    // amounts 0.5 and 0.2 the direct factor equals 1 - 0.5, and the scattered factor 0.6 equals
    // 0.5 + 0.5 * 0.2.
    EXPECT_NEAR(cloudy->sunTransmitted.y, clear->sunTransmitted.y * 0.5, 1e-9 * clear->sunTransmitted.y);
    EXPECT_NEAR(cloudy->sunScattered.y, clear->sunScattered.y * 0.6, 1e-9 * clear->sunScattered.y);
}

// The solar-altitude offset puts the sun at a chosen elevation for the light.
class TwilightTest : public AnalyticSkyTest {
protected:
    // Measures the noon sun with a probe sky, then sets the offset that moves it: for -2 degrees
    // from 65.39 that is about -67.39. The offset stays in the configuration until the fixture is
    // destroyed, so a second call in one test would build its probe with the offset in place.
    std::unique_ptr<AnalyticSky> SkyAtElevation(double degrees)
    {
        auto probe = MakeSky(12);
        Vector3 sun;
        probe->GetSunDirection(&sun);
        const double offset = degrees - Elevation(sun);
        // std::to_string keeps six decimals, so the elevation reached is slightly rounded and the
        // tests allow for it in their tolerances.
        Configuration::Set("solar-altitude-offset", std::to_string(offset).c_str());
        return MakeSky(12);
    }
    // A table value as the sky keeps it ("twilight-scale" 0.1).
    static double Table(double value) { return value / Welkara::Pi() * 0.1; }
};

TEST_F(TwilightTest, HalfADegreeBlendsHalfway)
{
    auto sky = SkyAtElevation(0.5);
    EXPECT_NEAR(sky->twilightBlend, 0.5f, 1e-4f);
}

TEST_F(TwilightTest, TwoDegreesDownIsTheTableLuminanceInTheTwilightColour)
{
    auto sky = SkyAtElevation(-2.0);
    // 77 is the table entry for two degrees below the horizon; scaled it becomes 77 / pi * 0.1,
    // about 2.451.
    const double a = Table(77.0);
    EXPECT_NEAR(sky->sunScattered.y, a, a * 1e-4);
    // Chromaticity is a component's share of the sum. Shares of 0.25 for x and y leave 0.5 for z,
    // so the sum is about four times the luminance, 9.80.
    double sum = sky->sunScattered.x + sky->sunScattered.y + sky->sunScattered.z;
    EXPECT_NEAR(sky->sunScattered.x / sum, 0.25, 1e-4);
    EXPECT_NEAR(sky->sunScattered.y / sum, 0.25, 1e-4);
    EXPECT_EQ(sky->sunTransmitted, Vector3()) << "no direct light without twilight-directional-light";
    EXPECT_NEAR(sky->sunZenithX, 0.25, 1e-4);
}

TEST_F(TwilightTest, TwentyDegreesDownIsOffTheTable)
{
    auto sky = SkyAtElevation(-20.0);
    EXPECT_EQ(sky->sunScattered, Vector3());
    EXPECT_DOUBLE_EQ(sky->TwilightLuminance(-20), 0.0);
    // The same entry that the previous test reaches through Update, here asked for directly by
    // whole degrees.
    EXPECT_NEAR(sky->TwilightLuminance(-2), Table(77.0), 1e-12);
    EXPECT_DOUBLE_EQ(sky->sunZenithX, 0.2) << "a zero sum keeps the default chromaticity";
}

TEST_F(AnalyticSkyTest, SunsetBoostUsesTheEighthPowerOfTheZenithRatio)
{
    auto plain = MakeSky(12);
    // The plain sky has to be built before this line, or it would be boosted too and the ratio
    // would be 1.
    Configuration::Set("sunset-Y-boost", "1");
    auto boosted = MakeSky(12);
    Vector3 sun;
    plain->GetSunDirection(&sun);
    sun.Normalize();
    // The angle from the zenith as a fraction of 90 degrees. At 65.39 degrees of elevation q is
    // about 0.273 and its eighth power about 0.00003, which is why the ratio is checked to 1e-9.
    const double q = std::acos(sun.y) / (Welkara::Pi() / 2.0);
    EXPECT_NEAR(boosted->sunScattered.y / plain->sunScattered.y, 1.0 + std::pow(q, 8), 1e-9);
    // The boost touches the y component alone.
    EXPECT_DOUBLE_EQ(boosted->sunScattered.x, plain->sunScattered.x);
}

TEST_F(AnalyticSkyTest, AltitudeThinsTheZenithLuminance)
{
    auto sea = MakeSky(12, 0, 0.0);
    EXPECT_DOUBLE_EQ(sea->altitudeFactor, 1.0);
    auto high = MakeSky(12, 0, 8435.0);
    // The factor falls as exp(-altitude / 8435), so at 8435 m it is 1/e, about 0.368.
    EXPECT_NEAR(high->altitudeFactor, std::exp(-1.0), 1e-12);
}

TEST_F(AnalyticSkyTest, GammaBelongsToTheCurrentModel)
{
    Configuration::Set("sky-box-gamma-hosek", "2.0");
    // The constructor reads the gamma settings, so they are set first. The Hosek model is the
    // current one until SetSkyModel is called, which is why its 2.0 comes back as an inverse of
    // 0.5.
    AnalyticSky sky(nullptr, &stream_);
    EXPECT_DOUBLE_EQ(sky.GetInverseGamma(), 0.5);
    EXPECT_DOUBLE_EQ(sky.GetSkyBoxGamma(), 2.0);
    sky.SetSkyModel(Welkara::Preetham);
    EXPECT_EQ(sky.GetSkyModel(), Welkara::Preetham);
    EXPECT_DOUBLE_EQ(sky.GetInverseGamma(), 0.45);
    // Only the current model's exponent changes: Preetham becomes 1 / 4, while Hosek keeps its
    // 0.5.
    sky.SetSkyBoxGamma(4.0);
    EXPECT_DOUBLE_EQ(sky.inverseGammaPreetham, 0.25);
    EXPECT_DOUBLE_EQ(sky.inverseGammaHosek, 0.5);

    // Lifted to no negative component, scaled into [0, 1], then the exponent.
    const Vector3 rgb = sky.DisplayClamp(Vector3(-1.0, 1.0, 3.0));
    // Adding 1 turns (-1, 1, 3) into (0, 2, 4), and dividing by 4 gives (0, 0.5, 1). The exponent
    // 0.25 then alters the middle value alone, to about 0.841.
    EXPECT_DOUBLE_EQ(rgb.x, 0.0);
    EXPECT_DOUBLE_EQ(rgb.y, std::pow(0.5, 0.25));
    EXPECT_DOUBLE_EQ(rgb.z, 1.0);
}

TEST_F(AnalyticSkyTest, GammaThatIsNoPositiveNumberIsRefused)
{
    // Colours are raised to 1 / gamma: these would make them infinite or NaN.
    Configuration::Set("sky-box-gamma-hosek", "0");
    Configuration::Set("sky-box-gamma-preetham", "-2.2");
    AnalyticSky sky(nullptr, &stream_);
    // Each refused setting falls back to the default inverse of 0.45, independently for the two
    // models.
    EXPECT_DOUBLE_EQ(sky.inverseGammaHosek, 0.45);
    EXPECT_DOUBLE_EQ(sky.inverseGammaPreetham, 0.45);
    // 1e-320 is positive but so small that its reciprocal overflows to infinity; HUGE_VAL would
    // give an exponent of 0. Both are refused along with zero, negatives and NaN.
    for (const double gamma : {0.0, -0.05, std::nan(""), HUGE_VAL, 1e-320})
        EXPECT_FALSE(sky.SetSkyBoxGamma(gamma)) << gamma;
    // A refused call leaves the earlier exponent in place.
    EXPECT_DOUBLE_EQ(sky.GetInverseGamma(), 0.45);
    EXPECT_TRUE(sky.SetSkyBoxGamma(2.5));
    EXPECT_DOUBLE_EQ(sky.GetInverseGamma(), 0.4);
}

TEST_F(AnalyticSkyTest, UnderFogTheSkyColourForCloudsIsTheBillboardFogColour)
{
    auto sky = MakeSky(12);
    const Color fog(0.3f, 0.4f, 0.5f, 1.0f);
    // The sky is given no fog colour itself; it finds this one through the stream it was built
    // with.
    stream_.GetBillboardRenderingParameters()->SetFogColor(fog);
    const Vector3 up(0.0, 1.0, 0.0);
    const Color clear = sky->SkyColorAt(up, 0.0);
    EXPECT_GT(clear.b, clear.r) << "a blue noon sky";

    // The flags are set directly and take effect without an Update, as SkyColorAt reads them on
    // each call. One is cleared before the next is set, so each is shown to suffice alone.
    sky->conditionsFog = true;
    EXPECT_EQ(sky->SkyColorAt(up, 0.0), fog) << "the conditions' fog";
    sky->conditionsFog = false;
    sky->disablePerCloudFog = true;
    EXPECT_EQ(sky->SkyColorAt(up, 0.0), fog) << "no fog of the clouds' own";
    // disablePerCloudFog is still true here, so black rather than the fog colour proves that
    // infrared takes precedence.
    sky->infrared = true;
    EXPECT_EQ(sky->SkyColorAt(up, 0.0), Color(0.0f, 0.0f, 0.0f, 1.0f)) << "infrared comes first";
}

TEST_F(AnalyticSkyTest, TheStreamsToneMapperIsTheOneTheSkyAdapts)
{
    auto sky = MakeSky(12);
    Welkara::ToneMapper* toneMapper = stream_.GetToneMapper();
    ASSERT_EQ(sky->GetToneMapper(), toneMapper);
    // Copied before the night update, because the same tone mapper object is adapted again and its
    // noon value is then gone.
    const double noon = toneMapper->GetPhotopicAdaptation();
    SetTime(*sky, 23, 0);
    sky->Update(100.0);
    EXPECT_LT(toneMapper->GetPhotopicAdaptation(), noon * 1e-3) << "adapted to the night, noon " << noon;

    // A sky without a stream keeps a tone mapper of its own.
    AnalyticSky alone(nullptr, nullptr);
    EXPECT_NE(alone.GetToneMapper(), nullptr);
    EXPECT_NE(alone.GetToneMapper(), toneMapper);
}

TEST_F(AnalyticSkyTest, HazeParametersPreferTheFogOverrideThenTheHaze)
{
    AnalyticSky sky(nullptr, &stream_);
    Color color;
    // Starting values that none of the expected results share, so a query that failed to write its
    // outputs would be noticed.
    double density = -1.0, distance = -1.0;
    sky.GetHazeParameters(&color, &density, &distance);
    EXPECT_EQ(color, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(density, 0.0);
    EXPECT_EQ(distance, 1e20);

    // Mind the argument order: SetHaze and GetHaze put distance before density, GetHazeParameters
    // puts density before distance. All are doubles, so the compiler accepts a swap.
    sky.SetHaze(Color(0.5f, 0.5f, 0.5f, 1.0f), 2000.0, 0.3);
    sky.GetHazeParameters(&color, &density, &distance);
    EXPECT_EQ(color, Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(density, 0.3);
    EXPECT_EQ(distance, 2000.0);
    Color saved;
    sky.GetHaze(&saved, &distance, &density);
    EXPECT_EQ(distance, 2000.0);
    EXPECT_EQ(density, 0.3);

    // Without a back-end the fog colour is black; a negative override has density 1.
    sky.SetFogDistanceOverride(-500.0);
    sky.GetHazeParameters(&color, &density, &distance);
    EXPECT_EQ(color, Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(density, 1.0);
    EXPECT_EQ(distance, -500.0);
}

TEST_F(AnalyticSkyTest, SkyBoxGridFollowsTheResolution)
{
    AnalyticSky sky(nullptr, &stream_);
    EXPECT_EQ(sky.rows, 4);
    EXPECT_EQ(sky.cols, 4);
    // The general count is (n + 1) * (n - 1) * 2 - 2, here 5 * 3 * 2 - 2 = 28.
    EXPECT_EQ(sky.indexCount, 28);
    // Four columns or rows leave three gaps across the full size, about 333.3 each.
    EXPECT_DOUBLE_EQ(sky.rowStep, 1000.0 / 3);
    EXPECT_DOUBLE_EQ(sky.upperRowStep, 250.0);
    EXPECT_DOUBLE_EQ(sky.halfSize, 500.0);
}

TEST_F(AnalyticSkyTest, SkyBoxBuffersHoldTheStripAndTheFaces)
{
    WelkaraTest::RecordingBackendFolder folder("AnalyticSkyBuffers");
    // The recording back-end has to be installed before InitRenderer, which in turn comes before
    // the sky, since the sky makes its buffers while being constructed.
    folder.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kOpenGLModule);
    Welkara::ThreadCameraStreamData stream(true, 1.0, false);
    ASSERT_EQ(stream.InitRenderer(0, true, nullptr, false), 0);
    Configuration::Set("sky-box-y-offset", "10");
    AnalyticSky sky(nullptr, &stream);

    ASSERT_NE(sky.indexBuffer, nullptr);
    ASSERT_TRUE(sky.indexBuffer->Lock());
    const unsigned* indices = sky.indexBuffer->GetIndices();
    ASSERT_NE(indices, nullptr);
    // The indices are copied out while the buffer is locked, so the comparison does not depend on
    // the pointer after Unlock.
    const std::vector<unsigned> strip(indices, indices + sky.indexCount);
    sky.indexBuffer->Unlock();
    // Each of the three bands zigzags between two rows with 8 indices. Between bands the last
    // index is repeated and the next band's first one is added ahead, as in 7, 4; the triangles
    // this makes have no area and draw nothing. That is 3 * 8 + 2 * 2 = 28.
    const std::vector<unsigned> expected = {0, 4, 1, 5, 2, 6, 3, 7, 7, 4,  4,  8,  5,  9,
                                            6, 10, 7, 11, 11, 8, 8, 12, 9, 13, 10, 14, 11, 15};
    EXPECT_EQ(strip, expected);

    // Face 2 (north), row 2, column 1: x = 1000/3 - 500, height 250 + 1, z = -500.
    std::vector<Welkara::Vertex> vertices(16);
    ASSERT_TRUE(sky.faceVertexBuffers[2]->Read(0, vertices.data(), 16));
    // Vertices are stored row by row, so row 2, column 1 is number 9.
    const Welkara::Vertex& v = vertices[2 * 4 + 1];
    EXPECT_FLOAT_EQ(v.x, static_cast<float>(1000.0 / 3 - 500));
    EXPECT_FLOAT_EQ(v.y, 251.0f + 10.0f) << "the vertical offset is added to the vertex";
    EXPECT_FLOAT_EQ(v.z, -500.0f);
    // Kept positions are packed three floats to a vertex; 9 * 3 + 1 = 28 is the height of that
    // same vertex.
    EXPECT_FLOAT_EQ(sky.facePositions[2][(2 * 4 + 1) * 3 + 1], 251.0f) << "but not to the kept position";
    // The texture coordinate is the height of the unit direction, taken without the vertical
    // offset: 251 / 583.8, about 0.43. Using the shifted 261 would fail here.
    Vector3 n(v.x, 251.0, v.z);
    n.Normalize();
    EXPECT_FLOAT_EQ(v.u, static_cast<float>(n.y));
    EXPECT_FLOAT_EQ(v.w, 1.0f);
    EXPECT_FLOAT_EQ(v.r, 1.0f);
    EXPECT_FLOAT_EQ(v.g, 0.0f);
    // Below the horizon the coordinate stays just above 0.
    ASSERT_TRUE(sky.faceVertexBuffers[1]->Read(0, vertices.data(), 16));
    // Vertex 5 is row 1, column 1, at height -500 before the offset of 10. Its direction points
    // down, so the coordinate is held at 1e-10 instead of going negative.
    EXPECT_FLOAT_EQ(vertices[5].u, 1e-10f);
    EXPECT_FLOAT_EQ(vertices[5].y, -490.0f);
}

TEST_F(AnalyticSkyTest, AResolutionOutsideItsRangeIsRefusedOnceAndTheDefaultBuilt)
{
    // 2147483647 ended the host on bad_array_new_length, 46341 overflowed the
    // index count into endless diagnostics, 20000 took 3.26 GB; below 3 the
    // spacing divides by zero.
    WelkaraTest::RecordingBackendFolder folder("AnalyticSkyResolution");
    folder.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kOpenGLModule);
    Welkara::ThreadCameraStreamData stream(true, 1.0, false);
    ASSERT_EQ(stream.InitRenderer(0, true, nullptr, false), 0);
    // Checks the sky's fields against the buffers really created. A failed ASSERT leaves just this
    // lambda, so the caller carries on with its next value.
    const auto expectGrid = [&](const AnalyticSky& sky, int n) {
        EXPECT_EQ(sky.rows, n);
        EXPECT_EQ(sky.cols, n);
        EXPECT_EQ(sky.indexCount, (n + 1) * (n - 1) * 2 - 2);
        ASSERT_NE(sky.indexBuffer, nullptr);
        EXPECT_EQ(sky.indexBuffer->GetCount(), sky.indexCount);
        for (auto* buffer : sky.faceVertexBuffers) {
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->GetCount(), n * n);
        }
    };
    // 257 and 2 lie directly outside the limits, and abc is no number at all. The values are kept
    // as text because the message quotes them as they were written.
    for (const std::string value : {"2147483647", "46341", "20000", "257", "2", "0", "-1", "abc"}) {
        SCOPED_TRACE(value);
        Configuration::Set("sky-box-resolution", value.c_str());
        // A new capture for each value keeps its messages apart. Two skies yield one line, yet the
        // next bad value is reported again, so the suppression goes by value and not once for the
        // process.
        TestSupport::MessageCapture messages;
        // Each stream's sky reads it: one line says so.
        for (int streams = 0; streams < 2; ++streams) {
            AnalyticSky sky(nullptr, &stream);
            expectGrid(sky, 32);
        }
        EXPECT_EQ(messages.debug,
                  std::vector<std::string>{"Welkara: sky-box-resolution must be from 3 to 256 (got " + value +
                                           "); using 32.\n"});
    }
    // Both limits are themselves accepted: 3 gives 4 * 2 * 2 - 2 = 14 indices and 256 gives 257 *
    // 255 * 2 - 2 = 131068, without a message.
    for (int n : {3, 256}) {
        SCOPED_TRACE(n);
        Configuration::Set("sky-box-resolution", std::to_string(n).c_str());
        TestSupport::MessageCapture messages;
        AnalyticSky sky(nullptr, &stream);
        expectGrid(sky, n);
        EXPECT_TRUE(messages.debug.empty()) << messages.DebugText();
    }
}

} // namespace
