/*
 * Keeps one holder for each plug-in module and builds the paths they are loaded from. The
 * back-ends load into a holder through LoadPluginModule, look up exports in it, and free their
 * reference when they are destroyed. Vendor libraries go through LoadRuntimeLibrary into a holder
 * the caller supplies.
 */
#include "FFTPluginModules.h"

#include <Marova/ResourceLoader.h>

#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"

#include <HalvanePlatform/ModuleLoader.h>

namespace Marova {

namespace {

struct ExitReleasedModule {
    DynamicLibrary library;
    ~ExitReleasedModule() { library.Free(); }
};

} // namespace

DynamicLibrary& CUDAModule()
{
    static ExitReleasedModule holder;
    return holder.library;
}

DynamicLibrary& OpenCLModule()
{
    static ExitReleasedModule holder;
    return holder.library;
}

DynamicLibrary& ComputeShaderModule()
{
    static ExitReleasedModule holder;
    return holder.library;
}

DynamicLibrary& IPPModule()
{
    static ExitReleasedModule holder;
    return holder.library;
}

std::string PluginModulePath(ResourceLoader* loader, const char* baseName)
{
    const char* folder = loader ? loader->GetResourceDirPath() : nullptr;
    // No separator is added after the folder, so it must bring its own: "res/" with MarovaIPP
    // begins "res/vc14/x64/MarovaIPP". A null folder leaves a relative path.
    return std::string(folder ? folder : "") + "vc14/x64/" + baseName + GetDLLSuffix() + Platform::ModuleSuffix();
}

bool LoadPluginModule(DynamicLibrary& holder, ResourceLoader* loader, const char* baseName,
                      const char* failureMessage)
{
    if (!loader) {
        LogMessage(failureMessage);
        return false;
    }
    const std::string path = PluginModulePath(loader, baseName);
    if (holder.Load(path)) return true;
    LogMessage(failureMessage);
    LogMessage(holder.GetErrorText().c_str());
    LogMessage("The DLL path we attempted to load was:");
    LogMessage(path.c_str());
    return false;
}

bool LoadRuntimeLibrary(DynamicLibrary& probe, const char* soname, const char* folder)
{
    if (probe.Load(soname)) return true;
    // With a null folder the system search is the only attempt.
    return folder && probe.Load(std::string(folder) + soname);
}

} // namespace Marova
