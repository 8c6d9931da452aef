/*
 * Checks the process-wide table of key=value settings: how text becomes entries, how the getters
 * turn stored text into numbers and flags, and how loads of Marova.config are counted. ParseText
 * and Set fill the table directly, while Load reads the file through a ResourceLoader for the
 * first holder; later holders share what was read, and the last Unload empties the table. Because
 * this state outlives a test, the fixture brings both count and table back to nothing before and
 * after each one. Complaints are checked through captured messages.
 */
#include <Marova/Configuration.h>
#include <Marova/ResourceLoader.h>

#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>

using namespace Marova;
using TestSupport::MessageCapture;

namespace {

// The table and load count are process-wide: every test starts from nothing.
class ConfigurationTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        while (Configuration::GetLoadCount() > 0) Configuration::Unload();
        // Tests that fill the table through Set or ParseText alone hold no load, so the loop above
        // would not empty it for them.
        Configuration::Clear();
    }

    // Absence becomes a text of its own, so one comparison covers both outcomes. The result is a
    // copy and stays good after the table changes.
    static std::string Text(const char* key)
    {
        const char* value = nullptr;
        return Configuration::GetString(key, &value) ? value : "<absent>";
    }

    // Collects for the whole test, so a test that loops over cases has to clear debug before each
    // one.
    MessageCapture messages;
};

struct ParseCase {
    const char* name;
    const char* text;
    const char* key;
    const char* expected;  // "<absent>" when the key must not exist
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ConfigurationParseTest : public ConfigurationTest,
                               public testing::WithParamInterface<ParseCase> {};

TEST_P(ConfigurationParseTest, LineGivesExpectedSetting)
{
    const ParseCase& c = GetParam();
    Configuration::ParseText(c.text);
    EXPECT_EQ(Text(c.key), c.expected);
}

// Characters are filtered before the line is split, so "  wind speed = 1 2 . 5  " is read as
// windspeed=12.5, and an indented # still marks a comment. The parts between equals signs count,
// empty ones skipped: a=b=c gives a the value b, ==lead=v gives lead the value v, and novalue= has
// no second part and makes no entry. In the k line the two high bytes, the tilde and DEL are
// dropped, which leaves k=x. The comment cases look up the key with and without its #, since
// either would betray a stored comment.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigurationParseTest,
    testing::Values(
        ParseCase{"SpacesRemovedEverywhere", "  wind speed = 1 2 . 5  \n", "windspeed", "12.5"},
        ParseCase{"TabsAndCarriageReturn", "\tkey\t=\tvalue\r\n", "key", "value"},
        ParseCase{"CommentSkipped", "# commented=1\n", "#commented", "<absent>"},
        ParseCase{"CommentKeyNotTakenBare", "#commented=1\n", "commented", "<absent>"},
        ParseCase{"IndentedCommentSkipped", "    # indented=1\n", "#indented", "<absent>"},
        ParseCase{"BlankLinesSkipped", "\n\n   \nkey=v\n\n", "key", "v"},
        ParseCase{"TwoEqualsKeepsTheMiddle", "a=b=c\n", "a", "b"},
        ParseCase{"LeadingEqualsSkipped", "==lead=v\n", "lead", "v"},
        ParseCase{"NoValueIgnored", "novalue=\n", "novalue", "<absent>"},
        ParseCase{"NoEqualsIgnored", "novalue\n", "novalue", "<absent>"},
        ParseCase{"HighBytesTildeAndDelDropped", "k=\xC3\xA9~\x7Fx\n", "k", "x"},
        ParseCase{"LastLineWithoutLineEnd", "first=1\nlast=2", "last", "2"},
        ParseCase{"TextEndsAtFirstNul", "a=1\0b=2\n", "a", "1"},
        ParseCase{"NothingAfterNul", "a=1\0b=2\n", "b", "<absent>"},
        ParseCase{"KeysAreCaseSensitive", "Key=1\n", "key", "<absent>"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

struct BoolCase {
    const char* value;
    bool expected;
};

void PrintTo(const BoolCase& c, std::ostream* os) { *os << c.value; }

class ConfigurationBoolTest : public ConfigurationTest, public testing::WithParamInterface<BoolCase> {};

TEST_P(ConfigurationBoolTest, OnlyExactLowerCaseWordsAreTrue)
{
    Configuration::Set("flag", GetParam().value);
    // Starts at the opposite of the expected answer, so the getter must write it. GetBool returns
    // true for a key that exists, even when its value reads as false.
    bool flag = !GetParam().expected;
    EXPECT_TRUE(Configuration::GetBool("flag", &flag));
    EXPECT_EQ(flag, GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, ConfigurationBoolTest,
                         testing::Values(BoolCase{"yes", true}, BoolCase{"true", true},
                                         BoolCase{"TRUE", false}, BoolCase{"Yes", false},
                                         BoolCase{"1", false}, BoolCase{"yes!", false},
                                         BoolCase{"no", false}));

TEST_F(ConfigurationTest, NumbersReadTheirLeadingDigits)
{
    // The getters take the number at the start and ignore what follows, so 12abc succeeds as 12.
    Configuration::ParseText("n=12abc\n");
    int i = 0;
    float f = 0;
    double d = 0;
    ASSERT_TRUE(Configuration::GetInt("n", &i));
    ASSERT_TRUE(Configuration::GetFloat("n", &f));
    ASSERT_TRUE(Configuration::GetDouble("n", &d));
    EXPECT_EQ(i, 12);
    EXPECT_EQ(f, 12.0f);
    EXPECT_EQ(d, 12.0);
}

// A locale whose decimal separator is a comma: an installed one, or one built
// into the scratch folder with localedef. Empty when none can be had.
std::string UseCommaLocale()
{
    // A setlocale that succeeds has already switched the whole process, so the caller must switch
    // it back.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_ALL, name)) return name;
    const std::string folder = TestSupport::ScratchFolder().Path() + "locales";
    std::filesystem::create_directories(folder);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    // Only a command that could not be started at all ends the attempt here. Whether localedef
    // produced a usable locale is decided by the setlocale call below.
    if (std::system(command.c_str()) == -1) return {};
    // LOCPATH makes the C library look for locales in the folder just filled.
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") ? "de_DE.UTF-8" : "";
}

TEST_F(ConfigurationTest, DecimalPointIsReadWhateverTheLocale)
{
    const std::string locale = UseCommaLocale();
    if (locale.empty()) GTEST_SKIP() << "no locale with a decimal comma available";
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    // Parsed and read while the comma is in force: a conversion that follows the locale would stop
    // at the point and give 0 for 0.5.
    Configuration::ParseText("half=0.5\n");
    double d = 0;
    float f = 0;
    Configuration::GetDouble("half", &d);
    Configuration::GetFloat("half", &f);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(f, 0.5f);
}

TEST_F(ConfigurationTest, KeySetTwiceKeepsTheSecondValue)
{
    Configuration::ParseText("k=first\nk=second\n");
    EXPECT_EQ(Text("k"), "second");
    Configuration::Set("k", "third");
    const char* text = nullptr;
    ASSERT_TRUE(Configuration::GetString("k", &text));
    EXPECT_STREQ(text, "third");
    // Text without leading digits reads as 0 and still counts as found; the 5 shows that the 0 was
    // written.
    int i = 5;
    EXPECT_TRUE(Configuration::GetInt("k", &i));
    EXPECT_EQ(i, 0);
}

TEST_F(ConfigurationTest, OverlongLineIsSkippedAloneWithAWarning)
{
    // 2001 characters with its #. The length limit holds for comments too, and the warning counts
    // lines from 1.
    const std::string longComment = "#" + std::string(2000, 'x');
    Configuration::ParseText(("before=1\n" + longComment + "\nafter=2\n").c_str());
    EXPECT_EQ(Text("before"), "1");
    EXPECT_EQ(Text("after"), "2");
    EXPECT_TRUE(messages.DebugContains("Skipped line 2 of Marova.config"));
}

TEST_F(ConfigurationTest, LineLengthLimitIs1023Characters)
{
    // Spaces count towards the length even though the filter drops them.
    const std::string fits = "fits=1" + std::string(1023 - 6, ' ');
    // Six characters and 1018 spaces make 1024, one over the limit, where the line above stops at
    // 1023. Both shrink to six once filtered, so the length has to be taken before that.
    const std::string tooLong = "long=1" + std::string(1024 - 6, ' ');
    Configuration::ParseText((fits + "\n" + tooLong + "\nend=3").c_str());
    EXPECT_EQ(Text("fits"), "1");
    EXPECT_EQ(Text("long"), "<absent>");
    EXPECT_EQ(Text("end"), "3");
}

TEST_F(ConfigurationTest, NullArgumentsAreIgnored)
{
    Configuration::Set(nullptr, "v");
    Configuration::Set("k", nullptr);
    EXPECT_EQ(Text("k"), "<absent>");
    // There is nothing to compare afterwards; returning at all is the test.
    Configuration::ParseText(nullptr);
}

TEST_F(ConfigurationTest, LookupInEmptyTableLeavesDefaultSilently)
{
    double value = 3.5;
    EXPECT_FALSE(Configuration::GetDouble("anything", &value));
    EXPECT_EQ(value, 3.5);
    // An empty table gives no message even for a null key; the next test shows the same call
    // reported once there is an entry.
    EXPECT_EQ(Configuration::GetConfigEntry(nullptr), nullptr);
    EXPECT_TRUE(messages.debug.empty());
}

TEST_F(ConfigurationTest, NullKeyInFilledTableIsReported)
{
    Configuration::Set("k", "v");
    EXPECT_EQ(Configuration::GetConfigEntry(nullptr), nullptr);
    EXPECT_TRUE(messages.DebugContains("Null configuration key received in Configuration::GetConfigEntry"));
}

TEST_F(ConfigurationTest, NullLoaderFailsWithoutCounting)
{
    EXPECT_FALSE(Configuration::Load(nullptr));
    EXPECT_EQ(Configuration::GetLoadCount(), 0);
}

TEST_F(ConfigurationTest, FirstLoadReadsLaterLoadsShareUntilLastUnload)
{
    // The path is joined directly to the file name, so it has to end with a separator.
    const std::string folder = TestSupport::ScratchFolder().Path();
    TestSupport::WriteFile(folder + "Marova.config", "key=one\n");
    ResourceLoader loader(folder.c_str());

    ASSERT_TRUE(Configuration::Load(&loader));
    EXPECT_EQ(Text("key"), "one");

    // Changes the file while the first load is held, so the value seen next tells whether the
    // second Load read it again.
    TestSupport::WriteFile(folder + "Marova.config", "key=two\n");
    EXPECT_TRUE(Configuration::Load(&loader));  // shares, does not re-read
    EXPECT_EQ(Configuration::GetLoadCount(), 2);
    EXPECT_EQ(Text("key"), "one");

    Configuration::Unload();
    EXPECT_EQ(Text("key"), "one");
    Configuration::Unload();
    EXPECT_EQ(Configuration::GetLoadCount(), 0);
    EXPECT_EQ(Text("key"), "<absent>");

    // The count is back at 0, so this load reads the file afresh and finds the new text.
    ASSERT_TRUE(Configuration::Load(&loader));
    EXPECT_EQ(Text("key"), "two");
}

TEST_F(ConfigurationTest, AFileThatEndsPartWayThroughALineIsSaidToBeCutShort)
{
    // What comes before the cut is still read.
    const struct {
        const char* text;
        bool cut;
    } cases[] = {{"key=one\nwave-time-adj", true}, {"key=one\n# and 0.0016 U sqrt(F/g) fo", true},
                 {"key=one\n", false}, {"key=one\r\n", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string folder = TestSupport::ScratchFolder().Path();
        TestSupport::WriteFile(folder + "Marova.config", c.text);
        ResourceLoader loader(folder.c_str());
        messages.debug.clear();
        ASSERT_TRUE(Configuration::Load(&loader));
        if (*c.text) {
            EXPECT_EQ(Text("key"), "one");
        }
        EXPECT_EQ(messages.DebugContains("Marova.config ends part-way through a line, as a file cut short does; the "
                                         "settings it lacks take their built-in values."),
                  c.cut);
        // Without this the next case's Load would share the table instead of reading its own file.
        Configuration::Unload();
    }
}

TEST_F(ConfigurationTest, AFileWithoutOneSettingLineIsNoSettingsFileAndLoadsNothing)
{
    std::string randomBytes(4096, '\0');
    // The fixed seed gives the same bytes in every run.
    std::mt19937 random(7);
    for (char& byte : randomBytes) byte = static_cast<char>(random() & 0xFF);
    // The page has no equals sign on any line and is refused. Comments alone are accepted although
    // they set nothing, so an empty table is not by itself a failed load.
    const struct {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"random bytes", randomBytes, false},
        {"a page", "<html>\n<body>wave-time-adjustment</body>\n", false},
        {"comments alone", "# every value built in\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = TestSupport::ScratchFolder().Path();
        TestSupport::WriteFile(folder + "Marova.config", c.text);
        ResourceLoader loader(folder.c_str());
        messages.debug.clear();
        EXPECT_EQ(Configuration::Load(&loader), c.loads);
        EXPECT_EQ(Configuration::GetLoadCount(), c.loads ? 1 : 0);
        EXPECT_EQ(messages.DebugContains("MAROVA: Marova.config holds no setting line (key=value): it is no settings "
                                         "file, so the ocean does not start on it."),
                  !c.loads)
            << messages.DebugText();
        EXPECT_FALSE(messages.DebugContains("cut short")) << messages.DebugText();
        if (c.loads) Configuration::Unload();
    }
}

TEST_F(ConfigurationTest, FailedFirstLoadCountsNothingSoTheNextLoadReads)
{
    const std::string folder = TestSupport::ScratchFolder().Path();
    ResourceLoader loader(folder.c_str());

    EXPECT_FALSE(Configuration::Load(&loader));
    EXPECT_EQ(Configuration::GetLoadCount(), 0);
    EXPECT_TRUE(messages.DebugContains("Could not load Marova.config from the given resources directory \"" + folder +
                                       "\"."))
        << messages.DebugText();

    // The same loader must succeed once the file is there, so a failure is not remembered.
    TestSupport::WriteFile(folder + "Marova.config", "key=found\n");
    ASSERT_TRUE(Configuration::Load(&loader));
    EXPECT_EQ(Text("key"), "found");
    EXPECT_EQ(Configuration::GetLoadCount(), 1);
}

TEST_F(ConfigurationTest, UnloadAfterFailedLoadDoesNotUnbalanceTheCount)
{
    const std::string folder = TestSupport::ScratchFolder().Path();
    ResourceLoader loader(folder.c_str());
    EXPECT_FALSE(Configuration::Load(&loader));
    Configuration::Unload();  // the failed holder still unloads
    // If the count fell to -1 here, the first Load below would only bring it to 0, and the second
    // would take itself for the first and read the file again.
    EXPECT_EQ(Configuration::GetLoadCount(), 0);

    TestSupport::WriteFile(folder + "Marova.config", "key=v\n");
    ASSERT_TRUE(Configuration::Load(&loader));
    // The file lacks this key, so finding it later shows that the table was not rebuilt.
    Configuration::Set("written-at-run-time", "yes");
    ASSERT_TRUE(Configuration::Load(&loader));  // a second holder must not re-read
    EXPECT_EQ(Text("written-at-run-time"), "yes");
}

TEST_F(ConfigurationTest, ShippedFileSetsEveryKeyWithoutACodeDefault)
{
    // The macro is joined to the text beside it at compile time, so the build must define it as a
    // string literal.
    ResourceLoader loader(HALVANE_RESOURCE_DIR "/ocean");
    ASSERT_TRUE(Configuration::Load(&loader));
    for (const char* key : {"default-fog-color-above-r", "default-fog-color-above-g", "default-fog-color-above-b",
                            "default-fog-color-below-r", "default-fog-color-below-g", "default-fog-color-below-b",
                            "default-visibility-above", "default-visibility-below", "wave-time-adjustment",
                            "wake-wash-length"})
        EXPECT_NE(Configuration::GetConfigEntry(key), nullptr) << key;
    // Both start away from the expected 1000 and 0, so a lookup that fails and leaves them alone
    // is noticed.
    double washLength = 0, timeAdjustment = 1;
    Configuration::GetDouble("wake-wash-length", &washLength);
    Configuration::GetDouble("wave-time-adjustment", &timeAdjustment);
    EXPECT_EQ(washLength, 1000.0);
    EXPECT_EQ(timeAdjustment, 0.0);
}

} // namespace
