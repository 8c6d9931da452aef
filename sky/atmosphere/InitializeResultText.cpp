// What each Initialize result means to a host, naming the folder or file at
// fault: the sky reports nothing in text itself.
#include <Welkara/Atmosphere.h>

#include "core/RendererBackEnd.h"

#include <Welkara/ResourceLoader.h>

#include <algorithm>

namespace Welkara {

// Joins the result passed in with the renderer type and loader paths as they stand at the call, so
// the text fits only while these still belong to that Initialize.
std::string Atmosphere::DescribeInitializeResult(int result) const
{
    const ResourceLoader* loader = GetProcessResourceLoader();
    const char* directory = loader ? loader->GetResourceDirPath() : nullptr;
    // A null path becomes an empty string, as std::string must not be built from null. The file
    // name is appended with no separator, so the folder has to end in its own; with no folder the
    // text names just "Welkara.config".
    const std::string folder = directory ? directory : "";
    const std::string type = std::to_string(rendererType_);
    const std::string settings = "The sky's settings file \"" + folder + "Welkara.config\"";
    const std::string moduleFile = RendererModuleFile(rendererType_);
    const std::string moduleFolder = loader ? loader->GetRendererDLLPath() : "VC14/x64/";
    const std::string module = "The sky's renderer module \"" + moduleFolder + moduleFile + "\"";

    switch (result) {
    case kOk:
        return {};
    case kConfigMissing:
        return settings + " is missing or cannot be read: the resource folder given to Initialize must hold it.";
    case kConfigHoldsNoSetting:
        return settings + " holds no setting line (key=value): it is no settings file.";
    case kConfigLoadFailed:
        return settings + " could not be loaded" +
               (directory ? std::string(".") : std::string(": no resource folder was given to Initialize."));
    // One result covers three causes, told apart in this order: no module file for the type, a
    // module listed as unusable, and otherwise a process already drawing with another type.
    case kNoRendererBackEnd: {
        if (moduleFile.empty())
            return "The sky has no renderer for renderer type " + type +
                   ": it draws with 0 (OpenGL) and 5 (OpenGL 3.2 core).";
        const std::vector<std::string> unusable = loader ? loader->GetUnusableResources() : std::vector<std::string>();
        // The key has the fixed prefix, not moduleFolder, and must equal the listed entry
        // character for character; a miss falls through to the last answer.
        if (std::find(unusable.begin(), unusable.end(), "VC14/x64/" + moduleFile) != unusable.end())
            return module + " is missing or cannot be loaded.";
        return "The sky's renderer module for renderer type " + type +
               " was not loaded: this process already draws the sky with another renderer type.";
    }
    case kRendererRefused:
        return module + " could not start on renderer type " + type +
               ": no OpenGL context is current on this thread, or the context lacks what the module needs "
               "(type 0: OpenGL 2.1 with framebuffer objects in a compatibility profile; type 5: OpenGL 3.2).";
    case kCloudTexturesFailed:
        return "The sky's shared cloud textures could not be made; the clouds draw without them (the files of \"" +
               folder + "\" the sky could not use are listed by GetUnusableResources).";
    case kSkyUnavailable:
        return "The sky model could not be made: the light and sky queries answer nothing.";
    // A result without a case still yields a text with its number, so a newly added one needs its
    // own case.
    default:
        return "Unknown result " + std::to_string(result) + " of Welkara::Atmosphere::Initialize.";
    }
}

} // namespace Welkara
