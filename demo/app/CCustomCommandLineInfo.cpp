#include "CCustomCommandLineInfo.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

void CCustomCommandLineInfo::ParseParam(const char* param, bool /*isFlag*/, bool /*isLast*/)
{
    if (!param || param[0] == '\0')
        return;
    std::string upper(param);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    if (upper == "CG") {
        noGlsl = true;
        return;
    }
    // One argument sets one field: precedence goes by marker, not by position.
    struct Marker {
        const char* text;
        std::int32_t* field;
        bool setsSize;
    };
    const Marker markers[] = {{"W:", &clientWidth, true}, {"H:", &clientHeight, true}, {"N:", &frameLimit, false}};
    for (const Marker& marker : markers) {
        std::size_t at = upper.find(marker.text);
        if (at == std::string::npos)
            continue;
        int value = 0;
        if (std::sscanf(upper.c_str() + at + 2, "%d", &value) == 1)
            *marker.field = value;
        if (marker.setsSize)
            sizeGiven = true;
        return;
    }
}

void CCustomCommandLineInfo::ParseCommandLine(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* param = argv[i];
        bool isFlag = param[0] == '/' || param[0] == '-';
        ParseParam(isFlag ? param + 1 : param, isFlag, i == argc - 1);
    }
}
