/*
 * Converts one configuration value to each supported type once, at construction, so a later read
 * only picks a field; the entry owns a heap copy of the text and frees it in its destructor.
 */
#include <Welkara/Extension/ConfigEntry.h>

#include <HalvanePlatform/NumberParse.h>

#include <cstring>

namespace Welkara {

ConfigEntry::ConfigEntry(const char* value)
{
    const std::size_t length = std::strlen(value);
    char* copy = new char[length + 1];
    std::memcpy(copy, value, length + 1);
    text = copy;
    intValue = Platform::ParseInt(value);
    doubleValue = Platform::ParseDouble(value);
    floatValue = static_cast<float>(doubleValue);
    boolValue = std::strcmp(value, "yes") == 0 || std::strcmp(value, "true") == 0;
}

ConfigEntry::~ConfigEntry()
{
    delete[] text;
}

} // namespace Welkara
