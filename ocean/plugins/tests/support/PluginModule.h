#pragma once
// A plug-in module as the build made it, opened by a test (on its own, not
// through the ocean library) and closed again when the test is done with it.
#include <Marova/Allocator.h>

#include <cstddef>
#include <string>
#include <vector>

namespace MarovaPluginTest {

class PluginModule {
public:
    // baseName as the library names the module, e.g. "MarovaIPP".
    explicit PluginModule(const std::string& baseName);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }

    // An export, null when missing.
    template <typename Function>
    Function Find(const char* name) const
    {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    void* Symbol(const char* name) const;

    std::string path_;
    void* handle_ = nullptr;
    std::string error_;
};

// The built module's path: the staged plug-in folder + base name + "-MT-DLL.so".
std::string BuiltModulePath(const std::string& baseName);
// The base names of the modules the build made, in the factory's order.
std::vector<std::string> BuiltModules();

// An allocator that counts what passes through it and can be told to fail.
class CountingAllocator : public Marova::Allocator {
public:
    void* Allocate(std::size_t bytes) override;
    void Free(void* block) override;

    int allocations = 0;
    int frees = 0;
    bool fail = false;
};

} // namespace MarovaPluginTest
