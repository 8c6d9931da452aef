#pragma once
// One configuration value, converted once into every form a lookup may ask
// for. Numbers are read as in the "C" locale, whatever the process locale.
#include <Marova/MarovaAllocator.h>
#include <Marova/MemObject.h>

namespace Marova {

class ConfigEntry : public MemObject {
public:
    explicit ConfigEntry(const char* text);

    const char* GetText() const { return text_.c_str(); }
    int GetInt() const { return intValue_; }
    float GetFloat() const { return floatValue_; }
    double GetDouble() const { return doubleValue_; }
    // True only for exactly "yes" or "true".
    bool GetBool() const { return boolValue_; }

private:
    MarovaString text_;
    int intValue_;
    float floatValue_;
    double doubleValue_;
    bool boolValue_;
};

} // namespace Marova
