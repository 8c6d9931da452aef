/*
 * Reads whole resource files from one folder into buffers taken from the library allocator.
 * Setting the folder stores a copy of its path and registers its plug-in dependency folder; each
 * load then joins the stored path with a resource name. A loaded buffer belongs to the caller, who
 * hands it back through FreeResource. A load that fails after its arguments are accepted logs the
 * path and leaves null data and size 0.
 */
#include <Marova/ResourceLoader.h>

#include <Marova/Allocator.h>

#include "LogMessage.h"

#include <HalvanePlatform/ModuleLoader.h>
#include <HalvanePlatform/Path.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace Marova {
namespace {

char* CopyText(const std::string& text)
{
    char* copy = static_cast<char*>(GetAllocator()->Allocate(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Windows text mode reads CR LF as LF; resources authored there rely on it.
std::size_t CollapseLineEnds(char* data, std::size_t size)
{
    // Works in place, since out never passes in. The four bytes "a\r\nb" become the three of
    // "a\nb"; a CR without an LF right after it stays.
    std::size_t out = 0;
    for (std::size_t in = 0; in < size; ++in) {
        if (data[in] == '\r' && in + 1 < size && data[in + 1] == '\n') continue;
        data[out++] = data[in];
    }
    return out;
}

void ReportLoadFailure(const std::string& path)
{
    LogMessage("Failed to load the following resource:");
    LogMessage(path.c_str());
}

} // namespace

ResourceLoader::ResourceLoader(const char* path, bool useSafeDllSearch)
{
    if (!path) {
        LogMessage("Null path passed into ResourceLoader constructor");
        return;
    }
    SetResourceDirPath(path, useSafeDllSearch);
}

ResourceLoader::~ResourceLoader()
{
    GetAllocator()->Free(path_);
}

void ResourceLoader::SetResourceDirPath(const char* path, bool useSafeDllSearch)
{
    if (!path) return;
    const std::string folder = Platform::AsFolder(path);
    char* copy = CopyText(folder);
    if (!copy) return;
    // The old path is released only once the copy exists, so a failed allocation keeps the former
    // folder.
    GetAllocator()->Free(path_);
    path_ = copy;

    // Plug-ins find their own dependencies in "dll64". The registration
    // outlives the loader, as a process's DLL search folder does.
    const std::string dependencies = Platform::AbsolutePath(folder + "dll64/");
    if (dependencies.empty()) {
        LogMessage("Could not form the absolute path of the dll64 folder of the resources directory.");
        return;
    }
    Platform::AddModuleSearchFolder(Platform::AsFolder(dependencies));
}

const char* ResourceLoader::GetResourceDirPath() const
{
    return path_;
}

bool ResourceLoader::LoadResource(const char* name, char** data, unsigned int* size, bool text)
{
    if (!data || !size) return false;
    *data = nullptr;
    *size = 0;
    // Joined before the name is checked, so that the report for a null name can still show the
    // folder.
    const std::string path = Platform::JoinPath(path_ ? path_ : "", name ? name : "");
    if (!name) {
        ReportLoadFailure(path);
        return false;
    }

    // Opened as binary even for text, so that the length found by seeking counts the bytes fread
    // delivers.
    std::FILE* file = Platform::OpenFile(path, "rb");
    if (!file) {
        ReportLoadFailure(path);
        return false;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    std::rewind(file);
    // Text needs one more byte for the terminating NUL, and the size reported must fit an unsigned
    // int with it included.
    const unsigned long extra = text ? 1 : 0;
    if (length < 0 || static_cast<unsigned long>(length) >
                          std::numeric_limits<unsigned int>::max() - extra) {
        std::fclose(file);
        ReportLoadFailure(path);
        return false;
    }

    char* buffer = static_cast<char*>(GetAllocator()->Allocate(static_cast<std::size_t>(length) + extra));
    if (!buffer) {
        std::fclose(file);
        ReportLoadFailure(path);
        return false;
    }
    std::size_t read = std::fread(buffer, 1, static_cast<std::size_t>(length), file);
    // The error flag has to be read before fclose, which ends the stream's life.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        GetAllocator()->Free(buffer);
        ReportLoadFailure(path);
        return false;
    }
    if (text) {
        // Collapsing only shrinks the text, so the NUL fits in the extra byte. A 10-byte file with
        // two CR LF pairs ends with size 9: 8 characters and the NUL.
        read = CollapseLineEnds(buffer, read);
        buffer[read++] = '\0';
    }
    *data = buffer;
    *size = static_cast<unsigned int>(read);
    return true;
}

void ResourceLoader::FreeResource(char* data)
{
    if (data) GetAllocator()->Free(data);
}

} // namespace Marova
