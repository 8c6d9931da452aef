/*
 * Hands an address to the desktop's opener in a child process and remembers its id, so that a
 * later call can collect it.
 */
#include "WebPage.h"

#include <cstdlib>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

std::vector<pid_t>& Launchers()
{
    static std::vector<pid_t> launchers;
    return launchers;
}

void ReapEndedLaunchers()
{
    std::vector<pid_t>& launchers = Launchers();
    // waitpid gives 0 while the child runs, which keeps the entry; its pid once ended, or -1 on an
    // error, removes it.
    for (auto pid = launchers.begin(); pid != launchers.end();)
        pid = waitpid(*pid, nullptr, WNOHANG) != 0 ? launchers.erase(pid) : pid + 1;
}

} // namespace

std::string WebSiteAddress()
{
    const char* address = std::getenv("HALVANE_WEB_SITE");
    return address ? address : "";
}

bool OpenWithDesktop(const std::string& address)
{
    ReapEndedLaunchers();
    if (address.empty())
        return false;
    std::string program = "xdg-open";
    // argv needs writable characters, hence the copy.
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    Launchers().push_back(pid);
    return true;
}
