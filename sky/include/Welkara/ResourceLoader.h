#pragma once
// The sky library's path to the files of its resource folder (configuration,
// shaders, textures) and the folder of its renderer back-end modules. Cloud
// layer files and model exports are opened directly at the host's paths.
#include <mutex>
#include <string>
#include <vector>

namespace Welkara {

class ResourceLoader {
public:
    ResourceLoader() = default;
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;
    virtual ~ResourceLoader();

    // Reads folder/name whole. Text mode appends a zero byte and counts it in
    // *size. The buffer comes from the library allocator: give it back with
    // FreeResource. On failure *data is null, *size 0 and the result false.
    virtual bool LoadResource(const char* name, char** data, unsigned* size, bool text);

    // Frees a buffer from LoadResource; null is ignored.
    virtual void FreeResource(void* data);

    // Names of the files (not folders) in folder/subdir, in ascending byte
    // order. False, with the list empty, when the folder cannot be read.
    virtual bool GetResourceDirectoryContents(const char* subdir, std::vector<std::string>* names);

    // Stored normalised, ending in '/'. Null forgets the folder (names are
    // then taken relative to the working folder).
    void SetResourceDirPath(const char* dir);

    // The resource folder (ending in '/'), or null while none is set.
    const char* GetResourceDirPath() const;

    // Folder of the renderer back-end modules: the resource folder followed by
    // "VC14/x64/". The same text on every call until the folder changes.
    const char* GetRendererDLLPath() const;

    // Where the library (or its back-end module) could not use a resource it
    // needs, missing, unreadable or damaged, and goes on without it, it names
    // the resource here (relative to the resource folder), for the host to
    // report: the library itself reports nothing in text. Optional files and
    // probes for a file of another name are not named. Safe from any thread.
    virtual void NoteUnusableResource(const char* name);
    // Each name once, in the order first noted.
    std::vector<std::string> GetUnusableResources() const;

private:
    // Folder + "/" + name, normalised; relative to the working folder while
    // no folder is set.
    std::string PathOf(const std::string& name) const;

    char* directory_ = nullptr;   // library allocator; null until set
    std::string rendererPath_ = "VC14/x64/";
    mutable std::mutex unusableMutex_;
    std::vector<std::string> unusable_;
};

// Separators become '/' and each run of them one '/', except a run at the very
// start of the path, which is kept whole (as a network path's leading pair).
std::string NormalizePath(const std::string& path);

// The library's process-wide loader: made by the first Atmosphere, deleted by
// the last. Null while none exists.
ResourceLoader* GetProcessResourceLoader();
void SetProcessResourceLoader(ResourceLoader* loader);

} // namespace Welkara
