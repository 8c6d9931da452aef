#pragma once
// The key=value configuration text both libraries read:
//   - the text ends at its first NUL byte and is read as lines;
//   - a line keeps only the bytes 0x21 ('!') to 0x7D ('}'): spaces, tabs,
//     carriage returns, '~', DEL and bytes of 0x80 and above are dropped
//     wherever they stand, also inside keys and values;
//   - a line that is then empty or begins with '#' is skipped;
//   - leading '=' are skipped, the key runs to the next '=', the value from
//     there to the following '=' or the end; a line without a value is ignored.
// A line longer than kMaxLineLength characters (before filtering) is skipped
// on its own and reported; the lines after it are still read.
// A setting line is one whose key is a setting's name (letters, digits, '-',
// '_' and '.'). A file with a NUL byte in it (random bytes, a picture, text
// saved as UTF-16), or with lines but not one setting line (a file of another
// kind), is no settings file; one of empty lines and comments alone is a
// settings file that sets nothing.
#include <cctype>
#include <cstddef>
#include <string>

namespace HalvaneCommon {
namespace ConfigText {

constexpr std::size_t kMaxLineLength = 1023;

inline bool IsKeptByte(unsigned char c)
{
    return c >= 0x21 && c <= 0x7D;
}

// Splits one filtered line. False for a comment, an empty line or a line
// without a value.
inline bool SplitLine(const std::string& line, std::string& key, std::string& value)
{
    if (line.empty() || line[0] == '#') return false;
    const std::size_t keyStart = line.find_first_not_of('=');
    if (keyStart == std::string::npos) return false;
    const std::size_t equals = line.find('=', keyStart);
    if (equals == std::string::npos) return false;
    const std::size_t valueEnd = line.find('=', equals + 1);
    key.assign(line, keyStart, equals - keyStart);
    value.assign(line, equals + 1,
                 (valueEnd == std::string::npos ? line.size() : valueEnd) - (equals + 1));
    return !value.empty();
}

// The text ends part-way through its last line (no line end after it), as a
// file cut short does: the files both libraries ship end every line.
inline bool EndsPartWay(const char* text)
{
    if (!text || !*text) return false;
    const char* last = text;
    while (last[1]) ++last;
    return *last != '\n';
}

inline bool IsSettingName(const std::string& key)
{
    for (unsigned char c : key)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    return !key.empty();
}

// Calls onLine(lineNumber, begin, end) for each line of text up to its first
// NUL (line numbers start at 1; end is the line's '\n' or the NUL).
template <typename OnLine>
void ForEachLine(const char* text, OnLine&& onLine)
{
    if (!text) return;
    std::size_t lineNumber = 0;
    const char* cursor = text;
    while (*cursor) {
        const char* end = cursor;
        while (*end && *end != '\n') ++end;
        onLine(++lineNumber, cursor, end);
        cursor = *end ? end + 1 : end;
    }
}

// The line's kept bytes.
inline std::string Filtered(const char* begin, const char* end)
{
    std::string line;
    for (const char* p = begin; p != end; ++p)
        if (IsKeptByte(static_cast<unsigned char>(*p))) line.push_back(*p);
    return line;
}

enum class Content {
    kSettings,  // at least one setting line
    kNothing,   // empty lines and comments alone (or no text)
    kNoSetting, // no settings file
};

// text holds the file's bytes, a NUL after them.
inline Content Classify(const char* text, std::size_t bytes)
{
    if (text && std::char_traits<char>::length(text) < bytes) return Content::kNoSetting;
    bool settings = false, other = false;
    std::string key, value;
    ForEachLine(text, [&](std::size_t, const char* begin, const char* end) {
        const std::string line = static_cast<std::size_t>(end - begin) > kMaxLineLength ? std::string("long")
                                                                                        : Filtered(begin, end);
        if (line.empty() || line[0] == '#') return;
        if (SplitLine(line, key, value) && IsSettingName(key))
            settings = true;
        else
            other = true;
    });
    return settings ? Content::kSettings : other ? Content::kNoSetting : Content::kNothing;
}

// Parses text (null is taken as empty). onEntry(const char* key,
// const char* value) is called for each setting in file order;
// onLongLine(std::size_t lineNumber, std::size_t length) for each line skipped
// for its length (line numbers start at 1).
template <typename OnEntry, typename OnLongLine>
void Parse(const char* text, OnEntry&& onEntry, OnLongLine&& onLongLine)
{
    std::string key, value;
    ForEachLine(text, [&](std::size_t lineNumber, const char* begin, const char* end) {
        const std::size_t length = static_cast<std::size_t>(end - begin);
        if (length > kMaxLineLength)
            onLongLine(lineNumber, length);
        else if (SplitLine(Filtered(begin, end), key, value))
            onEntry(key.c_str(), value.c_str());
    });
}

template <typename OnEntry>
void Parse(const char* text, OnEntry&& onEntry)
{
    Parse(text, onEntry, [](std::size_t, std::size_t) {});
}

} // namespace ConfigText
} // namespace HalvaneCommon
