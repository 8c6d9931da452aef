#pragma once
// The program's command line. Each argument is read on its own, upper-cased:
// exactly "CG" asks for the sky without GLSL; otherwise the first of "W:",
// "H:" and "N:" found anywhere in it (in that order of precedence) takes the
// decimal number behind it as client width, client height or frame limit.
// What the program makes of the result (sizes it cannot open, arguments it
// ignores) is CommandLineChecks'.
#include <cstdint>
#include <string>
#include <vector>

class CCustomCommandLineInfo {
public:
    // One argument, with a leading "/" or "-" already removed. isFlag and
    // isLast are what the caller knows of it; the parser needs neither.
    void ParseParam(const char* param, bool isFlag, bool isLast);

    // Every argument after the program name, each without one leading "/" or "-".
    void ParseCommandLine(int argc, const char* const* argv);

    bool noGlsl = false;
    bool sizeGiven = false;
    std::int32_t clientWidth = 0;
    std::int32_t clientHeight = 0;
    std::int32_t frameLimit = -1;

    // The argument that last set the width or the height, as given, and
    // whether a number stood behind its marker; empty when none did.
    std::string widthArgument;
    std::string heightArgument;
    bool widthIsNumber = false;
    bool heightIsNumber = false;
    // The arguments with none of the markers (nor "CG"), as given.
    std::vector<std::string> ignoredArguments;

private:
    // The argument ParseCommandLine is reading, before its "/" or "-" went.
    const char* m_given = nullptr;
};
