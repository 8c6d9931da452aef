#include <HalvaneCommon/ConfigText.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using HalvaneCommon::ConfigText::kMaxLineLength;
using HalvaneCommon::ConfigText::Parse;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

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
    EXPECT_EQ(calls, 1);
}
