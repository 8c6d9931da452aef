/*
 * Reads resource files from one folder into memory taken from the default allocator, and lists
 * what a folder holds. SetResourceDirPath stores the normalized folder and derives the renderer
 * module path from it; LoadResource and the listing build their paths through PathOf. Loaded data
 * goes back through FreeResource. The loader also keeps a mutex-guarded list of names noted as
 * unusable, and a process-wide pointer lets other code reach one loader.
 */
#include <Welkara/ResourceLoader.h>

#include <Welkara/Allocator.h>

#include <HalvanePlatform/Directory.h>
#include <HalvanePlatform/Path.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Welkara {

namespace {

ResourceLoader* g_processLoader = nullptr;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

char* CopyText(const std::string& text)
{
    // The extra byte carries the terminator. If the allocation fails the result is null, and
    // PathOf then uses the current folder.
    char* copy = static_cast<char*>(GetDefaultAllocator()->Allocate(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

std::string ResourceLoader::PathOf(const std::string& name) const
{
    // The added separator may double the folder's own; normalizing turns "data//a.txt" into
    // "data/a.txt".
    return NormalizePath(std::string(directory_ ? directory_ : "./") + "/" + name);
}

std::string NormalizePath(const std::string& path)
{
    std::string result;
    result.reserve(path.size());
    std::size_t i = 0;
    // The leading run is kept whole so that a network path's pair survives.
    for (; i < path.size() && IsSeparator(path[i]); ++i) result.push_back('/');
    bool lastWasSeparator = false;
    for (; i < path.size(); ++i) {
        if (IsSeparator(path[i])) {
            // Later runs shrink to one slash, and backslashes become slashes: "//host/a\\/b" ends
            // as "//host/a/b".
            if (!lastWasSeparator) result.push_back('/');
            lastWasSeparator = true;
        } else {
            result.push_back(path[i]);
            lastWasSeparator = false;
        }
    }
    return result;
}

ResourceLoader::~ResourceLoader()
{
    GetDefaultAllocator()->Free(directory_);
}

void ResourceLoader::SetResourceDirPath(const char* dir)
{
    // The old text is freed before dir is read, so dir must not be the pointer GetResourceDirPath
    // returned.
    GetDefaultAllocator()->Free(directory_);
    directory_ = nullptr;
    if (dir) {
        std::string folder = NormalizePath(dir);
        if (!folder.empty() && folder.back() != '/') folder.push_back('/');
        directory_ = CopyText(folder);
    }
    // With a null folder this is the bare "VC14/x64/", the same place Initialize looks without a
    // loader.
    rendererPath_ = std::string(directory_ ? directory_ : "") + "VC14/x64/";
}

const char* ResourceLoader::GetResourceDirPath() const
{
    return directory_;
}

const char* ResourceLoader::GetRendererDLLPath() const
{
    return rendererPath_.c_str();
}

bool ResourceLoader::LoadResource(const char* name, char** data, unsigned* size, bool text)
{
    // Cleared before the checks, so each failing return leaves null and 0 behind.
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!name || !data || !size) return false;

    std::FILE* file = Platform::OpenFile(PathOf(name), "rb");
    if (!file) return false;

    // A folder opens for reading here (unlike on Windows) and reports no
    // usable size, so only regular files count; sizes beyond the unsigned
    // result (less the terminator) cannot be reported and fail too.
    struct stat info {};
    const bool regular = ::fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || static_cast<unsigned long long>(info.st_size) >= UINT_MAX) {
        std::fclose(file);
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(info.st_size);
    char* buffer = static_cast<char*>(GetDefaultAllocator()->Allocate(length + (text ? 1 : 0)));
    if (!buffer) {
        std::fclose(file);
        return false;
    }
    const std::size_t read = std::fread(buffer, 1, length, file);
    std::fclose(file);
    // The size follows what was actually read and counts the terminator: a 100-byte file read in
    // full as text reports 101.
    if (text) buffer[read] = '\0';
    *data = buffer;
    *size = static_cast<unsigned>(read + (text ? 1 : 0));
    return true;
}

void ResourceLoader::NoteUnusableResource(const char* name)
{
    if (!name) return;
    std::lock_guard<std::mutex> hold(unusableMutex_);
    if (std::find(unusable_.begin(), unusable_.end(), name) == unusable_.end()) unusable_.push_back(name);
}

std::vector<std::string> ResourceLoader::GetUnusableResources() const
{
    // The copy is made under the lock, so the caller can go through it while other threads note
    // more names.
    std::lock_guard<std::mutex> hold(unusableMutex_);
    return unusable_;
}

void ResourceLoader::FreeResource(void* data)
{
    GetDefaultAllocator()->Free(data);
}

bool ResourceLoader::GetResourceDirectoryContents(const char* subdir, std::vector<std::string>* names)
{
    if (!names) return false;
    names->clear();
    std::vector<Platform::DirectoryEntry> entries;
    if (!Platform::ListDirectory(PathOf(std::string(subdir ? subdir : "") + "/"), entries)) return false;
    for (const Platform::DirectoryEntry& entry : entries)
        if (!entry.isDirectory) names->push_back(entry.name);
    // Directory order depends on the file system; sorting makes the result repeatable.
    std::sort(names->begin(), names->end());
    return true;
}

ResourceLoader* GetProcessResourceLoader()
{
    return g_processLoader;
}

void SetProcessResourceLoader(ResourceLoader* loader)
{
    // Just the pointer is stored: the previous loader is not freed, and the new one must outlive
    // its use here.
    g_processLoader = loader;
}

} // namespace Welkara
