/*
 * Turns three kinds of input into cloud data: a binary list of puffs, a text scene of nested
 * translated spheres, and a short list of integer flags. The two puff readers append to the
 * caller's list and return no status; when the input ends early or is damaged, the puffs read so
 * far stay. The flag reader replaces its list and reports success. Small helpers decode bytes and
 * words independently of the host's byte order and locale.
 */
#include "PremadeCloudFiles.h"

#include <Welkara/RandomNumberGenerator.h>

#include <array>
#include <charconv>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

namespace Welkara {

namespace {

// A tag of the ".dat" header: its bytes up to the first NUL hold the text.
bool ReadTag(std::istream& in, std::size_t length, const char* text)
{
    // Length must not exceed these 16 bytes; the callers ask for 7, 8 and 9.
    char bytes[16] = {};
    in.read(bytes, static_cast<std::streamsize>(length));
    if (in.gcount() != static_cast<std::streamsize>(length)) return false;
    const std::string tag(bytes, strnlen(bytes, length));
    // The text may stand anywhere in the tag, so extra characters around it are accepted.
    return tag.find(text) != std::string::npos;
}

// Builds the value byte by byte, lowest first, so the host's byte order does not matter: 10 27 in
// hex followed by zeros gives 10000. A short read returns false and leaves the output untouched.
// Integers of up to 8 bytes fit.
template <typename Int>
bool ReadLittleEndian(std::istream& in, Int* out)
{
    unsigned char bytes[sizeof(Int)];
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    if (in.gcount() != static_cast<std::streamsize>(sizeof bytes)) return false;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof bytes; ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    *out = static_cast<Int>(bits);
    return true;
}

std::int32_t Int32At(const unsigned char* bytes)
{
    // Each byte is widened to unsigned before its shift, since a top byte of 128 or more would not
    // fit a signed int. Four bytes of 255 give -1.
    const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                               static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(bits);
}

// White-space separated words of a line from a position.
std::vector<std::string> Words(const std::string& line, std::size_t from)
{
    std::vector<std::string> words;
    std::size_t i = from;
    // The search string's own terminator matches as well, so a NUL inside the line also separates
    // words.
    while (i < line.size()) {
        while (i < line.size() && std::strchr(" \t\r\n", line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::strchr(" \t\r\n", line[i])) ++i;
        // Trailing white space leaves an empty stretch, which is not a word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word as a number, whatever the process locale.
bool ParseNumber(const std::string& word, double* out)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, *out);
    // The pointer test rejects a word with a tail, such as "1.5m". The output may already hold 1.5
    // by then, so callers have to check the result before using it.
    return result.ec == std::errc() && result.ptr == end;
}

bool ParseInteger(const std::string& word, std::int32_t* out)
{
    const char* begin = word.data();
    const char* end = begin + word.size();
    // std::from_chars does not take a leading plus sign, so it is stepped over.
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, *out);
    return result.ec == std::errc() && result.ptr == end;
}

} // namespace

// Turns the 4 x 4 atlas upside down by rows while keeping the column: 1 becomes 13, 4 becomes 16,
// 5 becomes 9 and 16 becomes 4. Applying it twice gives the index back. Anything outside 1 to 16
// becomes 0, the plain texture.
std::int32_t MapAtlasIndex(std::int32_t index)
{
    if (index < 1 || index > 16) return 0;
    const std::int32_t t = index - 1;
    return 4 * (3 - t / 4) + t % 4 + 1;
}

void ReadPremadeDatFile(std::istream& in, WkVector<PremadePuff>* puffs, double* voxelSize,
                        RandomNumberGenerator* random, double scale)
{
    // The tags follow one another in the stream, so the order of these reads is the file's layout.
    if (!ReadTag(in, 8, "WKCloud") || !ReadTag(in, 9, "PuffSize")) return;
    std::int64_t puffSize = 0;
    if (!ReadLittleEndian(in, &puffSize)) return;
    // The size uses the scale rounded to float, while the positions below use it in full. The
    // voxel size is stored before the next tag is checked, so it is set even when no puffs follow.
    const double size = static_cast<double>(puffSize) * static_cast<double>(static_cast<float>(scale));
    *voxelSize = size;
    const float puffRadius = static_cast<float>(size);
    std::int64_t count = 0;
    if (!ReadTag(in, 7, "Voxels") || !ReadLittleEndian(in, &count) || count < 0) return;
    // The count only bounds the loop: the input's end stops it first.
    for (std::int64_t n = 0; n < count; ++n) {
        // A record holds x, y and z at bytes 0, 4 and 8 and the texture at 24; bytes 12 to 23 are
        // read past.
        unsigned char record[28];
        in.read(reinterpret_cast<char*>(record), sizeof record);
        if (in.gcount() != static_cast<std::streamsize>(sizeof record)) return;
        std::int32_t texture = Int32At(record + 24);
        if (texture == 0) texture = 1;
        // Skipped before the random draws, so a rejected record does not shift the jitter of later
        // puffs.
        if (texture < 1 || texture > 16) continue;
        PremadePuff puff;
        puff.x = Int32At(record) * scale;
        puff.y = Int32At(record + 4) * scale;
        puff.z = Int32At(record + 8) * scale;
        // Moves the puff by up to half its size either way: a size of 20 gives -10 to 10.
        puff.x += random->UniformRandomDouble() * size - size * 0.5;
        puff.y += random->UniformRandomDouble() * size - size * 0.5;
        puff.z += random->UniformRandomDouble() * size - size * 0.5;
        puff.atlasIndex = MapAtlasIndex(texture);
        puff.size = puffRadius;
        puffs->push_back(puff);
    }
}

// Works line by line, and a line counts as one thing only: a sphere, an opening, a closing or a
// translation, tested in that order. The running sum of the open groups' translations is the
// position a sphere gets.
void ReadPremadeVrmlFile(std::istream& in, WkVector<PremadePuff>* puffs, double* voxelSize, double scale)
{
    constexpr std::size_t kLongestLine = 1023;
    std::vector<std::array<double, 3>> groups; // translations of the open groups
    double sum[3] = {0.0, 0.0, 0.0};
    std::string line;
    while (std::getline(in, line)) {
        // No file of the format has such a line: stop there rather than
        // read on past damage. A Windows line end does not count.
        const std::size_t length = line.size() - (!line.empty() && line.back() == '\r' ? 1 : 0);
        if (length > kLongestLine) break;
        // Tested before the brackets, because a sphere's line usually carries a brace of its own
        // that must not open a group.
        const std::size_t sphere = line.find("geometry Sphere");
        if (sphere != std::string::npos) {
            const std::vector<std::string> words = Words(line, sphere);
            double radius = 0.0;
            // In "geometry Sphere { radius 12.5 }" the word at index 4 is 12.5.
            if (words.size() < 5 || !ParseNumber(words[4], &radius)) continue;
            const float size = static_cast<float>(radius * scale);
            *voxelSize = size;
            PremadePuff puff;
            puff.x = sum[0];
            puff.y = sum[1];
            puff.z = sum[2];
            puff.size = size;
            puffs->push_back(puff);
        } else if (line.find_first_of("{[") != std::string::npos) {
            // A new group starts at zero, so closing one that had no translation takes nothing off
            // the sum.
            groups.emplace_back();
        } else if (line.find_first_of("}]") != std::string::npos) {
            // A closing bracket without an open group is ignored.
            if (groups.empty()) continue;
            for (int a = 0; a < 3; ++a) sum[a] -= groups.back()[a];
            groups.pop_back();
        } else {
            const std::size_t at = line.find("translation");
            if (at == std::string::npos || groups.empty()) continue;
            const std::vector<std::string> words = Words(line, at);
            double x = 0.0, y = 0.0, z = 0.0;
            if (words.size() < 4 || !ParseNumber(words[1], &x) || !ParseNumber(words[2], &y) ||
                !ParseNumber(words[3], &z))
                continue;
            // A quarter turn about x: the file's y becomes z, and its z becomes -y. With scale 10,
            // (1, 2, 3) becomes (10, -30, 20).
            groups.back() = {x * scale, -z * scale, y * scale};
            for (int a = 0; a < 3; ++a) sum[a] += groups.back()[a];
        }
    }
}

bool ReadRotationFlags(std::istream& in, WkVector<std::int32_t>* flags)
{
    std::string first, second;
    if (!std::getline(in, first)) return false;
    // A missing second line is no failure: the flags then all stay 0.
    std::getline(in, second);
    // Only the first three characters can hold the count, so it is at most 999.
    const std::vector<std::string> countWords = Words(first.substr(0, 3), 0);
    std::int32_t count = 0;
    if (countWords.empty() || !ParseInteger(countWords[0], &count) || count < 1) return false;
    // Reached only with a valid count, so a failed read leaves the caller's list as it was. Words
    // that are missing or not integers stay 0, and surplus ones are dropped: a count of 4 with "1
    // 0 x" gives 1, 0, 0, 0.
    flags->assign(static_cast<std::size_t>(count), 0);
    const std::vector<std::string> values = Words(second, 0);
    for (std::size_t i = 0; i < values.size() && i < flags->size(); ++i) {
        std::int32_t value = 0;
        if (ParseInteger(values[i], &value)) (*flags)[i] = value;
    }
    return true;
}

} // namespace Welkara
