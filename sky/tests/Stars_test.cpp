// The sky's stars over the recording back-end: the catalogue they start
// from, when the ephemeris' time makes them rebuild their star and planet
// vertices, and the calls of their draw with and without the star program.
#include "model/StarCatalogue.h"
#include "model/StarField.h"
#include "model/StarShader.h"
#include "model/Stars.h"
#include "support/RecordingBackend.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Location.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Welkara::Configuration;
using Welkara::StarField;
using Welkara::Stars;
using Welkara::Vertex;

// Index of a virtual operation in its class's table (Itanium ABI: a pointer to
// a virtual member holds 1 + its byte offset in the table).
template <typename F>
long VirtualSlot(F member)
{
    // The layout is a pair of words, the function part and the adjustment to this. The cast to
    // long below relies on that size.
    static_assert(sizeof(F) == 2 * sizeof(long), "Itanium member-pointer layout");
    long raw[2];
    // Copied byte by byte, since a member pointer can't be cast to an integer.
    std::memcpy(raw, &member, sizeof raw);
    EXPECT_EQ(raw[0] & 1, 1) << "not virtual";
    // With 8-byte pointers, a stored 1 gives slot 0 and a stored 9 gives slot 1.
    return (raw[0] - 1) / static_cast<long>(sizeof(void*));
}

TEST(StarsInterface, LoadCatalogIsTheFirstVirtualOperation)
{
    // Code that calls through the table finds the operation by its position. Any virtual member
    // declared ahead of it, a destructor included, would move it from slot 0.
    EXPECT_EQ(VirtualSlot(&Stars::LoadCatalog), 0);
}

// A catalogue of three stars: a bright fast mover, a magnitude-3 star and a faint one.
const char* const kSmallCatalogue =
    "1.0,0.5,0.25,255,200,100,0.001,-0.0005\n"
    "3.0,2.0,-0.5,10,20,30,0,0\n"
    "6.5,4.0,1.0,255,255,255,0,0\n";

// Wires Stars to a renderer that records its calls. A test calls Start first, then writes
// resources and sets keys, then calls MakeStars; SetDate and Draw drive the object from there.
class StarsTest : public ::testing::Test {
protected:
    // Named after the running test, so the tests don't share modules or catalogue files.
    StarsTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        Configuration::Clear();
        camera_.SetPerspective(1.0, 10000.0, 1.5, 1.2, 0.0f, 1.0f, false);
        camera_.SetModelview(Welkara::Matrix4(1, 0, 0, 5, 0, 1, 0, -20, 0, 0, 1, 7, 0, 0, 0, 1));
        SetDate(2011, 8, 22, 0);
    }
    ~StarsTest() override
    {
        // Stars was built on the addresses of the stream and the ephemeris, so it goes first. Left
        // to the members' own order, ephemeris_ would be destroyed before stars_, being declared
        // after it.
        stars_.reset();
        stream_.reset();
        Configuration::Clear();
    }

    // A stream over the recording module of a renderer type, whose star
    // program fails to load when asked.
    void Start(int type = 0, bool starProgram = true)
    {
        const char* module = type == 5 ? WelkaraTest::kOpenGL32Module : WelkaraTest::kOpenGLModule;
        // The module has to be in place before InitRenderer loads it, and its control block is
        // fetched only after that.
        folder_.Install(WELKARA_RECORDING_MODULE, module);
        stream_.reset(new Welkara::ThreadCameraStreamData(true, 1.0, false));
        ASSERT_EQ(stream_->InitRenderer(type, true, nullptr, false), 0);
        control_ = folder_.Control(module);
        ASSERT_NE(control_, nullptr);
        control_->failingShaders.clear();
        // This must happen before MakeStars, because the vertices it builds already depend on
        // whether the program loaded.
        if (!starProgram) control_->failingShaders.push_back("Shaders/Stars.cg");
    }

    Stars& MakeStars()
    {
        // The constructor reads the configuration, so keys set later don't reach this object. A
        // second call destroys the earlier Stars, and references returned before then dangle.
        stars_.reset(new Stars(&ephemeris_, nullptr, stream_.get()));
        return *stars_;
    }

    void WriteResource(const std::string& name, const std::string& text)
    {
        const std::string module = folder_.ModulePath(WelkaraTest::kOpenGLModule);
        // Resources belong in the folder above the VC14 part of the module's path, so the path is
        // cut there.
        TestSupport::WriteFile(module.substr(0, module.find("VC14/")) + name, text);
    }

    void SetDate(int year, int month, int day, int hour)
    {
        Welkara::LocalTime time;
        time.SetYear(year);
        time.SetMonth(month);
        time.SetDay(day);
        time.SetHour(hour);
        time.SetMinute(0);
        time.SetSeconds(0.0);
        // With zone 0 and no daylight saving the hour is universal time, so the dates in the tests
        // aren't shifted.
        time.SetTimeZone(0.0);
        time.SetDaylightSavingsTime(false);
        ephemeris_.Update(time, Welkara::Location(), true);
    }

    std::vector<std::string> Draw(float lightPollution = 0.0f, bool geocentric = false)
    {
        // Emptied first, so the returned list holds this draw's calls and nothing from the
        // construction.
        control_->calls.clear();
        EXPECT_TRUE(stars_->Draw(Stars::Haze(), geocentric, lightPollution, 1.0f, 0, &camera_,
                                 Welkara::BillboardMatrixSource(&camera_)));
        return control_->calls;
    }

    static std::vector<Vertex> Read(Welkara::VertexBuffer* buffer)
    {
        std::vector<Vertex> vertices(buffer->GetCount());
        EXPECT_TRUE(buffer->Read(0, vertices.data(), buffer->GetCount()));
        return vertices;
    }

    static long IndexOf(const std::vector<std::string>& calls, const std::string& call)
    {
        // Gives the first match, and -1 for none, so a result of 0 or more means the call was
        // made.
        for (long i = 0; i < static_cast<long>(calls.size()); ++i)
            if (calls[i] == call) return i;
        return -1;
    }

    static std::vector<std::string> WithPrefix(const std::vector<std::string>& calls, const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
        return out;
    }

    WelkaraTest::RecordingBackendFolder folder_;
    // Not owned: it belongs to the loaded module and is null until Start has run.
    WelkaraRecording::Control* control_ = nullptr;
    std::unique_ptr<Welkara::ThreadCameraStreamData> stream_;
    std::unique_ptr<Stars> stars_;
    Welkara::Ephemeris ephemeris_;
    Welkara::Camera camera_{true};
};

TEST_F(StarsTest, BuiltInCatalogueServesWithoutAUsableFile)
{
    Start();
    // The null entry means no key at all. Its cast gives the braced list a single element type.
    for (const char* file : {static_cast<const char*>(nullptr), "none", "missing.csv"}) {
        Configuration::Clear();
        if (file) Configuration::Set("star-catalog-file", file);
        Stars& stars = MakeStars();
        EXPECT_TRUE(stars.GetCatalogue()->IsBuiltIn()) << (file ? file : "no key");
        EXPECT_EQ(stars.GetRecordCount(), 1572);
        EXPECT_EQ(stars.GetVisibleCount(), 1572);
        EXPECT_EQ(stars.GetStarBuffer()->GetCount(), 1572);
        EXPECT_EQ(stars.GetPlanetBuffer()->GetCount(), Stars::kPlanetCount);
    }
}

TEST_F(StarsTest, CatalogueFileAndMagnitudeLimitChooseTheVisibleStars)
{
    Start();
    WriteResource("stars.csv", kSmallCatalogue);
    Configuration::Set("star-catalog-file", "stars.csv");
    Configuration::Set("minimum-star-magnitude", "3");
    Stars& stars = MakeStars();
    EXPECT_FALSE(stars.GetCatalogue()->IsBuiltIn());
    EXPECT_EQ(stars.GetRecordCount(), 3);
    // The limit is strict: of magnitudes 1.0, 3.0 and 6.5 only the first is below 3.
    EXPECT_EQ(stars.GetVisibleCount(), 1) << "only stars brighter than 3";
    const std::vector<Vertex> vertices = Read(stars.GetStarBuffer());
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_FLOAT_EQ(vertices[0].u, 1.0f);

    // The built-in table down to magnitude 3, and back to the file.
    Configuration::Clear();
    Configuration::Set("minimum-star-magnitude", "3");
    Stars& builtIn = MakeStars();
    EXPECT_EQ(builtIn.GetVisibleCount(), builtIn.GetCatalogue()->CountBrighterThan(3.0));
    EXPECT_GT(builtIn.GetVisibleCount(), 100);
    EXPECT_LT(builtIn.GetVisibleCount(), 300);
    EXPECT_TRUE(builtIn.LoadCatalog("stars.csv"));
    // The limit of 3 is still in force after the new file is loaded, so one of its three stars is
    // visible.
    EXPECT_EQ(builtIn.GetVisibleCount(), 1);
    EXPECT_EQ(builtIn.GetStarBuffer()->GetCount(), 1) << "the buffer follows the records";
    EXPECT_FALSE(builtIn.LoadCatalog(nullptr));
    EXPECT_FALSE(builtIn.LoadCatalog("missing.csv"));
    // The count of 3 includes the hidden stars and comes from the last load that worked.
    EXPECT_EQ(builtIn.GetRecordCount(), 3) << "a failed load keeps the records";
}

TEST_F(StarsTest, StarVerticesCarryMagnitudeBrightnessAndColourForTheProgram)
{
    Start();
    WriteResource("stars.csv", kSmallCatalogue);
    Configuration::Set("star-catalog-file", "stars.csv");
    // Added to the magnitude before the brightness is worked out: 3.0 becomes 3.5, and 0.05 *
    // exp(-0.921 * 3.5) is about 0.002.
    Configuration::Set("star-magnitude-adjustment", "0.5");
    // Stars lie at half the box size, so the radius is 100 here. The tests without this key expect
    // 50.
    Configuration::Set("sky-box-size", "200");
    Stars& stars = MakeStars();
    const std::vector<Vertex> vertices = Read(stars.GetStarBuffer());
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_FLOAT_EQ(vertices[1].u, 3.5f);
    EXPECT_FLOAT_EQ(vertices[1].v, static_cast<float>(0.05 * std::exp(-0.921 * 3.5)));
    EXPECT_FLOAT_EQ(vertices[1].r, 10.0f / 255.0f);
    EXPECT_FLOAT_EQ(vertices[1].a, 1.0f);
    double expected[3];
    // This star has no proper motion, so the position doesn't depend on the time passed in.
    StarField::Position({3.0, 2.0, -0.5, 10, 20, 30, 0.0, 0.0}, ephemeris_.centuriesTT, 100.0, expected);
    EXPECT_NEAR(vertices[1].x, expected[0], 1e-4);
    EXPECT_NEAR(vertices[1].z, expected[2], 1e-4);
    EXPECT_NEAR(std::sqrt(vertices[1].x * vertices[1].x + vertices[1].y * vertices[1].y + vertices[1].z * vertices[1].z),
                100.0, 1e-3);
}

TEST_F(StarsTest, WithoutTheProgramStarsAndPlanetsAreGreyPoints)
{
    Start(0, false);
    WriteResource("stars.csv", kSmallCatalogue);
    Configuration::Set("star-catalog-file", "stars.csv");
    Stars& stars = MakeStars();
    const std::vector<Vertex> vertices = Read(stars.GetStarBuffer());
    EXPECT_FLOAT_EQ(vertices[1].r, 1.0f) << "magnitude 3 is full grey";
    EXPECT_FLOAT_EQ(vertices[1].b, 1.0f);
    // The grey level is exp(0.921 * (3 - magnitude)). Two magnitudes brighter gives about 6.3,
    // which the vertex keeps without being held at 1.
    EXPECT_NEAR(vertices[0].g, std::exp(0.921 * 2.0), 1e-4);

    const std::vector<std::string> calls = Draw();
    EXPECT_GE(IndexOf(calls, "EnableBlending(1,1,ptr)"), 0) << "added to the sky, as with the program";
    EXPECT_EQ(WithPrefix(calls, "BindShader(").size(), 0u);
    EXPECT_EQ(WithPrefix(calls, "SetConstant").size(), 0u);

    // Read after the draw, since the planets are placed by the first draw and not by the
    // constructor.
    const std::vector<Vertex> planets = Read(stars.GetPlanetBuffer());
    for (int i : {0, 1, 3, 4, 5}) {
        double ra = 0.0, dec = 0.0, m = 0.0;
        ephemeris_.GetPlanet(i, &ra, &dec, &m);
        // Five magnitudes make a factor of 100, with magnitude 0 at 1.
        const double b = std::pow(100.0, -m / 5.0);
        // Compresses the range so that faint planets stay visible: brightness 1 gives about 0.98
        // and 0.01 gives about 0.15.
        const double grey = std::fmin(1.0, b / (std::pow(b, 2.0 / 3.0) + 0.02));
        EXPECT_NEAR(planets[i].r, grey, 1e-6) << i;
        EXPECT_FLOAT_EQ(planets[i].a, 1.0f) << i;
    }
    EXPECT_FLOAT_EQ(planets[2].a, 0.0f) << "the Earth stays black and transparent";
}

TEST_F(StarsTest, StarsRebuildOncePerYearAndPlanetsOncePerDayEitherWay)
{
    Start();
    WriteResource("stars.csv", kSmallCatalogue);
    Configuration::Set("star-catalog-file", "stars.csv");
    Stars& stars = MakeStars();
    const double built = ephemeris_.centuriesTT;
    EXPECT_DOUBLE_EQ(stars.GetLastStarUpdate(), built);
    // Kept from the first build, to compare with the position after the last rebuild.
    const float fastMoverX = Read(stars.GetStarBuffer())[0].x;

    // A date to draw at, and whether that draw should rebuild the stars and the planets.
    struct Step {
        int year, month, day, hour;
        bool stars, planets;
    };
    const Step steps[] = {
        {2011, 8, 22, 0, false, true},   // the first draw places the planets
        {2011, 8, 22, 12, false, false}, // half a day
        {2011, 8, 24, 0, false, true},   // two days
        {2012, 6, 1, 0, false, true},    // under a year since the stars were built
        {2012, 9, 1, 0, true, true},     // over a year
        {2010, 6, 1, 0, true, true},     // backwards by more than a year
        {2010, 5, 30, 0, false, true},   // backwards by two days
        {2010, 5, 29, 0, false, false},  // one calendar day is a little under 1/36500 century
    };
    // Each step is measured from the last rebuild, not from the last draw. The planets' update
    // time is not yet the ephemeris' time here, so even the first step, on the same date, must
    // change it.
    double lastStars = built, lastPlanets = stars.GetLastPlanetUpdate();
    for (const Step& step : steps) {
        SetDate(step.year, step.month, step.day, step.hour);
        Draw();
        const std::string when = std::to_string(step.year) + "-" + std::to_string(step.month) + "-" +
                                 std::to_string(step.day) + " " + std::to_string(step.hour) + "h";
        EXPECT_EQ(stars.GetLastStarUpdate() != lastStars, step.stars) << when;
        EXPECT_EQ(stars.GetLastPlanetUpdate() != lastPlanets, step.planets) << when;
        lastStars = stars.GetLastStarUpdate();
        lastPlanets = stars.GetLastPlanetUpdate();
    }
    // Proper motion moved the fast star by the years between the builds.
    double expected[3];
    // The last star rebuild was the one on 1 June 2010, about 1.2 years before the first build. At
    // 0.001 radian a year on a radius of 50, x moves by about 0.02, well above the 1e-3 asked for
    // below.
    StarField::Position({1.0, 0.5, 0.25, 255, 200, 100, 0.001, -0.0005}, lastStars, 50.0, expected);
    const float movedX = Read(stars.GetStarBuffer())[0].x;
    EXPECT_NEAR(movedX, expected[0], 1e-4);
    EXPECT_GT(std::fabs(movedX - fastMoverX), 1e-3);
}

TEST_F(StarsTest, PlanetsArePlacedAtTheFirstDrawEvenWithinADayOfTheBuild)
{
    Start();
    SetDate(2000, 1, 1, 12); // J2000: the ephemeris' time is within a day of 0
    Stars& stars = MakeStars();
    // Makes sure the case is the intended one: with the time this close to 0, comparing it with a
    // last update of 0 would find no day gone by.
    ASSERT_LT(std::fabs(ephemeris_.centuriesTT), Stars::kPlanetRebuildInterval);
    Draw();
    const std::vector<Vertex> planets = Read(stars.GetPlanetBuffer());
    for (int i : {0, 1, 3, 4, 5}) {
        double ra = 0.0, dec = 0.0, m = 0.0;
        ephemeris_.GetPlanet(i, &ra, &dec, &m);
        // The planets share the stars' sphere, with radius 50 for the default box.
        EXPECT_NEAR(planets[i].x, std::cos(ra) * std::cos(dec) * 50.0, 1e-4) << i;
        EXPECT_NEAR(planets[i].z, std::sin(dec) * 50.0, 1e-4) << i;
        EXPECT_FLOAT_EQ(planets[i].u, static_cast<float>(m)) << i;
        EXPECT_FLOAT_EQ(planets[i].w, 1.0f) << i;
    }
    // Index 2 is the Earth, which puts Mars at 3.
    EXPECT_FLOAT_EQ(planets[3].g, 153.0f / 255.0f) << "Mars is orange";
    EXPECT_FLOAT_EQ(planets[4].g, 1.0f);
}

TEST_F(StarsTest, DrawSetsTheStarProgramConstantsByNameAndDrawsTwoPointSets)
{
    Start(0);
    Configuration::Set("minimum-star-magnitude", "3");
    Configuration::Set("star-point-size", "2.5");
    Stars& stars = MakeStars();
    const std::vector<std::string> calls = Draw();
    const std::string visible = std::to_string(stars.GetVisibleCount());

    for (const char* call : {"EnableBackfaceCulling(false,ptr)", "EnableTexture2D(false,ptr)",
                             "EnableBlending(1,1,ptr)", "BindShader(ptr,ptr)"})
        EXPECT_GE(IndexOf(calls, call), 0) << call;
    std::vector<std::string> constants;
    // The name stands between the first and the last comma of the recorded call.
    for (const std::string& call : WithPrefix(calls, "SetConstant"))
        constants.push_back(call.substr(call.find(',') + 1, call.rfind(',') - call.find(',') - 1));
    // The whole list is compared, so a missing constant, an extra one or a change of order fails.
    EXPECT_EQ(constants, (std::vector<std::string>{"wk_outputScale", "wk_fog", "wk_fogDistance", "wk_up",
                                                   "wk_modelViewProj", "wk_modelView", "wk_invBasis",
                                                   "wk_equatorialToHorizon"}));
    // The first set is the visible stars and the second all six planet vertices, the transparent
    // Earth among them. Both use the configured point size.
    EXPECT_EQ(WithPrefix(calls, "DrawPoints("),
              (std::vector<std::string>{"DrawPoints(2.5," + visible + ",0,ptr)", "DrawPoints(2.5,6,0,ptr)"}));
    // Both point sets must be drawn before the program is unbound, and blending is switched off
    // after that, as the last call.
    const long unbind = IndexOf(calls, "UnbindShader(ptr)");
    EXPECT_GT(unbind, IndexOf(calls, "DrawPoints(2.5,6,0,ptr)"));
    EXPECT_GT(IndexOf(calls, "DisableBlending(ptr)"), unbind);
    EXPECT_EQ(calls.back().compare(0, 16, "DisableBlending("), 0);
}

TEST_F(StarsTest, OpenGL32SetsTheConstantsAtTheirCachedLocations)
{
    Start(5);
    MakeStars();
    const std::vector<std::string> calls = Draw(0.01f, true);
    // The opening bracket matters: without it the prefix would also match the AtLocation calls
    // counted next.
    EXPECT_EQ(WithPrefix(calls, "SetConstantVector4(").size(), 0u);
    EXPECT_EQ(WithPrefix(calls, "SetConstantVector4AtLocation(").size(), 4u);
    // Four vectors and four matrices make the same eight constants that the other renderer sets by
    // name. The geocentric draw with light pollution doesn't change their number.
    EXPECT_EQ(WithPrefix(calls, "SetConstantMatrix4AtLocation(").size(), 4u);
}

} // namespace
