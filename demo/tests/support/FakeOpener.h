#pragma once
// A stand-in for the desktop's "xdg-open" in a scratch folder: it records the
// arguments it was started with, one per line, and their count. While one is
// alive it is the first "xdg-open" on PATH.
#include <string>
#include <vector>

class FakeOpener {
public:
    explicit FakeOpener(const std::string& folder);
    ~FakeOpener();
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // Waits up to a few seconds for a run; false when none came.
    bool WaitForRun() const;
    // The arguments of the last run.
    std::vector<std::string> Arguments() const;

private:
    std::string m_folder;
    std::string m_savedPath;
};
