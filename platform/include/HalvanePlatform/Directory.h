#pragma once
// Listing a folder's entries.
#include <string>
#include <vector>

namespace Platform {

struct DirectoryEntry {
    std::string name;     // entry name without folder
    bool isDirectory = false;
};

// Entries of a folder, without "." and "..", sorted by name.
// A missing folder gives false and an empty list.
bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries);

} // namespace Platform
