#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// One value of the sky configuration, parsed into every type once when set.
#include <Welkara/MemObject.h>

namespace Welkara {

class ConfigEntry : public MemObject {
public:
    explicit ConfigEntry(const char* value);
    ~ConfigEntry();
    ConfigEntry(const ConfigEntry&) = delete;
    ConfigEntry& operator=(const ConfigEntry&) = delete;

    const char* text = nullptr;   // owned copy
    int intValue = 0;             // atoi rules: "1e3" gives 1
    float floatValue = 0.0f;      // "C" locale
    double doubleValue = 0.0;     // "C" locale
    bool boolValue = false;       // exactly "yes" or "true"
};

} // namespace Welkara
