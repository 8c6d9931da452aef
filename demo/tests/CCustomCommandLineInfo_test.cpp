#include "app/CCustomCommandLineInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CommandLineCase {
    std::vector<const char*> arguments; // after the program name
    bool noGlsl;
    bool sizeGiven;
    int width;
    int height;
    int frameLimit;
};

void PrintTo(const CommandLineCase& c, std::ostream* out)
{
    for (const char* argument : c.arguments)
        *out << '"' << argument << "\" ";
}

class CommandLineTable : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTable, SetsTheFieldsOfItsMarkers)
{
    const CommandLineCase& c = GetParam();
    std::vector<const char*> argv{"halvane"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    CCustomCommandLineInfo info;
    info.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(info.noGlsl, c.noGlsl);
    EXPECT_EQ(info.sizeGiven, c.sizeGiven);
    EXPECT_EQ(info.clientWidth, c.width);
    EXPECT_EQ(info.clientHeight, c.height);
    EXPECT_EQ(info.frameLimit, c.frameLimit);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTable,
    ::testing::Values(
        // Nothing given: no size, no limit.
        CommandLineCase{{}, false, false, 0, 0, -1},
        CommandLineCase{{""}, false, false, 0, 0, -1},
        // "CG" only as the whole argument, after one leading '/' or '-' is dropped.
        CommandLineCase{{"CG"}, true, false, 0, 0, -1},
        CommandLineCase{{"-cg"}, true, false, 0, 0, -1},
        CommandLineCase{{"/CG"}, true, false, 0, 0, -1},
        CommandLineCase{{"CGX"}, false, false, 0, 0, -1},
        CommandLineCase{{"xCG"}, false, false, 0, 0, -1},
        CommandLineCase{{"--cg"}, false, false, 0, 0, -1},
        // Upper-cased first; size as two arguments.
        CommandLineCase{{"w:1024", "h:768"}, false, true, 1024, 768, -1},
        CommandLineCase{{"W:640", "H:480", "N:60"}, false, true, 640, 480, 60},
        // A marker may stand anywhere in the argument.
        CommandLineCase{{"XW:640"}, false, true, 640, 0, -1},
        CommandLineCase{{"size=W:640px"}, false, true, 640, 0, -1},
        // One field per argument, by precedence W:, H:, N: whatever the order in it.
        CommandLineCase{{"W:1024H:768"}, false, true, 1024, 0, -1},
        CommandLineCase{{"H:768W:1024"}, false, true, 1024, 0, -1},
        CommandLineCase{{"N:5H:300"}, false, true, 0, 300, -1},
        // No number: the field stays, but W:/H: still count as a size.
        CommandLineCase{{"W:"}, false, true, 0, 0, -1},
        CommandLineCase{{"N:abc"}, false, false, 0, 0, -1},
        // No range checks; a later argument wins.
        CommandLineCase{{"N:0"}, false, false, 0, 0, 0},
        CommandLineCase{{"N:-5"}, false, false, 0, 0, -5},
        CommandLineCase{{"W:-3", "W:800"}, false, true, 800, 0, -1},
        // "CG" is only looked at as a whole; inside a marker argument it is just text.
        CommandLineCase{{"CGN:10"}, false, false, 0, 0, 10}));

TEST(CommandLine, ParseParamIgnoresNullAndEmptyArguments)
{
    CCustomCommandLineInfo info;
    info.ParseParam(nullptr, false, true);
    info.ParseParam("", false, true);
    EXPECT_FALSE(info.noGlsl);
    EXPECT_FALSE(info.sizeGiven);
    EXPECT_EQ(info.frameLimit, -1);
}

} // namespace
