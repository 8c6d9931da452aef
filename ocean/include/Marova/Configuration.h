#pragma once
// The ocean library's process-wide settings, read from "Marova.config" by the
// first Load and shared until the last Unload. Lookups leave the caller's
// value untouched when the key is absent, so callers read into a variable that
// already holds the default. Nothing here is locked: load, set and clear on
// the thread that initialises the library.
#include <Marova/ConfigEntry.h>

namespace Marova {

class ResourceLoader;

class Configuration {
public:
    Configuration() = delete;

    // Counts one holder. The first holder parses "Marova.config" through the
    // loader; later holders share the table. False for a null loader (nothing
    // counted) and when the file cannot be read or is no settings file (a
    // NUL byte in it, or lines but not one setting: see ConfigText; then
    // nothing is counted either, so the next Load tries the file again).
    static bool Load(ResourceLoader* loader);

    // Releases one holder; the last one clears the table.
    static void Unload();

    // Empties the table.
    static void Clear();

    // Sets key to value, replacing an earlier value. Null arguments are ignored.
    static void Set(const char* key, const char* value);

    // Null when the key is absent (or null).
    static const ConfigEntry* GetConfigEntry(const char* key);

    static bool GetBool(const char* key, bool* value);
    static bool GetInt(const char* key, int* value);
    static bool GetFloat(const char* key, float* value);
    static bool GetDouble(const char* key, double* value);
    // The text stays valid until the key is set again or the table is cleared.
    static bool GetString(const char* key, const char** value);

    // Holders counted by Load and Unload.
    static int GetLoadCount();

    // Fills the table from configuration text (up to its first NUL), as Load
    // does with the file; existing keys are replaced.
    static void ParseText(const char* text);
};

} // namespace Marova
