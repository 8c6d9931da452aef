#include <HalvanePlatform/ModuleLoader.h>
#include <HalvanePlatform/Path.h>

#include <algorithm>
#include <dlfcn.h>
#include <mutex>

namespace Platform {

namespace {

thread_local std::string lastError;

struct SearchFolders {
    std::mutex mutex;
    std::vector<std::string> folders;
};

SearchFolders& TheSearchFolders()
{
    static SearchFolders folders;
    return folders;
}

// dlerror's text must be taken straight after the failing call: any later
// dl* call on this thread replaces it.
void RecordDlError(const std::string& fallback)
{
    const char* text = dlerror();
    lastError = text ? text : fallback;
}

ModuleHandle OpenModule(const std::string& path)
{
    ModuleHandle module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module)
        lastError.clear();
    else
        RecordDlError("cannot load " + path);
    return module;
}

} // namespace

ModuleHandle LoadModule(const std::string& name)
{
    if (name.empty()) {
        lastError = "empty module name";
        return nullptr;
    }
    if (name.find_first_of("/\\") != std::string::npos) {
        const std::string found = ResolveExistingPath(name);
        return OpenModule(found.empty() ? NormalizeSeparators(name) : found);
    }
    // A module found in one of our folders is the one meant, even when it
    // fails to load: its error says more than a system search would.
    for (const std::string& folder : ModuleSearchFolders()) {
        const std::string found = ResolveExistingPath(folder + name);
        if (!found.empty())
            return OpenModule(found);
    }
    return OpenModule(name);
}

bool KeepModuleLoaded(const void* address)
{
    Dl_info info;
    if (!address || !dladdr(address, &info) || !info.dli_fname) return false;
    // Opening it again, already loaded, only sets the flag; the extra
    // reference goes with the process.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

ModuleHandle FindLoadedModule(const char* name)
{
    return name ? dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) : nullptr;
}

void* FindSymbol(ModuleHandle module, const char* name)
{
    // dlsym would read a null handle as "search everything"; a missing
    // module has no exports.
    if (!module || !name) {
        lastError = module ? "no symbol name given" : "no module given";
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(module, name);
    if (symbol)
        lastError.clear();
    else
        RecordDlError(std::string("undefined symbol: ") + name);
    return symbol;
}

void FreeModule(ModuleHandle module)
{
    if (module)
        dlclose(module);
}

std::string LastModuleError()
{
    return lastError;
}

void AddModuleSearchFolder(const std::string& folder)
{
    const std::string stored = AsFolder(folder);
    if (stored.empty())
        return;
    SearchFolders& search = TheSearchFolders();
    std::lock_guard<std::mutex> hold(search.mutex);
    if (std::find(search.folders.begin(), search.folders.end(), stored) == search.folders.end())
        search.folders.push_back(stored);
}

void RemoveModuleSearchFolder(const std::string& folder)
{
    const std::string stored = AsFolder(folder);
    SearchFolders& search = TheSearchFolders();
    std::lock_guard<std::mutex> hold(search.mutex);
    search.folders.erase(std::remove(search.folders.begin(), search.folders.end(), stored),
                         search.folders.end());
}

std::vector<std::string> ModuleSearchFolders()
{
    SearchFolders& search = TheSearchFolders();
    std::lock_guard<std::mutex> hold(search.mutex);
    return search.folders;
}

const char* ModuleSuffix()
{
    return ".so";
}

} // namespace Platform
