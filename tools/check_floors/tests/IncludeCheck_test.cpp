/*
 * Runs the floor check on a small library written into a scratch folder and compares the problem
 * lines word for word, order included. Tree writes a set of files that breaks no rule, and the
 * tests then add files or plan lines that do. The plan text goes through ReadFloorPlan first,
 * since CheckIncludes needs the finished plan beside the folder. The last test feeds the plan
 * reader alone and writes no files.
 */
#include "IncludeCheck.h"

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using FloorCheck::CheckIncludes;
using FloorCheck::ReadFloorPlan;

// A library "lib" of three floors, base < middle < top, with a floor "side"
// beside the middle one on the base, written from the roots lib/ and
// lib/include.
const char* const kPlan =
    "library lib lib\n"
    "root lib lib lib/include\n"
    "floor lib base lib/include lib/base\n"
    "floor lib middle lib/middle\n"
    "on lib middle base\n"
    "floor lib side lib/side\n"
    "on lib side base\n"
    "floor lib top lib/top lib/top2\n"
    "on lib top middle side\n";

// The clean library and its plan. A test may write further files into folder after construction,
// because the check reads them only when it is run.
struct Tree {
    TestSupport::ScratchFolder folder;
    FloorCheck::FloorPlan plan;

    explicit Tree(const std::string& planText = kPlan)
    {
        std::istringstream in(planText);
        std::vector<std::string> errors;
        plan = ReadFloorPlan(in, errors);
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns from its function and
        // does not compile in a constructor.
        EXPECT_TRUE(errors.empty());
        folder.Write("lib/include/Lib/Api.h", "#pragma once\n");
        // Lib/Api.h is found through the second root, lib/include; vector lies under neither root
        // and so stays out of the include count.
        folder.Write("lib/base/Base.h", "#pragma once\n#include <Lib/Api.h>\n#include <vector>\n");
        folder.Write("lib/middle/Middle.h", "#pragma once\n#include \"base/Base.h\"\n");
        // Two ways to name a file from the including file's own folder: beside it, and up through
        // "..".
        folder.Write("lib/middle/Middle.cpp", "#include \"Middle.h\"\n#include \"../base/Base.h\"\n");
        folder.Write("lib/side/Side.h", "#pragma once\n#include \"base/Base.h\"\n");
        // Top.cpp includes by root path from lib; top2 is the second folder of floor top, so its
        // include stays within one floor.
        folder.Write("lib/top/Top.cpp", "#include \"middle/Middle.h\"\n#include \"side/Side.h\"\n"
                                        "#include \"top2/Other.h\"\n");
        folder.Write("lib/top2/Other.h", "#pragma once\n");
        // Tests reach every floor.
        folder.Write("lib/base/tests/Base_test.cpp", "#include \"top/Top.cpp\"\n");
    }

    std::vector<std::string> Problems() const { return CheckIncludes(folder.Path(), plan).problems; }
};

TEST(IncludeCheck, AcceptsIncludesDownTheFloorsAndWithinOne)
{
    Tree tree;
    const FloorCheck::CheckResult result = CheckIncludes(tree.folder.Path(), tree.plan);
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    // Base_test.cpp is not counted. The eight includes are one each from Base.h, Middle.h and
    // Side.h, two from Middle.cpp and three from Top.cpp.
    EXPECT_EQ(result.files, 7);
    EXPECT_EQ(result.includes, 8);
}

// Each case adds one file and expects the one problem it makes.
TEST(IncludeCheck, FindsIncludesThatLeaveTheFloors)
{
    struct Case {
        const char* file;
        const char* text;
        const char* problem;
    };
    // The blank first line of Up.cpp checks the line count, and "#  include" the spaces a
    // directive may hold. Loose.h fails as a file, so its problem carries no line number.
    const Case cases[] = {
        {"lib/base/Up.h", "#pragma once\n#include \"middle/Middle.h\"\n",
         "lib/base/Up.h:2: includes lib/middle/Middle.h, which runs up from floor base to floor middle"},
        {"lib/base/Up.cpp", "\n#include \"../top/Top.cpp\"\n",
         "lib/base/Up.cpp:2: includes lib/top/Top.cpp, which runs up from floor base to floor top"},
        {"lib/side/Across.cpp", "#  include \"middle/Middle.h\"\n",
         "lib/side/Across.cpp:1: includes lib/middle/Middle.h, which reaches across from floor side to floor middle"},
        {"lib/loose/Loose.h", "#pragma once\n", "lib/loose/Loose.h: stands on no floor of lib"},
        {"lib/middle/Test.cpp", "#include \"base/tests/Base_test.cpp\"\n",
         "lib/middle/Test.cpp:1: includes lib/base/tests/Base_test.cpp, which stands on no floor"},
    };
    for (const Case& c : cases) {
        // A new tree for each case: in a shared one the earlier files would add their problems to
        // the later lists.
        Tree tree;
        tree.folder.Write(c.file, c.text);
        EXPECT_EQ(tree.Problems(), std::vector<std::string>{c.problem}) << c.file;
    }
}

TEST(IncludeCheck, FindsFilesThatIncludeEachOtherInACircle)
{
    // All added files stay within their floors, so only circles can be reported. The three-file
    // circle must appear once, starting at A.h, although it could be entered at any of the three;
    // a file that includes itself is a circle of one.
    Tree tree;
    tree.folder.Write("lib/middle/A.h", "#pragma once\n#include \"B.h\"\n");
    tree.folder.Write("lib/middle/B.h", "#pragma once\n#include \"middle/C.h\"\n");
    tree.folder.Write("lib/middle/C.h", "#pragma once\n#include \"A.h\"\n#include \"Middle.h\"\n");
    tree.folder.Write("lib/side/Self.h", "#pragma once\n#include \"Self.h\"\n");
    EXPECT_EQ(tree.Problems(),
              (std::vector<std::string>{
                  "lib/middle/A.h: closes a circle: lib/middle/A.h -> lib/middle/B.h -> lib/middle/C.h -> lib/middle/A.h",
                  "lib/side/Self.h: closes a circle: lib/side/Self.h -> lib/side/Self.h"}));
}

TEST(IncludeCheck, FindsAFloorWhoseFolderIsGone)
{
    // Roof stands on top, which kPlan has already listed, so the plan reads without errors and
    // only the missing folder is left to report.
    Tree tree(std::string(kPlan) + "floor lib roof lib/roof\non lib roof top\n");
    EXPECT_EQ(tree.Problems(),
              std::vector<std::string>{"lib/roof: floor roof of lib names this folder, which does not exist"});
}

TEST(FloorPlan, RefusesAFloorOnOneListedAboveIt)
{
    std::istringstream in("library lib lib\n"
                          "floor lib low lib/low\n"
                          "on lib low high\n"
                          "floor lib high lib/high\n"
                          "floor lib other lib/low\n"
                          "shelf lib x\n");
    std::vector<std::string> errors;
    ReadFloorPlan(in, errors);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "plan line 3: floor low stands on high, which is not listed beneath it",
                          "plan line 5: folder lib/low is on floors low and other",
                          "plan line 6: unknown statement 'shelf'"}));
}

} // namespace
