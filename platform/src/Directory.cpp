/*
 * Lists one folder's entries sorted by name and marks which are directories, after resolving the
 * folder's path to one that exists.
 */
#include <HalvanePlatform/Directory.h>
#include <HalvanePlatform/Path.h>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace Platform {

bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries)
{
    // Cleared before anything can fail, so a false return leaves an empty list, not the caller's
    // old entries.
    entries.clear();
    const std::string resolved = ResolveExistingPath(folder);
    if (resolved.empty())
        return false;
    DIR* dir = opendir(resolved.c_str());
    if (!dir)
        return false;
    const std::string prefix = AsFolder(resolved);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        DirectoryEntry item;
        item.name = name;
        if (entry->d_type == DT_DIR) {
            item.isDirectory = true;
        } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // Some file systems do not fill d_type; links count as what they point at.
            struct stat info {};
            // When stat fails, as for a dangling link, the entry is still listed, as a
            // non-directory.
            item.isDirectory = stat((prefix + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back(std::move(item));
    }
    closedir(dir);
    // readdir promises no order. Names compare by bytes, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

} // namespace Platform
