// Loading the back-end module by renderer type, binding its exports by name,
// handing it the environment, and freeing it with the last Renderer.
#include <Welkara/Extension/Renderer.h>

#include "ConfigValue.h"
#include "RendererBackEnd.h"

#include <Welkara/Allocator.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/ResourceLoader.h>

#include <HalvanePlatform/ModuleLoader.h>

#include <cstring>
#include <string>

namespace Welkara {

namespace {

// The module file of each renderer type that has one (without the suffix).
const char* ModuleNameOf(int rendererType)
{
    // Type 4 and unlisted numbers have no module and answer null, which Initialize turns into
    // kNoBackEnd before anything is loaded.
    switch (rendererType) {
    case 0: return "WelkaraOpenGL-MT-DLL";
    case 1: return "WelkaraDirectX9-MT-DLL";
    case 2: return "WelkaraDirectX11-MT-DLL";
    case 3: return "WelkaraDirectX11_1-MT-DLL";
    case 5: return "WelkaraOpenGL32-MT-DLL";
    default: return nullptr;
    }
}

// The value starts null, so a key for which GetString stores nothing reads as null rather than as
// an empty name.
const char* ReadString(const char* key)
{
    const char* value = nullptr;
    Configuration::GetString(key, value);
    return value;
}

void BindTable(RendererBackEnd& backEnd)
{
// The include expands this macro once per export in the list, so table fields and symbol names
// stay in step. Callers test a field for null before calling through it.
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args) \
    backEnd.table.Name = reinterpret_cast<WelkaraBackend::Name##Fn>(Platform::FindSymbol(backEnd.module, #Name));
#include <WelkaraBackend/BackendFunctions.inc>
    backEnd.bound = true;
}

} // namespace

std::string RendererModuleFile(int rendererType)
{
    // Type 2 gives "WelkaraDirectX11-MT-DLL" plus the platform's suffix. A type without a module
    // gives an empty string, not a bare suffix.
    const char* name = ModuleNameOf(rendererType);
    return name ? std::string(name) + Platform::ModuleSuffix() : std::string();
}

void GetUserShaderFiles(int rendererType, const char** vertexFile, const char** fragmentFile)
{
    *vertexFile = nullptr;
    *fragmentFile = nullptr;
    // Just the two OpenGL types read user shader settings. Both outputs are set to null first, so
    // other types hand null names to the back end.
    if (rendererType == 0) {
        *vertexFile = ReadString("user-vert-shader-file-opengl");
        *fragmentFile = ReadString("user-frag-shader-file-opengl");
    } else if (rendererType == 5) {
        *vertexFile = ReadString("user-vert-shader-file-opengl32");
        *fragmentFile = ReadString("user-frag-shader-file-opengl32");
    }
}

void HoldRendererBackEnd()
{
    RendererBackEnd& backEnd = GetRendererBackEnd();
    Platform::ScopedLock lock(&backEnd.mutex);
    ++backEnd.liveRenderers;
}

void ReleaseRendererBackEnd()
{
    RendererBackEnd& backEnd = GetRendererBackEnd();
    Platform::ScopedLock lock(&backEnd.mutex);
    // The last Renderer out frees the module. The table goes back to empty with it, because its
    // pointers lead into code that is no longer mapped, and the cleared flags let a later
    // Initialize load again, perhaps with another type.
    if (--backEnd.liveRenderers == 0 && backEnd.module) {
        Platform::FreeModule(backEnd.module);
        backEnd.module = nullptr;
        backEnd.loadAttempted = false;
        backEnd.bound = false;
        backEnd.moduleType = -1;
        backEnd.table = WelkaraBackend::FunctionTable{};
    }
}

bool Renderer::IsBackEndFunctionBound(const char* name)
{
    RendererBackEnd& backEnd = GetRendererBackEnd();
    Platform::ScopedLock lock(&backEnd.mutex);
// The list turns into a chain of comparisons; a name that is not in it falls through to false, the
// same answer as for a listed export that was not found.
#define WK_BACKEND_FUNCTION(Ret, Name, Params, Args) \
    if (std::strcmp(name, #Name) == 0) return backEnd.table.Name != nullptr;
#include <WelkaraBackend/BackendFunctions.inc>
    return false;
}

int Renderer::Initialize(int rendererType, bool rightHanded, void* environment, void** contextOut, bool avoidStalls,
                         bool streamFlag)
{
    rendererType_ = rendererType;
    rightHanded_ = rightHanded;
    avoidStalls_ = avoidStalls;
    alwaysApplyState_ = false;
    // The default is assigned first, so it stands when the setting is absent.
    Configuration::GetBool("always-apply-state", alwaysApplyState_);
    const bool useUBOs = ConfigBool("use-ubos", false);

    // A caller who wants no context back gets a local slot, so the code below can write and read
    // *contextOut without testing it.
    void* unusedSlot = nullptr;
    if (!contextOut) contextOut = &unusedSlot;

    RendererBackEnd& backEnd = GetRendererBackEnd();
    Platform::ScopedLock lock(&backEnd.mutex);
    // Detaching first means that the early returns below leave this Renderer without a table, even
    // if an earlier Initialize had succeeded.
    table_ = nullptr;

    const char* moduleName = ModuleNameOf(rendererType);
    if (!moduleName) return kNoBackEnd;
    // One module serves the whole process. While type 0 is loaded, a request for type 2 is
    // refused, since the shared table can hold one back end's functions at a time.
    if (backEnd.module && backEnd.moduleType != rendererType) return kNoBackEnd;

    // A load is tried once: after a failure loadAttempted stays set, and further calls go straight
    // to kNoBackEnd.
    if (!backEnd.module && !backEnd.loadAttempted) {
        ResourceLoader* loader = GetProcessResourceLoader();
        const std::string folder = loader ? loader->GetRendererDLLPath() : "VC14/x64/";
        backEnd.module = Platform::LoadModule(folder + RendererModuleFile(rendererType));
        backEnd.loadAttempted = true;
        if (!backEnd.module && loader)
            loader->NoteUnusableResource(("VC14/x64/" + RendererModuleFile(rendererType)).c_str());
        if (backEnd.module) backEnd.moduleType = rendererType;
    }
    if (backEnd.module && !backEnd.bound) BindTable(backEnd);
    if (backEnd.module) table_ = &backEnd.table;

    int result = backEnd.module ? kOk : kNoBackEnd;
    if (table_ && table_->SetEnvironment) {
        const char* userVertexFile = nullptr;
        const char* userFragmentFile = nullptr;
        GetUserShaderFiles(rendererType, &userVertexFile, &userFragmentFile);
        void* context = table_->SetEnvironment(rightHanded, environment, GetProcessResourceLoader(),
                                               GetDefaultAllocator(), nullptr, nullptr, avoidStalls, userVertexFile,
                                               userFragmentFile, useUBOs, streamFlag);
        *contextOut = context;
        context_ = context;
        if (!context) result = kNoContext;
    }
    // This must come before table_ is dropped, because it reads the state through the table. With
    // kNoContext there is no context to read from, so it is skipped.
    if (result != kNoContext) SyncWithContext(*contextOut);
    // On failure this Renderer lets go of the table, but the module stays loaded for the others
    // until the last one is released.
    if (result != kOk) table_ = nullptr;
    return result;
}

} // namespace Welkara
