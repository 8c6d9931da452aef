#pragma once
// Installs the recording back-end module into a scratch resource folder under
// a renderer type's module name, points the process resource loader at that
// folder, and reaches the module's Control while the library has it loaded.
// For tests built with WELKARA_RECORDING_MODULE.
#include <TestSupport/ScratchFolder.h>

#include "../../backends/recording/RecordingControl.h"

#include <Welkara/ResourceLoader.h>

#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>

namespace WelkaraTest {

class RecordingBackendFolder {
public:
    explicit RecordingBackendFolder(const std::string& name) : folder_(name)
    {
        loader_.SetResourceDirPath(folder_.Path().c_str());
        Welkara::SetProcessResourceLoader(&loader_);
    }
    ~RecordingBackendFolder() { Welkara::SetProcessResourceLoader(nullptr); }

    // Copies a built module in as "VC14/x64/<moduleName>.so".
    void Install(const char* builtModule, const std::string& moduleName) const
    {
        std::ifstream in(builtModule, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        folder_.Write("VC14/x64/" + moduleName + ".so", bytes.str());
    }

    // Puts a resource file (a texture, a configuration) beside the module.
    void Write(const std::string& relativeName, const std::string& bytes) const { folder_.Write(relativeName, bytes); }

    std::string ModulePath(const std::string& moduleName) const
    {
        return folder_.Path() + "VC14/x64/" + moduleName + ".so";
    }

    // True while the process has the module loaded.
    bool IsLoaded(const std::string& moduleName) const
    {
        void* handle = dlopen(ModulePath(moduleName).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }

    // The Control of the loaded module; null when it is not loaded.
    WelkaraRecording::Control* Control(const std::string& moduleName) const
    {
        void* handle = dlopen(ModulePath(moduleName).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return nullptr;
        auto fn = reinterpret_cast<WelkaraRecording::ControlFn>(dlsym(handle, "WelkaraRecordingControl"));
        dlclose(handle);
        return fn ? fn() : nullptr;
    }

private:
    TestSupport::ScratchFolder folder_;
    Welkara::ResourceLoader loader_;
};

constexpr const char* kOpenGLModule = "WelkaraOpenGL-MT-DLL";
constexpr const char* kOpenGL32Module = "WelkaraOpenGL32-MT-DLL";
constexpr const char* kDirectX11Module = "WelkaraDirectX11-MT-DLL";

} // namespace WelkaraTest
