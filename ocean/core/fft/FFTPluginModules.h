#pragma once
// The FFT plug-in modules as the back-end wrappers share them: one
// process-wide holder per plug-in, the module file names, and the probing of
// the vendor run-time libraries a plug-in needs.
#include "base/DynamicLibrary.h"

#include <string>

namespace Marova {

class ResourceLoader;

// One holder per plug-in. Each is released once more at process exit, which
// closes a module that a failed compatibility test left loaded.
DynamicLibrary& CUDAModule();
DynamicLibrary& OpenCLModule();
DynamicLibrary& ComputeShaderModule();
DynamicLibrary& IPPModule();

// The plug-in file: resource folder + "vc14/x64/" + base name + "-MT-DLL"
// + the platform's module ending.
std::string PluginModulePath(ResourceLoader* loader, const char* baseName);

// Adds a reference to the plug-in module in its holder. On failure logs
// failureMessage, the loader's error text, and the path tried.
bool LoadPluginModule(DynamicLibrary& holder, ResourceLoader* loader, const char* baseName,
                      const char* failureMessage);

// Opens a vendor run-time library into a probe holder: by its soname
// through the system search, then, when given, in folder.
bool LoadRuntimeLibrary(DynamicLibrary& probe, const char* soname, const char* folder);

} // namespace Marova
