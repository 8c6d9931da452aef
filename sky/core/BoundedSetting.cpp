/*
 * Reads numbers from the configuration and replaces those outside their range with the fallback,
 * which is itself not checked. Refusals are reported once per key and value for the whole process.
 */
#include "BoundedSetting.h"

#include <Welkara/Extension/Configuration.h>

#include <HalvanePlatform/DebugOutput.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace Welkara {

namespace {

// Says the refusal unless this key's value was said before: a setting read
// by every stream or deck made is named once.
void Refuse(const char* key, const char* value, double smallest, double largest, double fallback)
{
    // Shared by all threads, hence the lock; it is released before the text is formatted and sent.
    static std::mutex mutex;
    static std::set<std::string> said;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // insert reports false for a pair already present, so a key that later holds a different
        // bad value is reported again.
        if (!said.insert(std::string(key) + "=" + value).second) return;
    }
    char text[512];
    // Text beyond 511 characters is cut off, not written past the buffer.
    std::snprintf(text, sizeof text, "Welkara: %s must be from %.15g to %.15g (got %s); using %.15g.\n", key,
                  smallest, largest, value, fallback);
    Platform::DebugOutput(text);
}

} // namespace

int BoundedConfigInt(const char* key, int fallback, int smallest, int largest)
{
    const ConfigEntry* entry = Configuration::GetConfigEntry(key);
    if (!entry) return fallback;
    if (entry->intValue >= smallest && entry->intValue <= largest) return entry->intValue;
    Refuse(key, entry->text, smallest, largest, fallback);
    return fallback;
}

double BoundedConfigDouble(const char* key, double fallback, double smallest, double largest)
{
    const ConfigEntry* entry = Configuration::GetConfigEntry(key);
    if (!entry) return fallback;
    // A NaN fails both comparisons and so is refused like a value out of range.
    if (entry->doubleValue >= smallest && entry->doubleValue <= largest) return entry->doubleValue;
    Refuse(key, entry->text, smallest, largest, fallback);
    return fallback;
}

} // namespace Welkara
