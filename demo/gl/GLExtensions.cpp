/*
 * Answers from the context's own strings, so a context must be current.
 */
#include "GLExtensions.h"

#include "DemoGL.h"

#include <HalvaneCommon/ExtensionList.h>

#include <cstdio>

bool HasGLExtension(const char* name)
{
    return HalvaneCommon::InExtensionList(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

bool GLVersionAtLeast(int major, int minor)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int haveMajor = 0, haveMinor = 0;
    if (!version || std::sscanf(version, "%d.%d", &haveMajor, &haveMinor) != 2)
        return false;
    // The minor number counts only when the majors are equal: 3.0 satisfies 2.1.
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}
