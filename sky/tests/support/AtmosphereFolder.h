#pragma once
// A scratch sky resource folder for façade tests: a "Welkara.config" of the
// test's choosing and, when asked, the recording back-end installed under the
// OpenGL module name. Unlike RecordingBackendFolder it leaves the process
// resource loader alone, since the façade makes and frees that itself.
#include <TestSupport/ScratchFolder.h>

#include "../../backends/recording/RecordingControl.h"

#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>

namespace WelkaraTest {

class AtmosphereFolder {
public:
    AtmosphereFolder(const std::string& config, bool withBackEnd)
    {
        if (!config.empty()) folder_.Write("Welkara.config", config);
        if (withBackEnd) {
            std::ifstream in(WELKARA_RECORDING_MODULE, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            folder_.Write("VC14/x64/WelkaraOpenGL-MT-DLL.so", bytes.str());
        }
    }

    const char* Path() const { return folder_.Path().c_str(); }
    // Puts a resource file (an image the library reads itself) into the folder.
    void Write(const std::string& relativeName, const std::string& bytes) const { folder_.Write(relativeName, bytes); }

    // The Control of the installed module while the process has it loaded.
    WelkaraRecording::Control* Control() const
    {
        const std::string path = folder_.Path() + "VC14/x64/WelkaraOpenGL-MT-DLL.so";
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return nullptr;
        auto fn = reinterpret_cast<WelkaraRecording::ControlFn>(dlsym(handle, "WelkaraRecordingControl"));
        dlclose(handle);
        return fn ? fn() : nullptr;
    }

private:
    TestSupport::ScratchFolder folder_;
};

} // namespace WelkaraTest
