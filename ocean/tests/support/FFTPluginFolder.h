#pragma once
// A NO_RENDERER environment whose resource folder is a fresh scratch folder,
// so the FFT factory finds exactly the plug-in modules a test puts there, and
// the messages the library sends meanwhile (without "MAROVA: " and the line
// end).
#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>

#include <TestSupport/MessageCapture.h>

#include <string>
#include <vector>

namespace MarovaTest {

class FFTPluginFolder {
public:
    explicit FFTPluginFolder(Marova::RendererType rendererType = Marova::NO_RENDERER);
    ~FFTPluginFolder();
    FFTPluginFolder(const FFTPluginFolder&) = delete;
    FFTPluginFolder& operator=(const FFTPluginFolder&) = delete;

    Marova::Environment* environment() { return environment_; }
    const std::string& folder() const { return folder_; }

    // Where the factory looks for a plug-in ("MarovaIPP" etc.).
    std::string ModulePath(const std::string& baseName) const;
    // Copies a built module there under the plug-in's name.
    void InstallModule(const std::string& builtModule, const std::string& baseName) const;

    // Messages since construction or the last ClearMessages.
    std::vector<std::string> Messages() const;
    void ClearMessages() { capture_.debug.clear(); }

private:
    std::string folder_;
    TestSupport::MessageCapture capture_;
    Marova::ResourceLoader* loader_ = nullptr;
    Marova::Environment* environment_ = nullptr;
};

// Whether the vendor libraries that the GPU plug-ins need can be opened
// here, as the factory probes them.
bool CUDARuntimePresent();
bool OpenCLRuntimePresent();

// Whether the module at path is loaded in this process.
bool ModuleIsLoaded(const std::string& path);

} // namespace MarovaTest
