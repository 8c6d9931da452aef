#pragma once
// Loading shared modules by file name, looking up their exports, and the
// library-owned search folders consulted before the system's own search.
#include <string>
#include <vector>

namespace Platform {

using ModuleHandle = void*;

// Loads a module (dlopen with RTLD_NOW | RTLD_LOCAL). A name with a separator
// is opened as given (through ResolveExistingPath); a bare name is looked for
// first in each registered search folder (in order, case-insensitively), then
// by the system loader. A file found in a folder ends the search even when it
// fails to load. Returns null on failure; LastModuleError() then says why.
ModuleHandle LoadModule(const std::string& name);

// The module the process has already loaded under that name (a soname such
// as "libEGL.so.1"), without loading it; null when it is not loaded. The
// handle holds the module for the rest of the process.
ModuleHandle FindLoadedModule(const char* name);

// Null when the module lacks the export or is null (LastModuleError() says why).
void* FindSymbol(ModuleHandle module, const char* name);

// Releases one load of the module. Null is ignored.
void FreeModule(ModuleHandle module);

// Keeps the loaded module that holds address (a function or object of it)
// in the process until it ends, whoever unloads it: for run times whose
// threads outlive the calls into them. False when no module holds it.
bool KeepModuleLoaded(const void* address);

// Text of the last failure of LoadModule or FindSymbol on this thread
// (empty when the last call succeeded).
std::string LastModuleError();

// Search folders owned by the caller (for example a resource folder's
// plug-in dependency folder), stored as AsFolder gives them. Duplicates and
// empty names are ignored.
void AddModuleSearchFolder(const std::string& folder);
void RemoveModuleSearchFolder(const std::string& folder);
std::vector<std::string> ModuleSearchFolders();

// The platform's shared-module file ending (".so").
const char* ModuleSuffix();

} // namespace Platform
