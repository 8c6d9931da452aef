#pragma once
// The ocean library's only way to its files. The host creates one with the
// ocean resource folder and hands it to the environment; a host may derive
// from it to serve files from elsewhere (the library uses only the virtual
// operations, and needs text resources to end in a NUL counted in the size).
//
// Names and folders may use '/' or '\'; separators are normalised to '/',
// runs of them collapse, and the stored folder ends in '/'. When a name does
// not exist exactly, a case-insensitive match is used.
#include <Marova/MemObject.h>

namespace Marova {

class ResourceLoader : public MemObject {
public:
    // A null path is reported and leaves the loader without a folder.
    explicit ResourceLoader(const char* path, bool useSafeDllSearch = false);
    virtual ~ResourceLoader();

    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // Stores the folder and adds its "dll64" sub-folder to the module search
    // folders, where plug-ins' own dependencies are found. useSafeDllSearch
    // chose between two Windows search mechanisms; both register the folder.
    virtual void SetResourceDirPath(const char* path, bool useSafeDllSearch);

    // The stored folder, ending in '/'; null when none is set.
    virtual const char* GetResourceDirPath() const;

    // Reads folder + name into a buffer from the library allocator. Text mode
    // turns CR LF into LF and appends a NUL counted in the size. On failure
    // data is null and size 0.
    virtual bool LoadResource(const char* name, char** data, unsigned int* size, bool text);

    // Frees a buffer from LoadResource; null is ignored.
    virtual void FreeResource(char* data);

private:
    char* path_ = nullptr;
};

} // namespace Marova
