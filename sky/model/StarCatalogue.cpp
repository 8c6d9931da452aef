/*
 * Turns catalogue text into star records and hands out either those or the built-in table.
 * LoadFile passes the file's text to LoadText, which has ParseCatalogLine judge it line by line
 * and then swaps the new list in whole. The ownsRecords_ flag selects the list that GetRecords
 * returns. CountRecords must run after each change of the flag or the list, since the count is
 * stored rather than worked out on demand.
 */
#include "StarCatalogue.h"

#include <Welkara/ResourceLoader.h>

#include <HalvanePlatform/NumberParse.h>

#include "BuiltInStarCatalogue.h"

#include <cctype>
#include <cstring>

namespace Welkara {

namespace {

std::string Trim(const std::string& text)
{
    // The casts keep bytes above 127 from reaching isspace as negative values, which it does not
    // accept.
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// A decimal number and nothing else: sign, digits with an optional point,
// optional exponent.
bool IsNumber(const std::string& text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; digits = true; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; digits = true; }
    }
    // At least one digit is needed, before or after the point: 5. and .5 pass, while a lone sign,
    // a lone point or an empty field fails.
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        bool exponent = false;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; exponent = true; }
        if (!exponent) return false;
    }
    return i == text.size();
}

unsigned char ColourByte(const std::string& field)
{
    // Held to the range before narrowing, since a plain cast would wrap 300 to 44 instead of
    // giving 255.
    const int value = Platform::ParseInt(field.c_str());
    return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
}

constexpr int kFieldCount = 8;
constexpr int kPositionFields = 3;

} // namespace

int StarCatalogue::CountBuiltIn()
{
    return kBuiltInStarCount;
}

bool StarCatalogue::ParseCatalogLine(const std::string& line, StarRecord* out)
{
    std::string fields[kFieldCount];
    int count = 0;
    std::size_t start = 0;
    const std::string trimmed = Trim(line);
    if (trimmed.empty()) return false;
    // Stops after eight fields, so a ninth is never looked at and may hold words. A trailing comma
    // after fewer than eight leaves an empty last field, which the number check below rejects:
    // "1,2,3," is no star.
    while (count < kFieldCount) {
        const std::size_t comma = trimmed.find(',', start);
        fields[count++] = Trim(trimmed.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (count < kPositionFields) return false;
    for (int k = 0; k < count; ++k)
        if (!IsNumber(fields[k])) return false;

    StarRecord record{};
    record.magnitude = Platform::ParseDouble(fields[0].c_str());
    record.rightAscension = Platform::ParseDouble(fields[1].c_str());
    record.declination = Platform::ParseDouble(fields[2].c_str());
    record.red = count > 3 ? ColourByte(fields[3]) : 255;
    record.green = count > 4 ? ColourByte(fields[4]) : 255;
    record.blue = count > 5 ? ColourByte(fields[5]) : 255;
    record.properMotionRA = count > 6 ? Platform::ParseDouble(fields[6].c_str()) : 0.0;
    record.properMotionDec = count > 7 ? Platform::ParseDouble(fields[7].c_str()) : 0.0;
    *out = record;
    return true;
}

bool StarCatalogue::LoadFile(const char* file)
{
    ResourceLoader* loader = GetProcessResourceLoader();
    if (!file || !loader) return false;
    char* data = nullptr;
    unsigned size = 0;
    if (!loader->LoadResource(file, &data, &size, true)) return false;
    // The parser copies what it needs, so the buffer can be freed at once. A readable file without
    // a star line still counts as loaded and leaves an empty list.
    LoadText(data);
    loader->FreeResource(data);
    return true;
}

bool StarCatalogue::LoadText(const char* text)
{
    WkVector<StarRecord> records;
    const char* cursor = text ? text : "";
    while (*cursor) {
        const char* end = std::strchr(cursor, '\n');
        const std::size_t length = end ? static_cast<std::size_t>(end - cursor) : std::strlen(cursor);
        StarRecord record;
        if (ParseCatalogLine(std::string(cursor, length), &record)) records.push_back(record);
        cursor += length + (end ? 1 : 0);
    }
    loaded_.swap(records);
    ownsRecords_ = true;
    CountRecords();
    return true;
}

void StarCatalogue::UseBuiltIn()
{
    WkVector<StarRecord>().swap(loaded_);
    ownsRecords_ = false;
    CountRecords();
}

const StarRecord* StarCatalogue::GetRecords() const
{
    // A pointer to loaded records goes stale with the next load or return to the built-in table.
    return ownsRecords_ ? loaded_.data() : kBuiltInStarCatalogue;
}

void StarCatalogue::CountRecords()
{
    if (!ownsRecords_) {
        recordCount_ = kBuiltInStarCount;
        return;
    }
    // The size bounds the search because a file need not hold an end record; with one at index 2
    // the count is 2.
    recordCount_ = 0;
    while (recordCount_ < static_cast<int>(loaded_.size()) &&
           loaded_[recordCount_].magnitude != StarRecord::kEndMagnitude)
        ++recordCount_;
}

int StarCatalogue::CountBrighterThan(double magnitude) const
{
    const StarRecord* records = GetRecords();
    int count = 0;
    for (int i = 0; i < recordCount_; ++i)
        if (records[i].magnitude < magnitude) ++count;
    return count;
}

} // namespace Welkara
