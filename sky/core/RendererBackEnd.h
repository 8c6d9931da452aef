#pragma once
// The process-wide state behind every Renderer: the one loaded back-end
// module, its bound exports and the count of live Renderers, all guarded by
// the renderer mutex.
#include <WelkaraBackend/BackendInterface.h>

#include <HalvanePlatform/ModuleLoader.h>
#include <HalvanePlatform/Mutex.h>

#include <string>

namespace Welkara {

struct RendererBackEnd {
    Platform::Mutex mutex;
    int liveRenderers = 0;
    Platform::ModuleHandle module = nullptr;
    bool loadAttempted = false;
    bool bound = false;
    // The renderer type the module was loaded for: a request of another type
    // must not receive it.
    int moduleType = -1;
    WelkaraBackend::FunctionTable table;
};

// Never destroyed, so Renderers released during static destruction still
// find it.
RendererBackEnd& GetRendererBackEnd();

// Each Renderer holds the module from its construction to its destruction;
// the last one to let go frees it, and a later Initialize loads it afresh.
void HoldRendererBackEnd();
void ReleaseRendererBackEnd();

// The user shader files configured for a renderer type; none for other types.
void GetUserShaderFiles(int rendererType, const char** vertexFile, const char** fragmentFile);

// The file of a renderer type's back-end module in the module folder
// ("WelkaraOpenGL-MT-DLL.so"); empty for a type without one.
std::string RendererModuleFile(int rendererType);

} // namespace Welkara
