/*
 * Reads the switches for unattended runs from the environment, saves the back buffer as a picture
 * and can crash the program on request. A variable that is not set leaves the default from the
 * struct.
 */
#include "DiagnosticHooks.h"

#include <HalvanePlatform/NumberParse.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

DiagnosticHooks DiagnosticHooks::FromEnvironment()
{
    DiagnosticHooks hooks;
    if (const char* path = std::getenv("HALVANE_SCREENSHOT"))
        hooks.screenshotPath = path;
    if (const char* frame = std::getenv("HALVANE_SCREENSHOT_FRAME"))
        hooks.screenshotFrame = Platform::ParseInt(frame);
    if (const char* command = std::getenv("HALVANE_POST_COMMAND"))
        hooks.postCommand = Platform::ParseInt(command);
    if (const char* frame = std::getenv("HALVANE_POST_COMMAND_FRAME"))
        hooks.postCommandFrame = Platform::ParseInt(frame);
    if (const char* frames = std::getenv("HALVANE_CRASH_AFTER_FRAMES"))
        hooks.crashAfterFrames = Platform::ParseInt(frames);
    // An empty value or one that begins with 0 means off: "1" and "yes" turn it on, "0" and "01"
    // do not.
    if (const char* alerts = std::getenv("HALVANE_ALERTS_TO_STDERR"))
        hooks.alertsToStderr = alerts[0] != '\0' && alerts[0] != '0';
    return hooks;
}

bool SaveBackBuffer(const std::string& path, int width, int height)
{
    // A negative size would turn into a huge one in the std::size_t product below.
    if (width <= 0 || height <= 0)
        return false;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    // By default OpenGL pads rows to 4 bytes: at width 5 a 15-byte row would take 16 and the
    // picture would overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // Written under a temporary name and renamed when complete, so whoever
    // waits for the file never reads half of it.
    const std::string partial = path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    // OpenGL rows go upwards, PPM rows downwards.
    bool ok = true;
    for (int row = height - 1; row >= 0 && ok; --row)
        ok = std::fwrite(&pixels[static_cast<std::size_t>(row) * width * 3], 3, width, file) ==
             static_cast<std::size_t>(width);
    // Closing flushes buffered data, so a full disk may show only here. fclose stands first so
    // that the file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(partial.c_str(), path.c_str()) == 0)
        return true;
    std::remove(partial.c_str());
    return false;
}

// The volatile qualifiers keep the compiler from dropping the store, and noinline keeps the
// function a frame of its own on the stack.
__attribute__((noinline)) void CrashOnPurpose()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}
