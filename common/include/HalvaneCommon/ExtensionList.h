#pragma once
// Whether a space-separated OpenGL extension string names an extension as a
// whole word (at the start or after a space, followed by a space or the end),
// so "GL_EXT_foo" is not found in "GL_EXT_foo_bar".
#include <cstring>

namespace HalvaneCommon {

inline bool InExtensionList(const char* list, const char* name)
{
    if (!list || !name)
        return false;
    const std::size_t length = std::strlen(name);
    if (length == 0)
        return false;
    for (const char* hit = list; (hit = std::strstr(hit, name)) != nullptr; hit += length) {
        const bool startsWord = hit == list || hit[-1] == ' ';
        const bool endsWord = hit[length] == '\0' || hit[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

} // namespace HalvaneCommon
