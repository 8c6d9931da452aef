/*
 * Puts a recording shell script first on PATH, so that code which starts "xdg-open" runs it
 * instead. The constructor writes the script and changes PATH, and the destructor puts PATH back.
 * The script leaves its findings in files beside itself, so a test calls WaitForRun first and
 * Arguments after it.
 */
#include "FakeOpener.h"

#include <TestSupport/ScratchFolder.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <sys/stat.h>

FakeOpener::FakeOpener(const std::string& folder) : m_folder(folder)
{
    // Joined without a separator, so the folder must end in a slash.
    const std::string script = folder + "xdg-open";
    // The count is written last, so a present count means a finished run.
    TestSupport::WriteFile(script,
        "#!/bin/sh\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
        "printf '%s' \"$#\" > \"$0.count.tmp\" && mv \"$0.count.tmp\" \"$0.count\"\n");
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    m_savedPath = path ? path : "";
    setenv("PATH", (folder + ":/usr/bin:/bin").c_str(), 1);
}

FakeOpener::~FakeOpener()
{
    setenv("PATH", m_savedPath.c_str(), 1);
}

bool FakeOpener::WaitForRun() const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct stat info {};
    // The count file gets its name by a rename after the arguments are written, so its existence
    // alone is enough to test.
    while (stat((m_folder + "xdg-open.count").c_str(), &info) != 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<std::string> FakeOpener::Arguments() const
{
    std::vector<std::string> arguments;
    std::ifstream in(m_folder + "xdg-open.args");
    for (std::string line; std::getline(in, line);)
        arguments.push_back(line);
    return arguments;
}
