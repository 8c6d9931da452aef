#pragma once
// A counted holder of one loaded module. The module is opened by the first
// Load and closed when Free has matched every successful Load, so any number
// of users can share it; a failed Load counts nothing, and Free without a
// matching Load does nothing.
#include <HalvanePlatform/ModuleLoader.h>

#include <string>

namespace Marova {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Forgets the module without closing it.
    void Clear();

    // Adds one reference, opening the module at path when none is held.
    // False (and nothing counted) when it cannot be opened.
    bool Load(const std::string& path);

    // Drops one reference; the last one closes the module.
    void Free();

    // Null without a module or when it lacks the export.
    void* GetProcAddress(const char* name) const;

    // Why the last Load failed; empty while a module is held.
    std::string GetErrorText() const;

    bool IsLoaded() const { return module_ != nullptr; }

private:
    Platform::ModuleHandle module_ = nullptr;
    int count_ = 0;
    std::string error_;
};

} // namespace Marova
