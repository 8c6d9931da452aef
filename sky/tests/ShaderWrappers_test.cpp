// The sky shader wrappers over the recording back-end: which programs they
// load, the fallback to the simple sky program, where constant locations are
// looked up, and the constant bracket.
#include "clouds/precipitation/PrecipitationShaderConstantLocations.h"
#include "clouds/stratiform/CirrusShader.h"
#include "clouds/stratiform/StratusShader.h"
#include "clouds/stratocumulus/StratocumulusShaders.h"
#include "core/BillboardShaderConstantLocations.h"
#include "model/GlareShader.h"
#include "model/SkyShaders.h"
#include "model/StarShader.h"
#include "model/effects/AtmosphereFromSpaceShader.h"
#include "model/effects/FlareShader.h"
#include "support/RecordingBackend.h"

#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ScopedConstantPrep.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Welkara::Renderer;
using Welkara::SkyShaders;
using Strings = std::vector<std::string>;

// Covers the types used in this file: 0 and 5 are the OpenGL ones, and 2 falls to the default.
const char* ModuleOfType(int type)
{
    switch (type) {
    case 0: return WelkaraTest::kOpenGLModule;
    case 5: return WelkaraTest::kOpenGL32Module;
    default: return WelkaraTest::kDirectX11Module;
    }
}

// A Renderer of one type over the recording module, with the calls of its
// initialisation cleared.
class ShaderWrapperTest : public ::testing::Test {
protected:
    ShaderWrapperTest() : folder_(FolderName()) { Welkara::Configuration::Clear(); }

    // The name of a parameterised test ends in a slash and an index, such as /0, which would
    // otherwise make a nested folder. It is static because it runs before the fixture's members
    // exist.
    static std::string FolderName()
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        return name;
    }

    // Call this first in a test. The module has to be loaded before its control record can be
    // fetched, and the log is emptied last so that tests see only the calls of the wrappers they
    // build.
    void Start(int type)
    {
        folder_.Install(WELKARA_RECORDING_MODULE, ModuleOfType(type));
        renderer_ = std::make_unique<Renderer>(nullptr);
        void* context = nullptr;
        ASSERT_EQ(renderer_->Initialize(type, true, nullptr, &context, false, false), Renderer::kOk);
        control_ = folder_.Control(ModuleOfType(type));
        ASSERT_NE(control_, nullptr);
        control_->calls.clear();
        control_->shaderDefines.clear();
    }

    // The first argument of every call of that name, in order.
    Strings FirstArguments(const std::string& name) const
    {
        Strings out;
        for (const std::string& call : control_->calls) {
            // The parenthesis is part of the match, so a name that merely begins another does not
            // count. For LoadShaderFromFile the argument starts at 18 + 1 = 19 and ends before the
            // first comma or closing parenthesis.
            if (call.compare(0, name.size() + 1, name + "(") != 0) continue;
            const std::size_t start = name.size() + 1;
            out.push_back(call.substr(start, call.find_first_of(",)", start) - start));
        }
        return out;
    }
    Strings LoadedFiles() const { return FirstArguments("LoadShaderFromFile"); }

    // The names looked up, in order.
    Strings LookedUpNames() const
    {
        Strings out;
        // The prefix with its parenthesis is 20 characters long. In
        // GetConstantLocation(ptr,wk_fog) the comma is at 23 of 31 characters, so 31 - 23 - 2 = 6
        // characters are taken, which leaves out the closing parenthesis.
        for (const std::string& call : control_->calls)
            if (call.compare(0, 20, "GetConstantLocation(") == 0)
                out.push_back(call.substr(call.find(',') + 1, call.size() - call.find(',') - 2));
        return out;
    }

    // Members are destroyed in reverse order, so the Renderer releases the module before the
    // folder goes. The control record belongs to the module and is valid only while the Renderer
    // keeps it loaded.
    WelkaraTest::RecordingBackendFolder folder_;
    std::unique_ptr<Renderer> renderer_;
    WelkaraRecording::Control* control_ = nullptr;
};

// Works for any record with a static kNames array of kCount entries, so the tests need not repeat
// the names.
template <typename Record>
Strings NamesOf()
{
    return Strings(Record::kNames, Record::kNames + Record::kCount);
}

// Copies the kCount locations out, so that a whole record can be compared at once; -1 marks one
// that was not found or not looked up.
template <typename Record>
std::vector<int> Locations(const Record& record)
{
    return std::vector<int>(record.GetLocations(), record.GetLocations() + Record::kCount);
}

// Gives the locations expected from the recording back-end, which numbers its lookups:
// Sequence(60, 30) is 60 to 89, the third program's share.
std::vector<int> Sequence(int first, int count, int step = 1)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(first + i * step);
    return out;
}

TEST_F(ShaderWrapperTest, FullSkyLoadsFourProgramsWithNoDefinesAndFillsRecordsHosekWilkieFirst)
{
    Start(0);
    // Set before SkyShaders is built, because its constructor decides by this answer whether to
    // load the two lighter programs as well.
    control_->results["RasterizesOnHost"] = 0;
    {
        SkyShaders sky(renderer_.get(), 0);
        EXPECT_EQ(LoadedFiles(), (Strings{"Shaders/Sky-complex.cg", "Shaders/Sky-Hosek-Wilkie.cg", "Shaders/SkyHDR.cg",
                                          "Shaders/Sky-Hosek-Wilkie-HDR.cg"}));
        for (const std::string& call : control_->calls) {
            if (call.compare(0, 19, "LoadShaderFromFile(") == 0) {
                EXPECT_NE(call.find(",ptr,ptr)"), std::string::npos) << call; // a define list, though empty
            }
        }
        // Four empty lists: every program was compiled, and none with a define.
        EXPECT_EQ(control_->shaderDefines, std::vector<Strings>(4));
        EXPECT_EQ(sky.GetSimple(), 0);

        const std::vector<void*> programs = {sky.GetShader(0, false), sky.GetShader(0, true), sky.GetShader(1, false),
                                             sky.GetShader(1, true)};
        // Compares each program with all before it, so that no two slots share one.
        for (std::size_t i = 0; i < programs.size(); ++i) {
            EXPECT_NE(programs[i], nullptr);
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(programs[i], programs[j]);
        }
        EXPECT_EQ(sky.GetShader(2, true), sky.GetShader(0, true)); // any model but 1 is Preetham

        // 30 names per program; the recording back-end numbers lookups in call order.
        Strings expectedNames;
        for (int i = 0; i < 4; ++i)
            for (const std::string& name : NamesOf<Welkara::SkyShaderConstantLocations>()) expectedNames.push_back(name);
        EXPECT_EQ(LookedUpNames(), expectedNames);
        // The records are filled in another order than the programs are loaded. Model 1 comes
        // before model 0, and high range before low, so the low-range Preetham record comes last
        // with 90 to 119.
        EXPECT_EQ(Locations(*sky.GetConstantLocations(1, true)), Sequence(0, 30));
        EXPECT_EQ(Locations(*sky.GetConstantLocations(1, false)), Sequence(30, 30));
        EXPECT_EQ(Locations(*sky.GetConstantLocations(0, true)), Sequence(60, 30));
        EXPECT_EQ(Locations(*sky.GetConstantLocations(0, false)), Sequence(90, 30));
        EXPECT_EQ(sky.GetConstantLocations(0, false)->GetProgram(), sky.GetShader(0, false));
        EXPECT_FALSE(sky.GetConstantLocations(0, false)->NeedsLookup());
        EXPECT_EQ(control_->liveShaders, 4);
    }
    // The inner scope has ended, so the destructor has run: SkyShaders owns its programs and
    // deletes each of them once.
    EXPECT_EQ(control_->Count("DeleteShader"), 4);
    EXPECT_EQ(control_->liveShaders, 0);
}

TEST_F(ShaderWrapperTest, FullSkyOnAHostRasterizerLoadsTheLighterFormsAboveTheBand)
{
    Start(0);
    {
        SkyShaders sky(renderer_.get(), 0);
        EXPECT_EQ(LoadedFiles(), (Strings{"Shaders/Sky-complex.cg", "Shaders/Sky-Hosek-Wilkie.cg", "Shaders/SkyHDR.cg",
                                          "Shaders/Sky-Hosek-Wilkie-HDR.cg", "Shaders/Sky-Hosek-Wilkie.cg",
                                          "Shaders/Sky-Hosek-Wilkie.cg"}));
        // The last two loads compile the same file as the second. Only the defines set them apart,
        // so the file list alone would not show which is which.
        EXPECT_EQ(control_->shaderDefines, (std::vector<Strings>{{}, {}, {}, {}, {"SKY_ABOVE_BAND"},
                                                                {"SKY_ABOVE_BAND", "SKY_DAYLIGHT"}}));
        void* twilight = sky.GetAboveBandShader(1, false, false);
        void* daylight = sky.GetAboveBandShader(1, false, true);
        EXPECT_NE(twilight, nullptr);
        EXPECT_NE(daylight, nullptr);
        EXPECT_NE(twilight, daylight);
        // Neither of the lighter programs may be handed out in place of a full one.
        for (void* full : {sky.GetShader(1, false), sky.GetShader(0, false), sky.GetShader(1, true)}) {
            EXPECT_NE(twilight, full);
            EXPECT_NE(daylight, full);
        }
        // Each lighter program has a record of its own, since a location is valid only for the
        // program it was looked up in.
        EXPECT_EQ(sky.GetAboveBandConstantLocations(false)->GetProgram(), twilight);
        EXPECT_EQ(sky.GetAboveBandConstantLocations(true)->GetProgram(), daylight);
        // Only the low-range Hosek-Wilkie program has them.
        EXPECT_EQ(sky.GetAboveBandShader(0, false, true), nullptr);
        EXPECT_EQ(sky.GetAboveBandShader(1, true, true), nullptr);
        EXPECT_EQ(control_->liveShaders, 6);
    }
    EXPECT_EQ(control_->liveShaders, 0);

    // The simple sky has none.
    control_->calls.clear();
    SkyShaders simple(renderer_.get(), 1);
    EXPECT_EQ(LoadedFiles(), (Strings{"Shaders/Sky.cg", "Shaders/SkyHDR.cg", "Shaders/Sky-Hosek-Wilkie-HDR.cg"}));
    EXPECT_EQ(simple.GetAboveBandShader(1, false, true), nullptr);
}

TEST_F(ShaderWrapperTest, SimpleSkyLoadsOnlyTheSimpleAndHighRangePrograms)
{
    Start(0);
    SkyShaders sky(renderer_.get(), 1);
    EXPECT_EQ(LoadedFiles(), (Strings{"Shaders/Sky.cg", "Shaders/SkyHDR.cg", "Shaders/Sky-Hosek-Wilkie-HDR.cg"}));
    // The simple sky has no low-range program for model 1. Callers get null, and the record for
    // that slot stays at -1 throughout.
    EXPECT_EQ(sky.GetShader(1, false), nullptr);
    EXPECT_NE(sky.GetShader(0, false), nullptr);
    EXPECT_EQ(sky.GetSimple(), 1);
    EXPECT_EQ(Locations(*sky.GetConstantLocations(1, false)), std::vector<int>(30, -1));
    // Three programs with 30 names each; no lookup is made for the empty slot.
    EXPECT_EQ(control_->Count("GetConstantLocation"), 90);
}

// A missing full-featured low-range program switches to "Shaders/Sky.cg";
// a program that had loaded into the replaced slot is deleted, not leaked.
TEST_F(ShaderWrapperTest, MissingFullProgramFallsBackToSimpleSkyWithoutLeaking)
{
    Start(5);
    struct Case {
        // The files the back-end refuses to load in this case.
        Strings failing;
        bool deletesReplaced; // the null slot of a failed program reaches no back-end call
        bool hosekWilkieLowRange;
        // Programs alive after construction: the simple one and the two high-range ones make 3,
        // and a low-range Hosek-Wilkie program that loaded makes 4.
        int live;
    };
    const Case cases[] = {
        {{"Shaders/Sky-Hosek-Wilkie.cg"}, true, false, 3},
        {{"Shaders/Sky-complex.cg"}, false, true, 4},
        {{"Shaders/Sky-complex.cg", "Shaders/Sky-Hosek-Wilkie.cg"}, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing.back());
        control_->calls.clear();
        control_->failingShaders = c.failing;
        {
            SkyShaders sky(renderer_.get(), 0);
            Strings calls;
            for (const std::string& call : control_->calls) {
                const std::string name = call.substr(0, call.find('('));
                if (name != "LoadShaderFromFile" && name != "DeleteShader") continue;
                const std::size_t start = name.size() + 1;
                calls.push_back(name + ":" + call.substr(start, call.find_first_of(",)", start) - start));
            }
            // Both full programs are tried before the fallback is decided, even when the first one
            // has already failed.
            Strings expected = {"LoadShaderFromFile:Shaders/Sky-complex.cg",
                                "LoadShaderFromFile:Shaders/Sky-Hosek-Wilkie.cg"};
            // Only the Sky-complex program is replaced by the simple one. It needs deleting when
            // it had loaded, that is, when Hosek-Wilkie alone failed. No lighter forms follow, as
            // the sky is now the simple one.
            if (c.deletesReplaced) expected.push_back("DeleteShader:ptr");
            for (const char* file : {"Shaders/Sky.cg", "Shaders/SkyHDR.cg", "Shaders/Sky-Hosek-Wilkie-HDR.cg"})
                expected.push_back(std::string("LoadShaderFromFile:") + file);
            EXPECT_EQ(calls, expected);
            EXPECT_EQ(sky.GetSimple(), 1);
            EXPECT_NE(sky.GetShader(0, false), nullptr);
            EXPECT_EQ(sky.GetShader(1, false) != nullptr, c.hosekWilkieLowRange);
            EXPECT_EQ(control_->liveShaders, c.live);
        }
        // Also holds for the cases with an empty slot: destruction deletes what was loaded and
        // nothing twice.
        EXPECT_EQ(control_->liveShaders, 0);
    }
}

TEST_F(ShaderWrapperTest, EachWrapperLoadsItsOwnProgramWithNoDefines)
{
    Start(0);
    using Make = std::function<std::shared_ptr<void>(Renderer*)>;
    // The shared_ptr to void lets wrappers of different types sit in one table and still runs the
    // right destructor for each. AtmosphereFromSpaceShader appears twice because its flag selects
    // between two files.
    const std::pair<Make, std::string> cases[] = {
        {[](Renderer* r) { return std::make_shared<Welkara::FlareShader>(r); }, "Shaders/Flare.cg"},
        {[](Renderer* r) { return std::make_shared<Welkara::CirrusShader>(r); }, "Shaders/CirrusHDR.cg"},
        {[](Renderer* r) { return std::make_shared<Welkara::StratusShader>(r); }, "Shaders/Stratiform.cg"},
        {[](Renderer* r) { return std::make_shared<Welkara::StarShader>(r); }, "Shaders/Stars.cg"},
        {[](Renderer* r) { return std::make_shared<Welkara::GlareShader>(r); }, "Shaders/Glare.cg"},
        {[](Renderer* r) { return std::make_shared<Welkara::AtmosphereFromSpaceShader>(r, true); },
         "Shaders/Atmosphere.cg"},
        {[](Renderer* r) { return std::make_shared<Welkara::AtmosphereFromSpaceShader>(r, false); },
         "Shaders/Atmosphere-noshadow.cg"},
    };
    for (const auto& c : cases) {
        control_->calls.clear();
        control_->shaderDefines.clear();
        {
            std::shared_ptr<void> wrapper = c.first(renderer_.get());
            EXPECT_EQ(LoadedFiles(), Strings{c.second});
            // One load with an empty list of defines.
            EXPECT_EQ(control_->shaderDefines, std::vector<Strings>(1));
            EXPECT_EQ(control_->liveShaders, 1);
        }
        EXPECT_EQ(control_->liveShaders, 0) << c.second;
    }
}

TEST_F(ShaderWrapperTest, StratocumulusProgramsLoadOnFirstRequestOnlyAndFillTheirRecords)
{
    Start(0);
    // Only the high-range program fails, so one object shows both outcomes.
    control_->failingShaders = {"Shaders/StratocumulusHDR.cg"};
    {
        Welkara::StratocumulusShaders stratocumulus(renderer_.get());
        // Construction alone compiles nothing; a program that is never requested costs nothing.
        EXPECT_TRUE(control_->calls.empty());

        void* program = stratocumulus.GetShader();
        EXPECT_NE(program, nullptr);
        EXPECT_EQ(stratocumulus.GetShader(), program);
        EXPECT_EQ(LoadedFiles(), Strings{"Shaders/Stratocumulus.cg"});
        EXPECT_EQ(LookedUpNames(), NamesOf<Welkara::StratocumulusShaderConstantLocations>());
        EXPECT_EQ(Locations(stratocumulus.GetConstantLocations()),
                  Sequence(0, Welkara::StratocumulusShaderConstantLocations::kCount));
        // The two programs are independent: loading the first leaves the high-range record
        // unfilled.
        EXPECT_EQ(Locations(stratocumulus.GetHDRConstantLocations()), std::vector<int>(Welkara::StratocumulusShaderConstantLocations::kCount, -1));

        // A failed program stays null and is not compiled again.
        EXPECT_EQ(stratocumulus.GetHDRShader(), nullptr);
        EXPECT_EQ(stratocumulus.GetHDRShader(), nullptr);
        // The high-range file appears once despite two requests. The attempt itself is remembered,
        // not just its success; otherwise a broken program would be compiled again on each
        // request.
        EXPECT_EQ(LoadedFiles(), (Strings{"Shaders/Stratocumulus.cg", "Shaders/StratocumulusHDR.cg"}));
        EXPECT_EQ(Locations(stratocumulus.GetHDRConstantLocations()), std::vector<int>(Welkara::StratocumulusShaderConstantLocations::kCount, -1));
    }
    EXPECT_EQ(control_->liveShaders, 0);
}

// Which records are filled on each renderer type: OpenGL types only, and the
// star record on type 5 only.
class ConstantLocationTypeTest : public ShaderWrapperTest, public ::testing::WithParamInterface<int> {};

TEST_P(ConstantLocationTypeTest, RecordsAreFilledOnlyWhereTheTypeSetsConstantsByLocation)
{
    const int type = GetParam();
    Start(type);
    // A GPU: the sky's four programs without the lighter forms a rasterizer
    // on the host takes.
    control_->results["RasterizesOnHost"] = 0;
    const bool openGL = type == 0 || type == 5;

    // The order of construction matters: the back-end numbers lookups as they come, and the
    // expected names below follow the same order.
    Welkara::FlareShader flare(renderer_.get());
    Welkara::CirrusShader cirrus(renderer_.get());
    Welkara::StratusShader stratus(renderer_.get());
    Welkara::StarShader stars(renderer_.get());
    Welkara::StratocumulusShaders stratocumulus(renderer_.get());
    // These programs load on request, so without this call their record would have no lookups
    // here.
    stratocumulus.GetShader();
    SkyShaders sky(renderer_.get(), 0);

    Strings expected;
    auto add = [&expected](const Strings& names) { expected.insert(expected.end(), names.begin(), names.end()); };
    if (openGL) {
        add(NamesOf<Welkara::FlareShaderConstantLocations>());
        add(NamesOf<Welkara::CirrusShaderConstantLocations>());
        add(NamesOf<Welkara::StratusShaderConstants>());
    }
    // The stars come after stratus and before stratocumulus, as in the construction above, so on
    // type 5 the later records shift by 8.
    if (type == 5) add(NamesOf<Welkara::StarShaderConstantLocations>());
    if (openGL) {
        add(NamesOf<Welkara::StratocumulusShaderConstantLocations>());
        for (int i = 0; i < 4; ++i) add(NamesOf<Welkara::SkyShaderConstantLocations>());
    }
    EXPECT_EQ(LookedUpNames(), expected);

    const int flareFirst = 0;
    // Flare takes locations 0 to 3, cirrus 4 to 9 and stratus 10 to 27, so the stars begin at 28.
    const int starFirst = 4 + 6 + 18;
    EXPECT_EQ(Locations(flare.GetConstantLocations()), openGL ? Sequence(flareFirst, 4) : std::vector<int>(4, -1));
    EXPECT_EQ(Locations(cirrus.GetConstantLocations()), openGL ? Sequence(4, 6) : std::vector<int>(6, -1));
    EXPECT_EQ(Locations(stratus.GetConstantLocations()), openGL ? Sequence(10, 18) : std::vector<int>(18, -1));
    EXPECT_EQ(Locations(stars.GetConstantLocations()), type == 5 ? Sequence(starFirst, 8) : std::vector<int>(8, -1));
    // Without lookups the record goes on reporting that it needs one, and its locations stay at
    // -1.
    EXPECT_EQ(sky.GetConstantLocations(0, false)->NeedsLookup(), !openGL);
    if (!openGL) {
        EXPECT_EQ(Locations(*sky.GetConstantLocations(0, false)), std::vector<int>(30, -1));
    }
}

// The two OpenGL types, and type 2 for Direct3D 11.
INSTANTIATE_TEST_SUITE_P(Types, ConstantLocationTypeTest, ::testing::Values(0, 5, 2));

TEST_F(ShaderWrapperTest, SkyRecordIsFilledOncePerProgram)
{
    Start(0);
    // Only the addresses are used: the record tells programs apart by pointer, and the recording
    // back-end answers a lookup for any of them.
    int programA = 0, programB = 0;
    Welkara::SkyShaderConstantLocations record;
    record.Init(renderer_.get(), &programA);
    // The same program again: the count stays at 30, so calling Init repeatedly is cheap.
    record.Init(renderer_.get(), &programA);
    EXPECT_EQ(control_->Count("GetConstantLocation"), 30);
    // A different program makes the stored locations worthless, so all 30 names are looked up
    // anew.
    record.Init(renderer_.get(), &programB);
    EXPECT_EQ(control_->Count("GetConstantLocation"), 60);
    EXPECT_EQ(record.GetProgram(), &programB);
    record.Reset();
    EXPECT_TRUE(record.NeedsLookup());
    EXPECT_EQ(Locations(record), std::vector<int>(30, -1));
    // This program was already known before the Reset. The third round of lookups, 90 in all,
    // shows that Reset forgets the program as well as the locations.
    record.Init(renderer_.get(), &programB);
    EXPECT_EQ(control_->Count("GetConstantLocation"), 90);
}

TEST_F(ShaderWrapperTest, PrecipitationRecordKeepsItsProgramOnlyOnOpenGL)
{
    Start(0);
    int program = 0;
    Welkara::PrecipitationShaderConstantLocations precipitation;
    precipitation.Init(renderer_.get(), &program);
    EXPECT_EQ(precipitation.GetProgram(), &program);
    EXPECT_EQ(LookedUpNames(), NamesOf<Welkara::PrecipitationShaderConstantLocations>());
    // Seven names take 0 to 6; the billboard record below goes on with 7 to 16 from the same
    // counter.
    EXPECT_EQ(Locations(precipitation), Sequence(0, 7));

    Welkara::BillboardShaderConstantLocations billboard;
    billboard.Init(renderer_.get(), &program);
    EXPECT_EQ(Locations(billboard), Sequence(7, 10));
    billboard.Reset();
    EXPECT_EQ(Locations(billboard), std::vector<int>(10, -1));
}

TEST_F(ShaderWrapperTest, PrecipitationRecordKeepsItsProgramButLooksNothingUpOffOpenGL)
{
    Start(2);
    int program = 0;
    Welkara::PrecipitationShaderConstantLocations precipitation;
    precipitation.Init(renderer_.get(), &program);
    // Direct3D sets the program's constants by name.
    EXPECT_EQ(precipitation.GetProgram(), &program);
    EXPECT_EQ(Locations(precipitation), std::vector<int>(7, -1));
    EXPECT_EQ(control_->Count("GetConstantLocation"), 0);
}

TEST_F(ShaderWrapperTest, DisabledShadersLeaveEveryProgramNullWithoutTouchingTheBackEnd)
{
    Start(0);
    // Set after Start, so the Renderer itself is up and the setting is what stops the programs
    // from loading.
    Welkara::Configuration::Set("disable-shaders", "yes");
    SkyShaders sky(renderer_.get(), 0);
    Welkara::FlareShader flare(renderer_.get());
    Welkara::GlareShader glare(renderer_.get());
    EXPECT_EQ(sky.GetShader(0, false), nullptr);
    EXPECT_EQ(sky.GetShader(1, true), nullptr);
    // The full programs come back null just as failed ones do, so the sky falls back to simple,
    // whose programs are null too.
    EXPECT_EQ(sky.GetSimple(), 1);
    EXPECT_EQ(flare.GetShader(), nullptr);
    EXPECT_EQ(Locations(flare.GetConstantLocations()), std::vector<int>(4, -1));
    // Nothing was loaded, looked up or deleted: a null program must not reach the back-end.
    EXPECT_TRUE(control_->calls.empty());
}

TEST_F(ShaderWrapperTest, GlareBindsOnlyALoadedProgram)
{
    Start(0);
    control_->failingShaders = {"Shaders/Glare.cg"};
    Welkara::GlareShader missing(renderer_.get());
    // Drops the failed load from the log, so that only a call made by Bind could appear.
    control_->calls.clear();
    // Binding without a program reports failure and leaves the current shader as it was.
    EXPECT_FALSE(missing.Bind());
    EXPECT_TRUE(control_->calls.empty());

    control_->failingShaders.clear();
    Welkara::GlareShader glare(renderer_.get());
    ASSERT_NE(glare.GetShader(), nullptr);
    EXPECT_TRUE(glare.Bind());
    EXPECT_EQ(control_->Count("BindShader"), 1);
    glare.Unbind();
    EXPECT_EQ(control_->Count("UnbindShader"), 1);
}

TEST_F(ShaderWrapperTest, ScopedConstantPrepCallsPostConstantsSetOnlyWhenAsked)
{
    Start(0);
    int program = 0;
    {
        Welkara::ScopedConstantPrep prep(renderer_.get(), &program, false);
        // Checked inside the scope: the opening call is made by the constructor, before any
        // constant is set.
        EXPECT_EQ(control_->calls, Strings{"PreConstantsSet(ptr)"});
    }
    // The scope has ended and the list is unchanged: with false, the destructor makes no closing
    // call.
    EXPECT_EQ(control_->calls, Strings{"PreConstantsSet(ptr)"});
    control_->calls.clear();
    {
        Welkara::ScopedConstantPrep prep(renderer_.get(), &program, true);
    }
    // With true, the closing call comes from the destructor, so constants set within the scope
    // fall between the two.
    EXPECT_EQ(control_->calls, (Strings{"PreConstantsSet(ptr)", "PostConstantsSet(ptr)"}));
}

} // namespace
