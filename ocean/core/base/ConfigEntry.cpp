/*
 * Parses a setting's text once into its integer, float, double and boolean forms; null counts as
 * empty text, and only an exact "yes" or "true" gives true.
 */
#include <Marova/ConfigEntry.h>

#include <HalvanePlatform/NumberParse.h>

namespace Marova {

ConfigEntry::ConfigEntry(const char* text)
    : text_(text ? text : ""),
      intValue_(Platform::ParseInt(text_.c_str())),
      floatValue_(static_cast<float>(Platform::ParseDouble(text_.c_str()))),
      doubleValue_(Platform::ParseDouble(text_.c_str())),
      boolValue_(text_ == "yes" || text_ == "true")
{
}

} // namespace Marova
