/*
 * Loads a shader file and expands its includes, using one reader callback for the named file and
 * for the files it includes. An unreadable top-level file returns false without a message from
 * here, while a failed expansion is logged.
 */
#include "ShaderSourceOpenGL.h"

#include <HalvaneCommon/ShaderIncludes.h>
#include <Marova/ResourceLoader.h>

#include "base/LogMessage.h"

namespace Marova {

bool LoadShaderSource(ResourceLoader* loader, const std::string& name, std::string* out)
{
    if (!loader) return false;
    const HalvaneCommon::ShaderFileReader read = [loader](const std::string& path, std::string* text) {
        char* data = nullptr;
        unsigned int size = 0;
        if (!loader->LoadResource(path.c_str(), &data, &size, true) || !data) return false;
        text->assign(data); // text mode ends the data with a zero byte
        // The text has its own copy by now, so the loader's buffer can go back to it.
        loader->FreeResource(data);
        return true;
    };
    std::string text, error;
    if (!read(name, &text)) return false;
    if (HalvaneCommon::ExpandShaderIncludes(name, text, read, out, &error)) return true;
    LogMessage(error.c_str());
    return false;
}

} // namespace Marova
