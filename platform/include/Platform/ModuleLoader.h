#pragma once
// Loading shared modules by file name, looking up their exports, and the
// library-owned search folders consulted before the system's own search.
#include <string>
#include <vector>

namespace Platform {

using ModuleHandle = void*;

// Loads a module. A name with a separator is opened as given; a bare name is
// looked for first in each registered search folder (in order), then by the
// system loader. Returns null on failure; LastModuleError() then says why.
ModuleHandle LoadModule(const std::string& name);

// Null when the module lacks the export (LastModuleError() says why).
void* FindSymbol(ModuleHandle module, const char* name);

// Releases one load of the module. Null is ignored.
void FreeModule(ModuleHandle module);

// Text of the last failure of LoadModule or FindSymbol on this thread
// (empty when the last call succeeded).
std::string LastModuleError();

// Search folders owned by the caller (for example a resource folder's
// plug-in dependency folder). Duplicates are ignored.
void AddModuleSearchFolder(const std::string& folder);
void RemoveModuleSearchFolder(const std::string& folder);
std::vector<std::string> ModuleSearchFolders();

// The platform's shared-module file ending (".so").
const char* ModuleSuffix();

} // namespace Platform
