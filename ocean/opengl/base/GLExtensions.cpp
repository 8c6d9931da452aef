#include "GLExtensions.h"

#include "SystemDriverOpenGL.h"

#include <HalvaneCommon/ExtensionList.h>

#include <cstring>

namespace Marova {

namespace {

// Errors left pending by earlier calls (the host's, or a limit query a core
// context rejects) would otherwise read as a failed count query and send
// every later test to the old string, which a core context does not have.
// The bound guards against a driver that never stops reporting.
void DrainErrors(GLDriver& driver)
{
    for (int i = 0; i < 64 && driver.GetError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace

bool HasExtension(const char* name)
{
    SystemDriverGL driver;
    return HasExtension(driver, name);
}

bool HasExtension(GLDriver& driver, const char* name)
{
    if (!name) return false;
    DrainErrors(driver);
    GLint count = 0;
    driver.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    if (driver.GetError() == GL_NO_ERROR && count > 0 && driver.HasGetStringi()) {
        for (GLint i = 0; i < count; ++i) {
            const char* extension = driver.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            if (extension && std::strcmp(extension, name) == 0) return true;
        }
        return false;
    }
    const char* list = driver.GetString(GL_EXTENSIONS);
    return HalvaneCommon::InExtensionList(list, name);
}

} // namespace Marova
