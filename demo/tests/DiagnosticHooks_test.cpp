// The screenshot hook writes the format its file name asks for, upright and
// opaque, and leaves nothing half-written behind. A value the hooks cannot
// take, or a picture the frame limit never shows, is named in one line.
#include "base/DiagnosticHooks.h"
#include "base/CommandIds.h"

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Exercises the reading of hook settings from the environment, their comparison with the frame
// limit, and the saving of a picture. The value test sets variables through a scoped helper,
// builds a hooks object with FromEnvironment, and compares its fields and notices with a default
// object. The format tests write real files into a scratch folder and read them back with
// stb_image, so a picture is judged by a separate reader. Variables must be set before
// FromEnvironment runs and stay set while it does.
const char* const kNumberVariables[] = {"HALVANE_SCREENSHOT", "HALVANE_SCREENSHOT_FRAME", "HALVANE_POST_COMMAND",
    "HALVANE_POST_COMMAND_FRAME", "HALVANE_CRASH_AFTER_FRAMES", "HALVANE_FRAME_CLOCK"};

using Values = std::vector<std::pair<const char*, const char*>>;

// Sets the variables for the test's length, the others of the list unset.
class HookEnvironment {
public:
    // Unsetting comes first, so a variable left in the shell that runs the tests cannot add a
    // notice of its own.
    explicit HookEnvironment(const Values& values)
    {
        for (const char* name : kNumberVariables)
            unsetenv(name);
        for (const auto& value : values)
            setenv(value.first, value.second, 1);
    }
    // Earlier values are not put back: the listed variables end up unset. The environment belongs
    // to the whole process, so one left set would reach the next case.
    ~HookEnvironment()
    {
        for (const char* name : kNumberVariables)
            unsetenv(name);
    }
};

TEST(HookValues, AValueNotTakenKeepsTheDefaultAndIsNamedOnce)
{
    // An empty value counts as not set. A number has to fill the whole value, so 2x is refused,
    // and 99999999999, more than a 32-bit int holds, is refused rather than cut down.
    const struct {
        const char* variable;
        const char* value;
        const char* said; // empty: taken without a word
    } cases[] = {
        {"HALVANE_SCREENSHOT_FRAME", "3", ""},
        {"HALVANE_SCREENSHOT_FRAME", "", ""},
        {"HALVANE_SCREENSHOT_FRAME", "abc",
            "Halvane: ignored HALVANE_SCREENSHOT_FRAME=abc: the picture is counted from 1; the screenshot is of the "
            "first picture."},
        {"HALVANE_SCREENSHOT_FRAME", "0", "HALVANE_SCREENSHOT_FRAME=0: the picture is counted from 1"},
        {"HALVANE_SCREENSHOT_FRAME", "2x", "HALVANE_SCREENSHOT_FRAME=2x: the picture is counted from 1"},
        {"HALVANE_POST_COMMAND_FRAME", "-1",
            "Halvane: ignored HALVANE_POST_COMMAND_FRAME=-1: the picture is counted from 1; the command is posted "
            "after the first picture."},
        {"HALVANE_FRAME_CLOCK", "abc",
            "Halvane: ignored HALVANE_FRAME_CLOCK=abc: it takes a whole number of milliseconds from 0; the scene "
            "runs on real time."},
        {"HALVANE_FRAME_CLOCK", "-100", "HALVANE_FRAME_CLOCK=-100: it takes a whole number of milliseconds"},
        {"HALVANE_FRAME_CLOCK", "99999999999", "HALVANE_FRAME_CLOCK=99999999999: it takes a whole number"},
        {"HALVANE_CRASH_AFTER_FRAMES", "soon", "HALVANE_CRASH_AFTER_FRAMES=soon: it takes a whole number of frames"},
        {"HALVANE_POST_COMMAND", "32773", ""},
        {"HALVANE_POST_COMMAND", "12345",
            "Halvane: ignored HALVANE_POST_COMMAND=12345: it is none of the command ids (57665, 57664, 32796, 32773, "
            "32772, 32790, 32791, 32792, 32793, 32794, 32798, 32799); no command is posted."},
        {"HALVANE_POST_COMMAND", "exit", "ignored HALVANE_POST_COMMAND=exit: it is none of the command ids"},
    };
    const DiagnosticHooks defaults;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        const HookEnvironment environment(Values{{c.variable, c.value}});
        const DiagnosticHooks hooks = DiagnosticHooks::FromEnvironment();
        // Googletest evaluates the streamed message only when the expectation fails, so front() is
        // not called on an empty list.
        if (*c.said == '\0') {
            EXPECT_TRUE(hooks.notices.empty()) << hooks.notices.front();
            continue;
        }
        // ASSERT leaves the test if the count is wrong, so front() below has an element to return.
        ASSERT_EQ(hooks.notices.size(), 1u);
        // The text is searched for, not compared whole, so a case may give just a part of the
        // notice.
        EXPECT_NE(hooks.notices.front().find(c.said), std::string::npos) << hooks.notices.front();
        // These fields are compared whichever variable was refused, which also catches a bad value
        // that lands in another field.
        EXPECT_EQ(hooks.screenshotFrame, defaults.screenshotFrame);
        EXPECT_EQ(hooks.postCommand, defaults.postCommand);
        EXPECT_EQ(hooks.postCommandFrame, defaults.postCommandFrame);
        EXPECT_EQ(hooks.crashAfterFrames, defaults.crashAfterFrames);
        EXPECT_EQ(hooks.frameClockMs, defaults.frameClockMs);
    }
    const HookEnvironment environment(
        Values{{"HALVANE_SCREENSHOT_FRAME", "3"}, {"HALVANE_POST_COMMAND", "32773"}, {"HALVANE_FRAME_CLOCK", "250"}});
    const DiagnosticHooks hooks = DiagnosticHooks::FromEnvironment();
    EXPECT_EQ(hooks.screenshotFrame, 3);
    EXPECT_EQ(hooks.postCommand, kIdChangeViewpoint);
    EXPECT_EQ(hooks.frameClockMs, 250);
}

TEST(HookValues, APictureTheFrameLimitNeverShowsIsNamed)
{
    // N:n draws n frames and shows the first n - 1.
    DiagnosticHooks hooks;
    hooks.screenshotPath = "shot.png";
    hooks.screenshotFrame = 4;
    hooks.postCommand = kIdAppExit;
    hooks.postCommandFrame = 2;
    // Five frames show four pictures, so both the screenshot of picture 4 and the command after
    // picture 2 come.
    EXPECT_TRUE(hooks.FrameLimitNotices(5).empty());
    EXPECT_TRUE(hooks.FrameLimitNotices(0).empty()) << "no limit";
    // Four frames show three pictures: picture 4 is out of reach, picture 2 is not.
    const std::vector<std::string> atTheLimit = hooks.FrameLimitNotices(4);
    ASSERT_EQ(atTheLimit.size(), 1u);
    EXPECT_EQ(atTheLimit.front(), "Halvane: HALVANE_SCREENSHOT_FRAME=4 never comes: N:4 shows at most 3 pictures, so no "
                                  "screenshot is saved.");
    // Two frames show one picture, which misses both requests. The command's notice is the last of
    // the two.
    const std::vector<std::string> both = hooks.FrameLimitNotices(2);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both.back(), "Halvane: HALVANE_POST_COMMAND_FRAME=2 never comes: N:2 shows at most 1 picture, so no "
                           "command is posted.");
    EXPECT_NE(hooks.FrameLimitNotices(1).front().find("N:1 shows no picture"), std::string::npos);
    // Only what is asked for.
    hooks.screenshotPath.clear();
    // Zero stands for no command, so the 2 still held in postCommandFrame brings no notice.
    hooks.postCommand = 0;
    EXPECT_TRUE(hooks.FrameLimitNotices(1).empty());
}

// The magic is the text a file of the format starts with. It is empty for TGA, which has no
// signature at its start; there the check rests on stb_image reading the file.
struct FormatCase {
    const char* name;
    const char* magic;
    bool lossy;
};

// Upper case counts as the same extension, and a name without one gets PPM.
const FormatCase kFormats[] = {
    {"shot.png", "\x89PNG", false}, {"SHOT.PNG", "\x89PNG", false}, {"shot.bmp", "BM", false},
    {"shot.tga", "", false},        {"shot.jpg", "\xFF\xD8\xFF", true}, {"shot.jpeg", "\xFF\xD8\xFF", true},
    {"shot.ppm", "P6\n", false},    {"shot", "P6\n", false},        {"shot.png.d/frame", "P6\n", false},
};

// Returns fewer bytes than asked for when the file is shorter, and an empty string when it cannot
// be opened, because gcount() is then 0.
std::string FileStart(const std::string& path, std::size_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::string start(bytes, '\0');
    in.read(&start[0], static_cast<std::streamsize>(bytes));
    return start.substr(0, static_cast<std::size_t>(in.gcount()));
}

TEST(ScreenshotFormats, EachNameGetsItsFormatWithTheTopRowFirst)
{
    // 8 x 8 in two flat halves, bottom rows first as OpenGL reads them: red
    // below, blue above, so a flipped file shows red at its top.
    constexpr int kSize = 8;
    unsigned char rgb[kSize * kSize * 3];
    for (int row = 0; row < kSize; ++row) {
        for (int x = 0; x < kSize; ++x) {
            // Row 0 is the bottom of the picture, so rows 0 to 3 are red and rows 4 to 7 blue.
            unsigned char* p = &rgb[(row * kSize + x) * 3];
            p[0] = row < kSize / 2 ? 220 : 10;
            p[1] = 30;
            p[2] = row < kSize / 2 ? 10 : 200;
        }
    }
    const TestSupport::ScratchFolder folder;
    // A dot in a folder's name is no extension.
    folder.MakeFolder("shot.png.d");
    for (const FormatCase& format : kFormats) {
        SCOPED_TRACE(format.name);
        const std::string path = folder.Path() + format.name;
        ASSERT_TRUE(SaveImage(path, rgb, kSize, kSize));
        EXPECT_EQ(FileStart(path, std::string(format.magic).size()), format.magic);
        // The name with .part added must be gone once the save has succeeded.
        EXPECT_EQ(std::fopen((path + ".part").c_str(), "rb"), nullptr);

        int width = 0, height = 0, channels = 0;
        // The last argument asks for three channels in memory, while channels still receives the
        // number the file itself has. That is why an alpha channel would show up in the check
        // below.
        unsigned char* image = stbi_load(path.c_str(), &width, &height, &channels, 3);
        ASSERT_NE(image, nullptr) << stbi_failure_reason();
        EXPECT_EQ(width, kSize);
        EXPECT_EQ(height, kSize);
        EXPECT_EQ(channels, 3) << "no alpha: the picture as the window shows it";
        // JPEG does not keep exact values, so its colours may differ by up to 12; the other
        // formats must match to the digit.
        const int tolerance = format.lossy ? 12 : 0;
        // stb_image gives the top row first. The samples are one pixel in from the edges: index (8
        // + 1) * 3 = 27 at the top and (6 * 8 + 1) * 3 = 147 at the bottom.
        const unsigned char* top = &image[(1 * kSize + 1) * 3];
        const unsigned char* bottom = &image[((kSize - 2) * kSize + 1) * 3];
        EXPECT_NEAR(top[0], 10, tolerance);
        EXPECT_NEAR(top[2], 200, tolerance);
        EXPECT_NEAR(bottom[0], 220, tolerance);
        EXPECT_NEAR(bottom[2], 10, tolerance);
        stbi_image_free(image);
    }
}

TEST(ScreenshotFormats, AnUnwritableNameFailsSayingWhyAndLeavesNothing)
{
    const unsigned char rgb[3] = {1, 2, 3};
    const TestSupport::ScratchFolder folder;
    folder.MakeFolder("taken.png");
    folder.MakeFolder("taken.ppm");
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        // Each writer: stb's PNG and JPEG, and the program's own PPM.
        {"missing/shot.png", "No such file or directory"},
        {"missing/shot.jpg", "No such file or directory"},
        {"missing/shot", "No such file or directory"},
        // A folder in the picture's place.
        {"taken.png", "Is a directory"},
        {"taken.ppm", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path() + c.name;
        std::string why;
        EXPECT_FALSE(SaveImage(path, rgb, 1, 1, &why));
        // The reasons are the system's own wording for a missing path and for a folder opened as a
        // file, compared in full.
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(std::fopen((path + ".part").c_str(), "rb"), nullptr);
    }
    EXPECT_EQ(std::fopen((folder.Path() + "missing/shot.png").c_str(), "rb"), nullptr);
    std::string why;
    // A width of zero is refused with a reason of its own, not one from the system.
    EXPECT_FALSE(SaveImage(folder.Path() + "empty.png", rgb, 0, 1, &why));
    EXPECT_EQ(why, "there is no picture to save");
}

} // namespace
