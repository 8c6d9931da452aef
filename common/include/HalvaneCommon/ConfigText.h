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

// Parses text (null is taken as empty). onEntry(const char* key,
// const char* value) is called for each setting in file order;
// onLongLine(std::size_t lineNumber, std::size_t length) for each line skipped
// for its length (line numbers start at 1).
template <typename OnEntry, typename OnLongLine>
void Parse(const char* text, OnEntry&& onEntry, OnLongLine&& onLongLine)
{
    if (!text) return;
    std::string line, key, value;
    std::size_t lineNumber = 0;
    const char* cursor = text;
    while (*cursor) {
        ++lineNumber;
        const char* end = cursor;
        while (*end && *end != '\n') ++end;
        const std::size_t length = static_cast<std::size_t>(end - cursor);
        if (length > kMaxLineLength) {
            onLongLine(lineNumber, length);
        } else {
            line.clear();
            for (const char* p = cursor; p != end; ++p)
                if (IsKeptByte(static_cast<unsigned char>(*p))) line.push_back(*p);
            if (SplitLine(line, key, value)) onEntry(key.c_str(), value.c_str());
        }
        cursor = *end ? end + 1 : end;
    }
}

template <typename OnEntry>
void Parse(const char* text, OnEntry&& onEntry)
{
    Parse(text, onEntry, [](std::size_t, std::size_t) {});
}

} // namespace ConfigText
} // namespace HalvaneCommon
