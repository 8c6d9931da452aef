/*
 * Locates the built plug-in modules, keeps one open for the life of its object and counts a test's
 * allocations.
 */
#include "support/PluginModule.h"

#include <dlfcn.h>
#include <filesystem>

namespace MarovaPluginTest {

std::string BuiltModulePath(const std::string& baseName)
{
    return std::string(MAROVA_PLUGIN_DIR) + "/" + baseName + "-MT-DLL.so";
}

std::vector<std::string> BuiltModules()
{
    std::vector<std::string> built;
    for (const char* name : {"MarovaCUDA", "MarovaOpenCL", "MarovaIPP"})
        if (std::filesystem::exists(BuiltModulePath(name))) built.push_back(name);
    return built;
}

PluginModule::PluginModule(const std::string& baseName) : path_(BuiltModulePath(baseName))
{
    // RTLD_NOW makes unresolved symbols fail here, with a message, and not at a later call.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error_ = dlerror();
}

PluginModule::~PluginModule()
{
    if (handle_) dlclose(handle_);
}

void* PluginModule::Symbol(const char* name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

void* CountingAllocator::Allocate(std::size_t bytes)
{
    if (fail) return nullptr;
    ++allocations;
    return Marova::Allocator::Allocate(bytes);
}

void CountingAllocator::Free(void* block)
{
    // Freeing null is not counted, so frees can be compared with the allocations that succeeded.
    if (block) ++frees;
    Marova::Allocator::Free(block);
}

} // namespace MarovaPluginTest
