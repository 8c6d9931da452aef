/*
 * Exercises the process-wide settings table: how lines are parsed into keys and typed values, how
 * the override file is layered over the main file, and how nested loads are counted. The fixture
 * points the process loader at a scratch folder, so a test writes its files first, calls Load and
 * then reads values back through the static getters. Only the first successful load reads the
 * files; later ones raise the count, and the unload that brings it to zero empties the table. The
 * hash and key comparison are checked directly, and the last test reads the shipped settings file.
 */
#include <Welkara/Extension/Configuration.h>
#include <Welkara/ResourceLoader.h>

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <string>

using Welkara::Configuration;

namespace {

// The table and its load count are process-wide: every test starts unloaded,
// with an empty table and a process loader on a fresh folder.
class ConfigurationTest : public ::testing::Test {
protected:
    // The folder is named after the running test, so the tests do not share files.
    ConfigurationTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        loader_.SetResourceDirPath(folder_.Path().c_str());
        Welkara::SetProcessResourceLoader(&loader_);
        Reset();
    }
    ~ConfigurationTest() override
    {
        // The table is emptied and the loader deregistered before the members go away; the process
        // would otherwise keep a pointer to a destroyed loader.
        Reset();
        Welkara::SetProcessResourceLoader(nullptr);
    }

    // Unloading down to zero drops every holder. The extra Clear is needed for keys added through
    // Set, which can exist when the load count is already zero.
    static void Reset()
    {
        while (Configuration::GetLoadCount() > 0) Configuration::Unload();
        Configuration::Clear();
    }

    // Gives a missing key a visible marker, so one comparison covers both whether the key is
    // present and what it holds.
    static std::string Text(const char* key)
    {
        const char* value = nullptr;
        return Configuration::GetString(key, value) ? std::string(value) : std::string("<absent>");
    }

    TestSupport::ScratchFolder folder_;
    Welkara::ResourceLoader loader_;
};

TEST_F(ConfigurationTest, LineSyntax)
{
    folder_.Write("Welkara.config",
                  "# comment = 1\n"
                  "   # indented-comment = 1\n"
                  " spaced key =  some value \n"
                  "tabbed\tkey\t=\t5\r\n"
                  "tilde~key=1\n"
                  "multi=a=b\n"
                  "=orphan\n"
                  "dangling=\n"
                  "==lead=x\n"
                  "yes=yes\n"
                  "Yes=Yes\n"
                  "one=1\n"
                  "true=true\n"
                  "number=1e3\n"
                  "repeated=first\n"
                  "repeated=second\n"
                  "\n"
                  "last=no-newline");
    ASSERT_TRUE(Configuration::Load());

    // Spaces, tabs, tildes and the carriage return are dropped wherever they stand, even inside a
    // key or value.
    EXPECT_EQ(Text("spacedkey"), "somevalue");
    EXPECT_EQ(Text("tabbedkey"), "5");
    EXPECT_EQ(Text("tildekey"), "1");
    // The line is cut at equals signs and only the first two pieces count, so the second "=" ends
    // the value. Leading signs are skipped, which makes "==lead=x" a normal pair, while "=orphan"
    // and "dangling=" have one piece each and add nothing.
    EXPECT_EQ(Text("multi"), "a");
    EXPECT_EQ(Text("orphan"), "<absent>");
    EXPECT_EQ(Text("dangling"), "<absent>");
    EXPECT_EQ(Text("lead"), "x");
    EXPECT_EQ(Text("#comment"), "<absent>");
    EXPECT_EQ(Text("#indented-comment"), "<absent>");
    EXPECT_EQ(Text("repeated"), "second");
    EXPECT_EQ(Text("last"), "no-newline");

    // Only the exact lowercase words "yes" and "true" read as true. "Yes" and "1" are false, but
    // the getter still reports the key as found.
    const struct { const char* key; bool expected; } bools[] = {
        {"yes", true}, {"true", true}, {"Yes", false}, {"one", false}};
    for (const auto& c : bools) {
        // Starts as the opposite of the expected value, so a getter that leaves it unwritten is
        // caught.
        bool value = !c.expected;
        EXPECT_TRUE(Configuration::GetBool(c.key, value)) << c.key;
        EXPECT_EQ(value, c.expected) << c.key;
    }

    int i = 0;
    double d = 0.0;
    float f = 0.0f;
    EXPECT_TRUE(Configuration::GetInt("number", i));
    EXPECT_TRUE(Configuration::GetDouble("number", d));
    EXPECT_TRUE(Configuration::GetFloat("number", f));
    // Each type is parsed from the text on its own: the integer stops at the "e" of "1e3" and
    // gives 1, while the floating-point forms read the exponent and give 1000.
    EXPECT_EQ(i, 1);
    EXPECT_EQ(d, 1000.0);
    EXPECT_EQ(f, 1000.0f);
}

TEST_F(ConfigurationTest, AbsentKeysLeaveDefaultsUntouched)
{
    Configuration::Set("present", "2.5");
    bool b = true;
    int i = 7;
    float f = 1.5f;
    double d = 2.25;
    const char* s = "default";
    // Callers put their default in the variable and may ignore the result, so a missing key must
    // leave the output as it was.
    EXPECT_FALSE(Configuration::GetBool("missing", b));
    EXPECT_FALSE(Configuration::GetInt("missing", i));
    EXPECT_FALSE(Configuration::GetFloat("missing", f));
    EXPECT_FALSE(Configuration::GetDouble("missing", d));
    EXPECT_FALSE(Configuration::GetString("missing", s));
    EXPECT_EQ(Configuration::GetConfigEntry("missing"), nullptr);
    EXPECT_TRUE(b);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.25);
    EXPECT_STREQ(s, "default");

    EXPECT_TRUE(Configuration::GetInt("present", i));
    EXPECT_TRUE(Configuration::GetDouble("present", d));
    // The integer form of "2.5" is cut to 2, not rounded.
    EXPECT_EQ(i, 2);
    EXPECT_EQ(d, 2.5);
}

TEST_F(ConfigurationTest, SetReplacesTheValueOfAnExistingKey)
{
    Configuration::Set("key", "1");
    Configuration::Set("key", "true");
    const Welkara::ConfigEntry* entry = Configuration::GetConfigEntry("key");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->text, "true");
    EXPECT_TRUE(entry->boolValue);
    // All typed forms are replaced along with the text: the old integer 1 must not survive, and
    // "true" has no leading digits, so it gives 0.
    EXPECT_EQ(entry->intValue, 0);
}

TEST_F(ConfigurationTest, OverrideFileWins)
{
    folder_.Write("Welkara.config", "shared=main\nmain-only=1\n");
    folder_.Write("Welkara.override", "shared=override\noverride-only=2\n");
    ASSERT_TRUE(Configuration::Load());
    // A key in both files takes the override's value; keys found in only one of them are merged.
    EXPECT_EQ(Text("shared"), "override");
    EXPECT_EQ(Text("main-only"), "1");
    EXPECT_EQ(Text("override-only"), "2");
}

TEST_F(ConfigurationTest, AFileThatIsNoSettingsFileIsNotRead)
{
    // Settings after a NUL, in the main file or the override.
    folder_.Write("Welkara.config", std::string("\0key=main\n", 10));
    // The explicit length of 10 keeps the text after the leading NUL, which a plain literal would
    // lose. A main file refused this way makes the load fail and leaves no holder.
    EXPECT_FALSE(Configuration::Load());
    EXPECT_EQ(Configuration::GetLoadCount(), 0);

    folder_.Write("Welkara.config", "key=main\n");
    folder_.Write("Welkara.override", std::string("\x89PNG\0key=override\n", 18));
    // A refused override does not fail the load; the main file's value simply stands.
    ASSERT_TRUE(Configuration::Load());
    EXPECT_EQ(Text("key"), "main");
}

TEST_F(ConfigurationTest, MissingOverrideIsNoFailure)
{
    folder_.Write("Welkara.config", "key=value\n");
    EXPECT_TRUE(Configuration::Load());
    EXPECT_EQ(Text("key"), "value");
}

TEST_F(ConfigurationTest, FailedFirstLoadCountsNoHolder)
{
    EXPECT_FALSE(Configuration::Load());
    EXPECT_EQ(Configuration::GetLoadCount(), 0);
    // A second attempt must read again rather than report success.
    EXPECT_FALSE(Configuration::Load());
    EXPECT_EQ(Configuration::GetLoadCount(), 0);

    folder_.Write("Welkara.config", "key=value\n");
    // The failed attempts left the count at 0, so this load counts as a first one and reads the
    // new file.
    EXPECT_TRUE(Configuration::Load());
    EXPECT_EQ(Configuration::GetLoadCount(), 1);
    EXPECT_EQ(Text("key"), "value");
}

TEST_F(ConfigurationTest, LoadWithoutProcessLoaderFails)
{
    Welkara::SetProcessResourceLoader(nullptr);
    EXPECT_FALSE(Configuration::Load());
    EXPECT_EQ(Configuration::GetLoadCount(), 0);
}

TEST_F(ConfigurationTest, LaterLoadsOnlyCountAndLastUnloadClears)
{
    folder_.Write("Welkara.config", "key=first\n");
    ASSERT_TRUE(Configuration::Load());
    folder_.Write("Welkara.config", "key=second\n");
    // The file has changed, but a load that is not the first only raises the count, so the table
    // keeps "first".
    EXPECT_TRUE(Configuration::Load());
    EXPECT_EQ(Configuration::GetLoadCount(), 2);
    EXPECT_EQ(Text("key"), "first");

    Configuration::Unload();
    EXPECT_EQ(Text("key"), "first");
    Configuration::Unload();
    EXPECT_EQ(Text("key"), "<absent>");
    // One unload too many is harmless: the count stays at 0 instead of going negative, which would
    // upset the next first load.
    Configuration::Unload();
    EXPECT_EQ(Configuration::GetLoadCount(), 0);
}

TEST_F(ConfigurationTest, OverlongLineIsSkippedAlone)
{
    // Both lengths include the key and the equals sign: 5 plus 1018 is 1023, the longest line
    // accepted, and 8 plus 1016 is 1024, one too many.
    const std::string longest = "kept=" + std::string(1023 - 5, 'v');
    const std::string tooLong = "dropped=" + std::string(1024 - 8, 'v');
    ASSERT_EQ(longest.size(), 1023u);
    ASSERT_EQ(tooLong.size(), 1024u);
    folder_.Write("Welkara.config", "before=1\n" + tooLong + "\n" + longest + "\nafter=2\n");
    ASSERT_TRUE(Configuration::Load());
    EXPECT_EQ(Text("before"), "1");
    // The overlong line is dropped whole, not cut short, and its remainder must not be read as a
    // line of its own; the lines after it load normally.
    EXPECT_EQ(Text("dropped"), "<absent>");
    EXPECT_EQ(Text("kept").size(), 1018u);
    EXPECT_EQ(Text("after"), "2");
}

TEST(ConfigurationHash, MultipliesBy131OverSignedBytes)
{
    const Configuration::Hash_Func hash;
    // The hash starts at 0 and multiplies by 131 before adding each byte, so "ab" gives 97 * 131 +
    // 98 = 12805. The top bit is cleared at the end, which is why the all-ones value below appears
    // as 0x7FFFFFFF.
    EXPECT_EQ(hash(""), 0u);
    EXPECT_EQ(hash("ab"), 97u * 131u + 98u);
    // A byte of 0x80 or above counts as negative: -1 wraps to all ones.
    EXPECT_EQ(hash("\xff"), 0x7FFFFFFFu);
    const Configuration::my_equal_to equal;
    EXPECT_TRUE(equal("key", "key"));
    EXPECT_FALSE(equal("key", "Key"));
}

TEST_F(ConfigurationTest, ShippedFileHoldsTheKeysWithoutCodeDefaults)
{
    // Replaces the scratch folder with the real resource folder, so this test depends on the
    // shipped settings file.
    loader_.SetResourceDirPath(HALVANE_RESOURCE_DIR "/sky");
    ASSERT_TRUE(Configuration::Load());
    const char* keys[] = {
        "sky-box-size", "sky-box-resolution", "default-turbidity", "sun-width-degrees",
        "moon-width-degrees", "max-skylight-luminance", "starlight-scale", "sky-simple-shader",
        "air-mass-model", "minimum-star-glare-magnitude", "disable-star-glare", "max-glare-diameter",
        "cirrus-fog-red", "cirrus-fog-green", "cirrus-fog-blue", "cirrus-fog-density",
        "stratus-deck-width", "stratus-deck-height", "stratus-scud-thickness",
        "stratus-max-optical-thickness", "stratus-fog-red", "stratus-fog-green", "stratus-fog-blue",
        "stratus-fog-density", "cumulonimbus-rain-texture", "lightning-max-discharge-period"};
    for (const char* key : keys) EXPECT_NE(Configuration::GetConfigEntry(key), nullptr) << key;
    int resolution = 0;
    EXPECT_TRUE(Configuration::GetInt("sky-box-resolution", resolution));
    EXPECT_GE(resolution, 3);
}

} // namespace
