#include "app/CCustomCommandLineInfo.h"
#include "app/CommandLineChecks.h"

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

CCustomCommandLineInfo Parsed(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "halvane");
    CCustomCommandLineInfo info;
    info.ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
    return info;
}

// A view size that cannot be opened stops the start with one line per
// argument at fault, naming the sizes that can be.
TEST(CommandLine, ViewSizesThatCannotBeOpenedAreNamedWithTheSizesThatCan)
{
    const struct {
        std::vector<const char*> arguments;
        const char* problems;
    } cases[] = {
        {{}, ""},
        {{"W:320", "H:240"}, ""},
        {{"W:16384", "H:16343", "N:5"}, ""},
        {{"-w:-3", "W:800", "H:600"}, ""}, // the later argument wins
        {{"W:0", "H:0"},
         "Halvane: W:0 is too narrow: the view is at least 320 pixels wide (at most 16384).\n"
         "Halvane: H:0 is too low: the view is at least 240 pixels high (at most 16343)."},
        {{"W:abc", "H:240"}, "Halvane: W:abc gives no width: the view is 320 to 16384 pixels wide (W:<pixels>)."},
        {{"W:-5", "H:240"},
         "Halvane: W:-5 is too narrow: the view is at least 320 pixels wide (at most 16384)."},
        {{"W:99999", "h:300"},
         "Halvane: W:99999 is too wide: the view is at most 16384 pixels wide (at least 320)."},
        {{"W:640", "/H:"}, "Halvane: /H: gives no height: the view is 240 to 16343 pixels high (H:<pixels>)."},
        {{"W:800"},
         "Halvane: H: is missing: W:800 asks for a view of its own size, which needs a height too (H:<pixels>, "
         "240 to 16343 pixels high)."},
        {{"W:1024H:768"},
         "Halvane: H: is missing: W:1024H:768 asks for a view of its own size, which needs a height too "
         "(H:<pixels>, 240 to 16343 pixels high)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(CommandLineChecks::ViewSizeProblems(Parsed(c.arguments)), c.problems);
    }
}

TEST(CommandLine, ArgumentsWithoutAMarkerAreNamedInOneLineWithTheOnesItKnows)
{
    EXPECT_EQ(CommandLineChecks::IgnoredArgumentsNotice(Parsed({"W:640", "H:480", "N:-1", "cg"})), "");
    const CCustomCommandLineInfo info = Parsed({"--help", "W:640", "H:480", "fullscreen"});
    EXPECT_EQ(CommandLineChecks::IgnoredArgumentsNotice(info),
        "Halvane: ignored \"--help\", \"fullscreen\"; the arguments are W:<width> H:<height> (the view's size in "
        "pixels), N:<frames> (end after drawing that many; 0 or less: never) and CG (the sky without GLSL).");
    // They change nothing else.
    EXPECT_EQ(info.clientWidth, 640);
    EXPECT_EQ(info.clientHeight, 480);
    EXPECT_EQ(info.frameLimit, -1);
}

} // namespace
