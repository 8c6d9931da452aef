#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The sky library's process-wide settings: "Welkara.config" and then the
// optional "Welkara.override" from the resource folder, plus values set at run
// time. Each lookup leaves the caller's value untouched when the key is
// absent, so the caller's preset is the default.
#include <Welkara/Extension/ConfigEntry.h>

#include <cstddef>

namespace Welkara {

class Configuration {
public:
    // h = h * 131 + (signed) byte over the key, masked to 31 bits.
    struct Hash_Func {
        std::size_t operator()(const char* key) const;
    };
    // Byte-wise equality of two zero-terminated keys.
    struct my_equal_to {
        bool operator()(const char* a, const char* b) const;
    };

    // Counts one holder. The first holder clears the table and reads the files
    // through the process resource loader; its result is that of
    // "Welkara.config" (the override is optional). A file that is no settings
    // file (a NUL byte in it, or lines but not one setting: see ConfigText)
    // is not read, and fails as a missing one. A failed first load counts no
    // holder, so a later Load tries again.
    static bool Load();

    // Drops one holder; the last one clears the table.
    static void Unload();

    // Number of holders; 0 while no configuration is loaded.
    static int GetLoadCount();

    static void Clear();

    // Sets or replaces a value. Null key or value is ignored.
    static void Set(const char* key, const char* value);

    // Null when the key is absent.
    static const ConfigEntry* GetConfigEntry(const char* key);

    static bool GetBool(const char* key, bool& out);
    static bool GetInt(const char* key, int& out);
    static bool GetFloat(const char* key, float& out);
    static bool GetDouble(const char* key, double& out);
    // The text stays owned by the table until the key is set again or cleared.
    static bool GetString(const char* key, const char*& out);

private:
    static bool Parse(const char* fileName);
};

} // namespace Welkara
