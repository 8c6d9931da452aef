/*
 * Reads the environment's test switches into one struct and carries out the work some of them ask
 * for: saving a picture and crashing. FromEnvironment starts from the struct's defaults and
 * replaces only values that pass their checks, collecting a notice for each one refused.
 * FrameLimitNotices then compares the chosen pictures with the run's length. SaveBackBuffer reads
 * the pixels from OpenGL and leaves flipping, format and file handling to SaveImage.
 */
#include "DiagnosticHooks.h"

#include "CommandIds.h"

#include <GL/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The whole text as a whole number from least up; false for anything else
// ("abc", "2x", "1e3", out of int's range).
bool ReadWholeNumber(const char* text, int least, int& value)
{
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    // No digits leave end at text, and "2x" leaves it at the 'x'. The INT_MAX test matters where
    // long is wider than int.
    if (end == text || *end != '\0' || errno == ERANGE || number < least || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

// Reads the variable, when set, into value; a value not taken is named in
// notices with the rule it breaks and what the program does instead.
void ReadNumber(const char* variable, int least, const char* rule, const char* instead, int& value,
    std::vector<std::string>& notices)
{
    const char* text = std::getenv(variable);
    // value is written only on success, so a refused text leaves the default the caller passed in.
    if (text && *text && !ReadWholeNumber(text, least, value))
        notices.push_back(std::string("Halvane: ignored ") + variable + "=" + text + ": " + rule + "; " + instead +
            ".");
}

std::string CommandIdList()
{
    std::string list;
    // Made from the table the check uses, so the notice cannot fall out of step with it.
    for (int id : kCommandIds)
        list += (list.empty() ? "" : ", ") + std::to_string(id);
    return list;
}

std::string LowerCaseExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    // A slash after the last dot means the dot belongs to a folder: "run.1/shot" has no extension
    // and is saved as PPM.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return std::string();
    std::string extension = path.substr(dot);
    // tolower is undefined for negative values other than EOF, so the characters go through
    // unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool WritePpm(const std::string& path, const unsigned char* topDown, int width, int height)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    bool ok = std::fwrite(topDown, 1, bytes, file) == bytes;
    // fclose comes first so that the file is closed even after a short write; it also flushes,
    // which is where a full disk may first show.
    return std::fclose(file) == 0 && ok;
}

} // namespace

DiagnosticHooks DiagnosticHooks::FromEnvironment()
{
    DiagnosticHooks hooks;
    if (const char* path = std::getenv("HALVANE_SCREENSHOT"))
        hooks.screenshotPath = path;
    ReadNumber("HALVANE_SCREENSHOT_FRAME", 1, "the picture is counted from 1",
        "the screenshot is of the first picture", hooks.screenshotFrame, hooks.notices);
    const char* command = std::getenv("HALVANE_POST_COMMAND");
    if (command && *command) {
        int id = 0;
        // Being a number is not enough: the id must also be in kCommandIds, and until then
        // postCommand stays 0.
        if (ReadWholeNumber(command, 1, id) &&
            std::find(std::begin(kCommandIds), std::end(kCommandIds), id) != std::end(kCommandIds))
            hooks.postCommand = id;
        else
            hooks.notices.push_back(std::string("Halvane: ignored HALVANE_POST_COMMAND=") + command +
                ": it is none of the command ids (" + CommandIdList() + "); no command is posted.");
    }
    ReadNumber("HALVANE_POST_COMMAND_FRAME", 1, "the picture is counted from 1",
        "the command is posted after the first picture", hooks.postCommandFrame, hooks.notices);
    ReadNumber("HALVANE_CRASH_AFTER_FRAMES", 0, "it takes a whole number of frames from 0",
        "the program does not crash on purpose", hooks.crashAfterFrames, hooks.notices);
    if (const char* alerts = std::getenv("HALVANE_ALERTS_TO_STDERR"))
        hooks.alertsToStderr = alerts[0] != '\0' && alerts[0] != '0';
    if (const char* path = std::getenv("HALVANE_CONTROL_MAP"))
        hooks.controlMapPath = path;
    if (const char* decks = std::getenv("HALVANE_DECKS")) {
        // Tells a variable set to nothing, which asks for no decks, from one that is not set.
        hooks.decksGiven = true;
        hooks.decks = decks;
    }
    if (const char* interactive = std::getenv("HALVANE_INTERACTIVE"))
        hooks.startInteractive = interactive[0] != '\0' && interactive[0] != '0';
    ReadNumber("HALVANE_FRAME_CLOCK", 0, "it takes a whole number of milliseconds from 0",
        "the scene runs on real time", hooks.frameClockMs, hooks.notices);
    return hooks;
}

std::vector<std::string> DiagnosticHooks::FrameLimitNotices(int frameLimit) const
{
    // The frame that reaches the limit is drawn but never shown.
    std::vector<std::string> notices;
    // With a limit of 5, four pictures are shown: picture 4 passes the check below, picture 5 gets
    // a notice.
    const int shown = frameLimit - 1;
    const std::string most = shown == 0 ? std::string("no picture")
                                        : "at most " + std::to_string(shown) + (shown == 1 ? " picture" : " pictures");
    const auto check = [&](bool asked, const char* variable, int picture, const char* lost) {
        // A limit of 0 or less means no limit, so nothing is reported, whatever the text in most
        // says.
        if (asked && frameLimit > 0 && picture >= frameLimit)
            notices.push_back("Halvane: " + std::string(variable) + "=" + std::to_string(picture) +
                " never comes: N:" + std::to_string(frameLimit) + " shows " + most + ", so " + lost + ".");
    };
    check(!screenshotPath.empty(), "HALVANE_SCREENSHOT_FRAME", screenshotFrame, "no screenshot is saved");
    check(postCommand != 0, "HALVANE_POST_COMMAND_FRAME", postCommandFrame, "no command is posted");
    return notices;
}

bool SaveImage(const std::string& path, const unsigned char* rgbBottomUp, int width, int height, std::string* why)
{
    if (width <= 0 || height <= 0 || !rgbBottomUp) {
        if (why)
            *why = "there is no picture to save";
        return false;
    }
    // OpenGL rows go upwards, image files' rows downwards.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> topDown(stride * height);
    // With three rows, row 0 is copied to row 2, row 1 stays in the middle and row 2 becomes row
    // 0.
    for (int row = 0; row < height; ++row)
        std::memcpy(&topDown[(height - 1 - row) * stride], rgbBottomUp + row * stride, stride);

    // Written under a temporary name and renamed when complete, so whoever
    // waits for the file never reads half of it.
    const std::string partial = path + ".part";
    // Taken from path, not from the temporary name, which ends in ".part" whatever the format.
    const std::string extension = LowerCaseExtension(path);
    const char* name = partial.c_str();
    // Cleared so that a failure below is not explained by an error left over from earlier calls.
    errno = 0;
    bool ok;
    if (extension == ".png")
        ok = stbi_write_png(name, width, height, 3, topDown.data(), static_cast<int>(stride)) != 0;
    else if (extension == ".bmp")
        ok = stbi_write_bmp(name, width, height, 3, topDown.data()) != 0;
    else if (extension == ".tga")
        ok = stbi_write_tga(name, width, height, 3, topDown.data()) != 0;
    else if (extension == ".jpg" || extension == ".jpeg")
        ok = stbi_write_jpg(name, width, height, 3, topDown.data(), 95) != 0;
    else
        ok = WritePpm(partial, topDown.data(), width, height);
    // The temporary file lies in the same folder, so the rename normally stays within one file
    // system; it replaces an older picture of that name.
    if (ok && std::rename(name, path.c_str()) == 0)
        return true;
    // The writers open and write the file themselves: what the system said
    // last is the reason.
    if (why)
        *why = errno != 0 ? std::strerror(errno) : "the picture could not be written";
    // Comes after errno has been read, since remove may change it.
    std::remove(name);
    return false;
}

bool SaveBackBuffer(const std::string& path, int width, int height, std::string* why)
{
    if (width <= 0 || height <= 0) {
        if (why)
            *why = "the window has no size";
        return false;
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    // The default alignment of 4 pads rows: at width 5, a row of 15 bytes would take 16 and
    // overrun the tightly sized buffer. Both this setting and the read buffer stay changed
    // afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // Must run before the buffers are swapped, as the back buffer's content is undefined after
    // that.
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return SaveImage(path, pixels.data(), width, height, why);
}

// A real invalid access, left to the crash handler (not stopped earlier by the
// undefined-behaviour sanitizer's null check).
__attribute__((noinline, no_sanitize("undefined"))) void CrashOnPurpose()
{
    // The outer volatile makes the compiler load the pointer instead of assuming null; the inner
    // one keeps the write from being dropped.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}
