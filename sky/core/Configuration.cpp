/*
 * Keeps one process-wide table of settings, filled from text files and read through typed getters.
 * Load counts its holders: the first call parses the files, later ones only raise the count, and
 * the last Unload empties the table. Parse passes each key and value to Set, which stores copies
 * of both. The getters go through GetConfigEntry and leave the output untouched when the key is
 * absent, so a caller can preset its default there.
 */
#include <Welkara/Extension/Configuration.h>

#include "ConfigTable.h"

#include <Welkara/Extension/Lazy.h>
#include <Welkara/ResourceLoader.h>

#include <HalvaneCommon/ConfigText.h>

#include <cstdint>
#include <cstring>

namespace Welkara {

namespace {

WK_LAZY<ConfigTable> g_table;
int g_loadCount = 0;

} // namespace

std::size_t Configuration::Hash_Func::operator()(const char* key) const
{
    // Each step multiplies by 131 and adds the character, modulo 2^32: "ab" gives 97 * 131 + 98 =
    // 12805. The cast to signed char makes bytes above 127 count as negative whatever the
    // platform's plain char is.
    std::uint32_t h = 0;
    for (const char* p = key; *p; ++p)
        h = h * 131u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
    return h & 0x7FFFFFFFu;
}

bool Configuration::my_equal_to::operator()(const char* a, const char* b) const
{
    // Compares the text, not the pointers, so that a caller's literal finds the key the table
    // owns.
    return std::strcmp(a, b) == 0;
}

bool Configuration::Load()
{
    ++g_loadCount;
    if (g_loadCount > 1) return true;
    Clear();
    if (!Parse("Welkara.config")) {
        // Counting a holder for a failed load would make every later Load
        // report success with an empty table.
        --g_loadCount;
        return false;
    }
    // Parsed second, so its values replace those the first file gave for the same keys.
    Parse("Welkara.override");   // optional
    return true;
}

void Configuration::Unload()
{
    --g_loadCount;
    if (g_loadCount <= 0) {
        Clear();
        // An unmatched Unload takes the count below zero; the reset lets the next Load count from
        // one again.
        g_loadCount = 0;
    }
}

int Configuration::GetLoadCount()
{
    return g_loadCount;
}

void Configuration::Clear()
{
    g_table->Clear();
}

void Configuration::Set(const char* key, const char* value)
{
    if (!key || !value) return;
    ConfigEntry* entry = new ConfigEntry(value);
    if (!entry) return;
    ConfigTable::Map& map = g_table->map;
    auto found = map.find(key);
    if (found != map.end()) {
        // The stored key is kept and only the entry changes. Text that GetString handed out from
        // the old entry dies here.
        delete found->second;
        found->second = entry;
        return;
    }
    // The map holds bare pointers, so the key needs a copy that outlives the parsed text;
    // ConfigTable::Clear frees it.
    const std::size_t length = std::strlen(key);
    char* ownedKey = new char[length + 1];
    std::memcpy(ownedKey, key, length + 1);
    map.emplace(ownedKey, entry);
}

const ConfigEntry* Configuration::GetConfigEntry(const char* key)
{
    if (!key) return nullptr;
    const ConfigTable::Map& map = g_table->map;
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

bool Configuration::GetBool(const char* key, bool& out)
{
    const ConfigEntry* entry = GetConfigEntry(key);
    if (!entry) return false;
    out = entry->boolValue;
    return true;
}

bool Configuration::GetInt(const char* key, int& out)
{
    const ConfigEntry* entry = GetConfigEntry(key);
    if (!entry) return false;
    out = entry->intValue;
    return true;
}

bool Configuration::GetFloat(const char* key, float& out)
{
    const ConfigEntry* entry = GetConfigEntry(key);
    if (!entry) return false;
    out = entry->floatValue;
    return true;
}

bool Configuration::GetDouble(const char* key, double& out)
{
    const ConfigEntry* entry = GetConfigEntry(key);
    if (!entry) return false;
    out = entry->doubleValue;
    return true;
}

bool Configuration::GetString(const char* key, const char*& out)
{
    const ConfigEntry* entry = GetConfigEntry(key);
    if (!entry) return false;
    // The text still belongs to the entry: it is valid until the key is set again or the table is
    // cleared.
    out = entry->text;
    return true;
}

bool Configuration::Parse(const char* fileName)
{
    ResourceLoader* loader = GetProcessResourceLoader();
    if (!loader) return false;
    char* text = nullptr;
    unsigned size = 0;
    if (!loader->LoadResource(fileName, &text, &size, true)) return false;
    // The loader appends a NUL, counted in the size.
    const bool settingsFile = HalvaneCommon::ConfigText::Classify(text, size ? size - 1 : 0) !=
                              HalvaneCommon::ConfigText::Content::kNoSetting;
    // A line too long to read is skipped alone; the lines after it still count.
    if (settingsFile)
        HalvaneCommon::ConfigText::Parse(text, [](const char* key, const char* value) { Set(key, value); });
    loader->FreeResource(text);
    return settingsFile;
}

} // namespace Welkara
