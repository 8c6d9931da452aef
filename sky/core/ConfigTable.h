#pragma once
// The storage behind Welkara::Configuration: owned key texts (global heap)
// mapped to entries (library allocator).
#include <Welkara/Extension/ConfigEntry.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/WelkaraAllocator.h>

#include <unordered_map>

namespace Welkara {

class ConfigTable {
public:
    using Map = std::unordered_map<const char*, ConfigEntry*, Configuration::Hash_Func,
                                   Configuration::my_equal_to,
                                   WelkaraAllocator<std::pair<const char* const, ConfigEntry*>>>;

    ConfigTable() : map(kInitialBuckets) {}
    ~ConfigTable() { Clear(); }
    ConfigTable(const ConfigTable&) = delete;
    ConfigTable& operator=(const ConfigTable&) = delete;

    // Frees every key and entry; the table is left empty.
    void Clear()
    {
        for (auto& [key, entry] : map) {
            delete entry;
            delete[] key;
        }
        map.clear();
        map.rehash(kInitialBuckets);
    }

    Map map;

private:
    static constexpr std::size_t kInitialBuckets = 8;
};

} // namespace Welkara
