/*
 * Gets a back-end module ready for a test: a current GL context with a framebuffer, and a table of
 * function pointers looked up by name in the loaded library. Tables are cached for the life of the
 * process, so the fixtures share them. A separate helper lists a library's exported symbols by
 * running nm.
 */
#include "BackendModule.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace BackendTest {

std::string StartHeadlessFrame(Platform::GLContextEGL& gl, const ModuleKind& kind, int size)
{
    if (!gl.Create(kind.profile, 3, 2)) return "no headless OpenGL context: " + gl.Error();
    if (!gl.CreateFramebuffer(size, size)) return "no framebuffer object: " + gl.Error();
    return std::string();
}

std::string ModulePath(const ModuleKind& kind)
{
    return std::string(HALVANE_RESOURCE_DIR) + "/sky/VC14/x64/" + kind.fileName + Platform::ModuleSuffix();
}

const WelkaraBackend::FunctionTable* LoadBackend(const ModuleKind& kind, std::string* error)
{
    // Elements of a std::map never move, so the returned pointers stay valid as more modules are
    // added. A failed load is not stored and is tried again at the next call.
    static std::map<std::string, WelkaraBackend::FunctionTable> tables;
    auto found = tables.find(kind.fileName);
    if (found != tables.end()) return &found->second;
    Platform::ModuleHandle module = Platform::LoadModule(ModulePath(kind));
    if (!module) {
        *error = "cannot load " + ModulePath(kind) + ": " + Platform::LastModuleError();
        return nullptr;
    }
    WelkaraBackend::FunctionTable table;
// Each list entry becomes one assignment, with Name serving as table field, as pointer type
// (Name##Fn) and as the symbol to look up.
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args) \
    table.Name = reinterpret_cast<WelkaraBackend::Name##Fn>(Platform::FindSymbol(module, #Name));
#include <WelkaraBackend/BackendFunctions.inc>
    return &tables.emplace(kind.fileName, table).first->second;
}

bool DefinedDynamicSymbols(const std::string& path, std::vector<std::string>* names, std::string* error)
{
    // Joining stderr to stdout lets the failure message below carry nm's own words.
    const std::string command = "nm -D --defined-only '" + path + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *error = "cannot run nm";
        return false;
    }
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    if (status != 0) {
        *error = "nm failed: " + output;
        return false;
    }
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // A line such as "0000000000001139 T Foo" yields Foo; lines with fewer than three words
        // are passed over. Names are appended to whatever the caller's vector already holds.
        std::istringstream words(line);
        std::string address, type, name;
        if (words >> address >> type >> name) names->push_back(name);
    }
    return true;
}

} // namespace BackendTest
