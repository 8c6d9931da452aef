// The HALVANE_CONTROL_MAP file: empty from the start (a list left by an
// earlier run is gone), then rewritten whole when the open box's controls
// change.
#include "app/ControlMapFile.h"

#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads the whole file into a string. A file that cannot be opened gives "(missing)", so a test
// can tell an absent file from an empty one, which gives "".
std::string Contents(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return "(missing)";
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(ControlMapFile, ExistsEmptyFromTheStartAndFollowsTheControls)
{
    const TestSupport::ScratchFolder folder;
    const std::string path = folder.Path() + "controls.txt";
    const std::string fresh = folder.Path() + "fresh.txt";
    // Seeded with an old list, so the empty result below shows that the first write replaced it.
    TestSupport::WriteFile(path, "Set Wind\t1\t10\t20\t30\t40\n");

    ControlMapFile stale;
    stale.SetPath(path);
    // A first write of "" must still reach the file: a check for unchanged text must not take a
    // new object's state for an empty list already written.
    stale.Write("");
    EXPECT_EQ(Contents(path), "");
    ControlMapFile created;
    created.SetPath(fresh);
    created.Write("");
    EXPECT_EQ(Contents(fresh), "");

    stale.Write("About\t1\t5\t6\t7\t8\n");
    EXPECT_EQ(Contents(path), "About\t1\t5\t6\t7\t8\n");
    // Unchanged controls leave the file alone.
    TestSupport::WriteFile(path, "touched");
    stale.Write("About\t1\t5\t6\t7\t8\n");
    EXPECT_EQ(Contents(path), "touched");
    stale.Write("");
    EXPECT_EQ(Contents(path), "");
    // Nothing is left beside the target under its name plus ".part" once the writes are done.
    EXPECT_EQ(Contents(path + ".part"), "(missing)");
}

TEST(ControlMapFile, AFileThatCannotBeWrittenIsSaidOnceWithWhy)
{
    const TestSupport::ScratchFolder folder;
    folder.MakeFolder("taken");
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"missing/controls.txt", "No such file or directory"},
        {"taken", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Capture and map are new for each case, so the count of messages starts from zero.
        TestSupport::MessageCapture messages;
        ControlMapFile map;
        map.SetPath(folder.Path() + c.name);
        map.Write("");
        // The text differs from the first write's, so it cannot be skipped as unchanged; the
        // single message expected below therefore shows that a repeated failure stays quiet.
        map.Write("About\t1\t5\t6\t7\t8\n");
        const std::string said = "Halvane: couldn't write the control map (HALVANE_CONTROL_MAP) to " +
                                 folder.Path() + c.name + ": " + c.why;
        EXPECT_TRUE(messages.DebugContains(said)) << messages.DebugText();
        EXPECT_EQ(messages.debug.size(), 1u) << messages.DebugText();
        EXPECT_EQ(Contents(folder.Path() + c.name + ".part"), "(missing)");
    }
}
