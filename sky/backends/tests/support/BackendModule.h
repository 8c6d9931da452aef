#pragma once
// One of the real OpenGL back-end modules, loaded from the staged resource
// folder and bound by name as the library binds it, with a headless EGL
// context of the profile it needs (compatibility for type 0, 3.2 core for
// type 5) drawing into a framebuffer object of the test.
#include <HalvanePlatform/GLContextEGL.h>
#include <HalvanePlatform/ModuleLoader.h>
#include <WelkaraBackend/BackendInterface.h>

#include <ostream>
#include <string>
#include <vector>

namespace BackendTest {

struct ModuleKind {
    const char* fileName;  // without the ending
    int rendererType;
    Platform::GLContextEGL::Profile profile;
};

inline const ModuleKind kCompatibilityModule{"WelkaraOpenGL-MT-DLL", 0, Platform::GLContextEGL::Profile::Compatibility};
inline const ModuleKind kCoreModule{"WelkaraOpenGL32-MT-DLL", 5, Platform::GLContextEGL::Profile::Core};

// Test output names the module, not its bytes.
inline void PrintTo(const ModuleKind& kind, std::ostream* out)
{
    *out << kind.fileName;
}

// Makes a headless context of the kind's profile current with a square
// framebuffer object of the test bound; empty on success, else why it could
// not be had (the test then skips).
std::string StartHeadlessFrame(Platform::GLContextEGL& gl, const ModuleKind& kind, int size);

// The module's path in the staged resource folder.
std::string ModulePath(const ModuleKind& kind);

// Loads the module once per process and binds every listed export.
// Null (with *error set) when it cannot be loaded.
const WelkaraBackend::FunctionTable* LoadBackend(const ModuleKind& kind, std::string* error);

// The names in the module's dynamic symbol table that it defines.
bool DefinedDynamicSymbols(const std::string& path, std::vector<std::string>* names, std::string* error);

} // namespace BackendTest
