/*
 * Turns the arguments into the fields the program starts from. ParseCommandLine strips the flag
 * sign and passes them one by one to ParseParam, while m_given keeps the unstripped form for
 * messages.
 */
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
    // m_given is null when ParseParam is called directly; the parameter itself is recorded then.
    const std::string given = m_given ? m_given : param;
    // One argument sets one field: precedence goes by marker, not by position.
    struct Marker {
        const char* text;
        std::int32_t* field;
        std::string* argument; // null for the frame limit
        bool* isNumber;
    };
    const Marker markers[] = {{"W:", &clientWidth, &widthArgument, &widthIsNumber},
        {"H:", &clientHeight, &heightArgument, &heightIsNumber}, {"N:", &frameLimit, nullptr, nullptr}};
    for (const Marker& marker : markers) {
        // The marker may stand inside a word: "show:5" contains "W:" and sets the width to 5.
        std::size_t at = upper.find(marker.text);
        if (at == std::string::npos)
            continue;
        int value = 0;
        // Reading stops at the first character that is no digit, so "W:800H:600" sets the width to
        // 800 and leaves the height alone.
        const bool number = std::sscanf(upper.c_str() + at + 2, "%d", &value) == 1;
        if (number)
            *marker.field = value;
        if (marker.argument) {
            // Set even without a number: "W:abc" keeps the old width but is recorded with isNumber
            // false.
            sizeGiven = true;
            *marker.argument = given;
            *marker.isNumber = number;
        }
        return;
    }
    ignoredArguments.push_back(given);
}

void CCustomCommandLineInfo::ParseCommandLine(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* param = argv[i];
        bool isFlag = param[0] == '/' || param[0] == '-';
        m_given = param;
        ParseParam(isFlag ? param + 1 : param, isFlag, i == argc - 1);
    }
    m_given = nullptr;
}
