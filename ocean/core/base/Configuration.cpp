/*
 * Keeps one process-wide table of settings, shared by all users through a load count. The first
 * Load reads Marova.config and passes each setting through ParseText to Set; later Loads only
 * raise the count, and the Unload that brings it to zero empties the table. The typed getters go
 * through GetConfigEntry and leave the caller's value alone when the key is absent, so a default
 * set beforehand survives.
 */
#include <Marova/Configuration.h>

#include <Marova/Lazy.h>
#include <Marova/ResourceLoader.h>

#include "LogMessage.h"

#include <HalvaneCommon/ConfigText.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

namespace Marova {
namespace {

constexpr std::size_t kInitialBuckets = 8;

// h = h * 131 + c over the key's bytes, kept to 31 bits.
struct KeyHash {
    // Unsigned arithmetic wraps at 32 bits, and the mask then drops the top bit: "ab" gives 97 *
    // 131 + 98 = 12805.
    std::size_t operator()(const MarovaString& key) const noexcept
    {
        std::uint32_t h = 0;
        for (char c : key) h = h * 131u + static_cast<std::uint32_t>(static_cast<int>(c));
        return h & 0x7FFFFFFFu;
    }
};

using Table = std::unordered_map<MarovaString, ConfigEntry, KeyHash, std::equal_to<MarovaString>,
                                 MarovaAllocator<std::pair<const MarovaString, ConfigEntry>>>;

struct TableHolder {
    Table table{kInitialBuckets};
};

// Created on first use; GetConfigEntry asks IsCreated first, so that a lookup alone does not
// create it.
MAROVA_LAZY<TableHolder> g_table;
int g_loadCount = 0;

Table& TheTable()
{
    return g_table.Get().table;
}

} // namespace

bool Configuration::Load(ResourceLoader* loader)
{
    if (!loader) return false;
    // Counts before reading, so each failure below must take its count back. Every Load that
    // returns true needs one Unload; a later one never uses its loader.
    if (++g_loadCount > 1) return true;

    // Also drops whatever Set stored before the first Load.
    Clear();
    char* text = nullptr;
    unsigned int size = 0;
    if (!loader->LoadResource("Marova.config", &text, &size, true)) {
        const char* folder = loader->GetResourceDirPath();
        const std::string message = folder ? "Could not load Marova.config from the given resources directory \"" +
                                                 std::string(folder) + "\"."
                                           : std::string("Could not load Marova.config: the resource loader was "
                                                         "given no folder, so it looked in the working folder.");
        LogMessage(message.c_str());
        // A failed load holds nothing: the next Load must read the file again.
        --g_loadCount;
        return false;
    }
    // The loader appends a NUL, counted in the size.
    if (HalvaneCommon::ConfigText::Classify(text, size ? size - 1 : 0) ==
        HalvaneCommon::ConfigText::Content::kNoSetting) {
        LogMessage("Marova.config holds no setting line (key=value): it is no settings file, so the ocean does not "
                   "start on it.");
        // The text belongs to the loader, so it is freed here as well as on success.
        loader->FreeResource(text);
        --g_loadCount;
        return false;
    }
    ParseText(text);
    if (HalvaneCommon::ConfigText::EndsPartWay(text))
        LogMessage("Marova.config ends part-way through a line, as a file cut short does; the settings it lacks "
                   "take their built-in values.");
    loader->FreeResource(text);
    return true;
}

void Configuration::Unload()
{
    // Never below zero: a holder whose Load failed may still unload, and a
    // negative count would make a later first Load count as a second one.
    if (g_loadCount > 0) --g_loadCount;
    // Reached by a surplus Unload too, which then also clears settings made through Set alone.
    if (g_loadCount == 0) Clear();
}

// Swapping in a new table releases the bucket array as well as the entries, where clear() may keep
// the buckets. Pointers obtained from GetConfigEntry are invalid afterwards.
void Configuration::Clear()
{
    Table empty(kInitialBuckets);
    TheTable().swap(empty);
}

// Adds the key or replaces its value, with or without a Load; a null key or value is ignored.
// Replacing assigns into the existing entry, so a pointer to it stays valid but sees the new
// value.
void Configuration::Set(const char* key, const char* value)
{
    if (!key || !value) return;
    Table& table = TheTable();
    MarovaString name(key);
    auto found = table.find(name);
    if (found != table.end())
        found->second = ConfigEntry(value);
    else
        table.emplace(std::move(name), ConfigEntry(value));
}

// Returns null for an absent key. An empty table answers before the key is checked, so a null key
// is logged only when there are settings.
const ConfigEntry* Configuration::GetConfigEntry(const char* key)
{
    if (!g_table.IsCreated()) return nullptr;
    const Table& table = TheTable();
    if (table.empty()) return nullptr;
    if (!key) {
        LogMessage("Null configuration key received in Configuration::GetConfigEntry");
        return nullptr;
    }
    auto found = table.find(MarovaString(key));
    return found == table.end() ? nullptr : &found->second;
}

// The result tells whether the key exists, not what it holds: a setting of "no" returns true and
// stores false. A null value pointer just tests for the key, as in the getters below.
bool Configuration::GetBool(const char* key, bool* value)
{
    const ConfigEntry* entry = GetConfigEntry(key);
    if (!entry) return false;
    if (value) *value = entry->GetBool();
    return true;
}

bool Configuration::GetInt(const char* key, int* value)
{
    const ConfigEntry* entry = GetConfigEntry(key);
    if (!entry) return false;
    if (value) *value = entry->GetInt();
    return true;
}

bool Configuration::GetFloat(const char* key, float* value)
{
    const ConfigEntry* entry = GetConfigEntry(key);
    if (!entry) return false;
    if (value) *value = entry->GetFloat();
    return true;
}

bool Configuration::GetDouble(const char* key, double* value)
{
    const ConfigEntry* entry = GetConfigEntry(key);
    if (!entry) return false;
    if (value) *value = entry->GetDouble();
    return true;
}

bool Configuration::GetString(const char* key, const char** value)
{
    const ConfigEntry* entry = GetConfigEntry(key);
    if (!entry) return false;
    if (value) *value = entry->GetText();
    return true;
}

int Configuration::GetLoadCount()
{
    return g_loadCount;
}

// Each setting goes straight to Set, so a repeated key keeps the value passed last. The second
// callback reports lines over the length limit, which are skipped while the rest still counts.
void Configuration::ParseText(const char* text)
{
    HalvaneCommon::ConfigText::Parse(
        text, [](const char* key, const char* value) { Set(key, value); },
        [](std::size_t lineNumber, std::size_t length) {
            const std::string message = "Skipped line " + std::to_string(lineNumber) +
                                        " of Marova.config: it is " + std::to_string(length) +
                                        " characters long, more than " +
                                        std::to_string(HalvaneCommon::ConfigText::kMaxLineLength) +
                                        " are not read.";
            LogMessage(message.c_str());
        });
}

} // namespace Marova
