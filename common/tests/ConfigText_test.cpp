/*
 * Checks how settings text is cut into key and value pairs and how a whole buffer is judged to
 * hold settings or not. The tests on order and line length go through ParseAll, which turns the
 * callbacks of Parse into vectors compared whole, so a lost, extra or reordered entry shows. The
 * last two tests call Classify, which takes a byte count and so can see past a NUL.
 */
#include <HalvaneCommon/ConfigText.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using HalvaneCommon::ConfigText::kMaxLineLength;
using HalvaneCommon::ConfigText::Parse;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// With longLines null, overlong lines are dropped silently and show only as missing entries.
Entries ParseAll(const std::string& text, std::vector<std::pair<std::size_t, std::size_t>>* longLines = nullptr)
{
    Entries entries;
    Parse(
        text.c_str(), [&](const char* key, const char* value) { entries.emplace_back(key, value); },
        [&](std::size_t line, std::size_t length) {
            if (longLines) longLines->emplace_back(line, length);
        });
    return entries;
}

} // namespace

TEST(ConfigTextTest, EntriesArriveInFileOrderIncludingRepeats)
{
    const Entries entries = ParseAll("b=2\r\na = 1\n#c=3\nb=4");
    // The carriage return, the spaces around '=' and the commented line leave no trace, the last
    // line needs no line break, and b stays twice because Parse merges nothing.
    const Entries expected = {{"b", "2"}, {"a", "1"}, {"b", "4"}};
    EXPECT_EQ(entries, expected);
}

TEST(ConfigTextTest, LongLinesAreReportedWithNumberAndLengthAndSkippedAlone)
{
    std::vector<std::pair<std::size_t, std::size_t>> longLines;
    const std::string longLine = "x=" + std::string(kMaxLineLength, 'y');
    const Entries entries = ParseAll("a=1\n" + longLine + "\n\n" + longLine + "\nb=2\n", &longLines);
    const Entries expected = {{"a", "1"}, {"b", "2"}};
    EXPECT_EQ(entries, expected);
    const std::vector<std::pair<std::size_t, std::size_t>> expectedLong = {
        {2, kMaxLineLength + 2}, {4, kMaxLineLength + 2}};
    EXPECT_EQ(longLines, expectedLong);
}

TEST(ConfigTextTest, LineOfExactlyTheLimitIsRead)
{
    const std::string line = "k=" + std::string(kMaxLineLength - 2, 'v');
    const Entries entries = ParseAll(line);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second.size(), kMaxLineLength - 2);
}

TEST(ConfigTextTest, SplitRules)
{
    std::string key, value;
    // Leading '=' signs are skipped and the value ends at the next '=', so w is dropped.
    EXPECT_TRUE(HalvaneCommon::ConfigText::SplitLine("==k=v=w", key, value));
    EXPECT_EQ(key, "k");
    EXPECT_EQ(value, "v");
    EXPECT_FALSE(HalvaneCommon::ConfigText::SplitLine("===", key, value));
    EXPECT_FALSE(HalvaneCommon::ConfigText::SplitLine("k==v", key, value));  // empty value
    EXPECT_FALSE(HalvaneCommon::ConfigText::SplitLine("#k=v", key, value));
}

TEST(ConfigTextTest, NullTextAndDefaultLongLineHandler)
{
    int calls = 0;
    Parse(nullptr, [&](const char*, const char*) { ++calls; });
    const std::string text = std::string(2000, ' ') + "\nk=v\n";
    Parse(text.c_str(), [&](const char*, const char*) { ++calls; });
    // One count covers both parses: null text and the 2000 spaces add nothing, k=v adds one.
    EXPECT_EQ(calls, 1);
}

TEST(ConfigTextTest, AFileWithoutOneSettingLineIsNoSettingsFile)
{
    using HalvaneCommon::ConfigText::Classify;
    using HalvaneCommon::ConfigText::Content;
    // Texts with a NUL inside need an explicit length, or the string would end at the first NUL.
    // In the UTF-16 case \000 is a whole octal escape and the 1 after it a character, which makes
    // eight bytes.
    const struct {
        const char* what;
        std::string text;
        Content content;
    } cases[] = {
        {"settings", "# sky\na=1\n", Content::kSettings},
        {"a setting after lines that are not", "<html>\nsky-box-size = 64\n", Content::kSettings},
        {"a setting before a NUL", std::string("a=1\n\0\x93\x11", 7), Content::kNoSetting},
        {"text saved as UTF-16", std::string("a\0=\0001\0\n\0", 8), Content::kNoSetting},
        {"nothing", "", Content::kNothing},
        {"comments and empty lines", "# defaults\n\n  \r\n#x=1\n", Content::kNothing},
        {"words", "hello world\n", Content::kNoSetting},
        {"a key that is no name", "<a href=x>\n", Content::kNoSetting},
        {"settings without values", "a=\nb\n", Content::kNoSetting},
        {"a NUL first", std::string("\0a=1\n", 5), Content::kNoSetting},
        {"a line too long to read", "k=" + std::string(kMaxLineLength, 'v') + "\n", Content::kNoSetting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Classify(c.text.c_str(), c.text.size()), c.content);
    }
}

TEST(ConfigTextTest, RandomBytesAreNoSettingsFile)
{
    // Whatever the bytes: a NUL among them, or no line that is a setting.
    for (unsigned seed = 1; seed <= 500; ++seed) {
        // Fixed seeds give the same bytes on every run. A buffer of 4096 random bytes lacks a NUL
        // only about once in nine million.
        std::mt19937 random(seed);
        std::string bytes(4096, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
        EXPECT_EQ(HalvaneCommon::ConfigText::Classify(bytes.c_str(), bytes.size()),
                  HalvaneCommon::ConfigText::Content::kNoSetting)
            << "seed " << seed;
    }
}
