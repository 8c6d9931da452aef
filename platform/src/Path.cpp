/*
 * Handles paths that may use either separator and whose letters may differ in case from the names
 * on disk. The text functions run their input through NormalizeSeparators, so later code has a
 * single separator to look for. ResolveExistingPath finds the spelling the disk uses; the
 * existence checks and OpenFile go through it, and ReadWholeFile goes through OpenFile. An empty
 * result from AbsolutePath or ResolveExistingPath means failure, so callers test for it.
 */
#include <HalvanePlatform/Path.h>

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Runs of separators and those at either end give no part: "/a//b/" yields "a" and "b". Whether
// the path was absolute is lost, so callers must deal with that themselves.
std::vector<std::string> SplitComponents(const std::string& normalized)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < normalized.size()) {
        std::size_t end = normalized.find('/', start);
        if (end == std::string::npos)
            end = normalized.size();
        if (end > start)
            parts.push_back(normalized.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool StatPath(const std::string& path, struct stat& info)
{
    return ::stat(path.c_str(), &info) == 0;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return StatPath(path, info);
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, and a plain char above 127 can
        // be negative, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The entry of folder whose name equals name ignoring ASCII case; the first
// such name in byte order when several do, so the choice does not depend on
// the order the file system lists them in. Empty when there is none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (SameIgnoringCase(candidate, name) && (found.empty() || candidate < found))
            found = candidate;
    }
    closedir(dir);
    return found;
}

std::string CurrentFolder()
{
    // With a null buffer getcwd allocates one itself, which has to be released with free.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return {};
    std::string folder = cwd;
    std::free(cwd);
    return folder;
}

} // namespace

std::string NormalizeSeparators(const std::string& path)
{
    std::string result;
    result.reserve(path.size());
    for (char c : path) {
        if (IsSeparator(c)) {
            if (result.empty() || result.back() != kSeparator)
                result.push_back(kSeparator);
        } else {
            result.push_back(c);
        }
    }
    return result;
}

std::string AsFolder(const std::string& folder)
{
    std::string result = NormalizeSeparators(folder);
    // Empty stays empty, since a separator added here would turn "no folder" into the root.
    if (!result.empty() && result.back() != kSeparator)
        result.push_back(kSeparator);
    return result;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return NormalizeSeparators(name);
    // The name is taken as relative to the folder even when it starts with a
    // separator; AsFolder's trailing separator then absorbs the leading one.
    return NormalizeSeparators(AsFolder(folder) + name);
}

// Works on the text alone, so links are not followed and the path need not exist. With "/a/b" as
// the current folder, "../c/" becomes "/a/b/../c/", keeps "a" and "c", and returns "/a/c/".
std::string AbsolutePath(const std::string& path)
{
    std::string normalized = NormalizeSeparators(path);
    if (normalized.empty())
        return {};
    if (normalized[0] != kSeparator) {
        const std::string cwd = CurrentFolder();
        if (cwd.empty())
            return {};
        normalized = AsFolder(cwd) + normalized;
    }
    std::vector<std::string> kept;
    for (const std::string& part : SplitComponents(normalized)) {
        if (part == ".")
            continue;
        if (part == "..") {
            // ".." above the root stays at the root.
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string result;
    for (const std::string& part : kept)
        result += kSeparator + part;
    // With no part left the result is the root; otherwise a trailing separator in the input is
    // carried over.
    if (result.empty() || normalized.back() == kSeparator)
        result.push_back(kSeparator);
    return result;
}

// Tries the path as written, then walks it part by part, swapping in a name that differs only in
// case where the exact one is missing. With "data/map.txt" on disk, "Data/MAP.txt" becomes "data/"
// and then "data/map.txt". A part that exists exactly is kept without trying other spellings, even
// if a later part then fails.
std::string ResolveExistingPath(const std::string& path)
{
    const std::string normalized = NormalizeSeparators(path);
    if (normalized.empty())
        return {};
    if (Exists(normalized))
        return normalized;
    // Holds what has been found so far, ending in a separator, or nothing for a relative path, so
    // the next part can be appended directly.
    std::string resolved = normalized[0] == kSeparator ? std::string(1, kSeparator) : std::string();
    for (const std::string& part : SplitComponents(normalized)) {
        std::string candidate = resolved + part;
        if (part != "." && part != ".." && !Exists(candidate)) {
            const std::string match = FindIgnoringCase(resolved, part);
            if (match.empty())
                return {};
            candidate = resolved + match;
        }
        resolved = candidate + kSeparator;
    }
    // A path without a trailing separator has at least one part here, so there is a separator to
    // take off again.
    if (normalized.back() != kSeparator)
        resolved.pop_back();
    return resolved;
}

bool FileExists(const std::string& path)
{
    const std::string resolved = ResolveExistingPath(path);
    struct stat info {};
    return !resolved.empty() && StatPath(resolved, info) && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    const std::string resolved = ResolveExistingPath(path);
    struct stat info {};
    return !resolved.empty() && StatPath(resolved, info) && S_ISDIR(info.st_mode);
}

std::FILE* OpenFile(const std::string& path, const char* mode)
{
    if (!mode)
        return nullptr;
    std::string target = ResolveExistingPath(path);
    if (target.empty()) {
        if (mode[0] == 'r')
            return nullptr;
        // A file about to be made: its folder may still differ in case.
        const std::string normalized = NormalizeSeparators(path);
        const std::size_t slash = normalized.rfind(kSeparator);
        if (slash == std::string::npos) {
            target = normalized;
        } else {
            // Taking slash + 1 characters keeps the separator, so "/new.txt" looks up "/" and not
            // an empty string.
            const std::string folder = ResolveExistingPath(normalized.substr(0, slash + 1));
            if (folder.empty())
                return nullptr;
            target = AsFolder(folder) + normalized.substr(slash + 1);
        }
    }
    return std::fopen(target.c_str(), mode);
}

bool ReadWholeFile(const std::string& path, std::string& contents)
{
    contents.clear();
    std::FILE* file = OpenFile(path, "rb");
    if (!file)
        return false;
    // Read to the end rather than trusting a size taken beforehand.
    std::string data;
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.append(buffer, count);
    // fread gives 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose. After an error the partial data is dropped and contents stays empty.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (ok)
        contents.swap(data);
    return ok;
}

} // namespace Platform
