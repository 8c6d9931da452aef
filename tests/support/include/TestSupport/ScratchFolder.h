#pragma once
// A fresh folder of the running test's own under its program's scratch
// folder (named after the test, so tests run in parallel never share one),
// emptied on construction, with helpers to fill it.
#include <string>

namespace TestSupport {

class ScratchFolder {
public:
    // name tells apart several folders of one test; it may be empty.
    explicit ScratchFolder(const std::string& name = "");

    // Path of the folder, ending in '/'.
    const std::string& Path() const { return path_; }

    // Writes bytes to Path() + relativeName, making sub-folders as needed.
    void Write(const std::string& relativeName, const std::string& bytes) const;
    void MakeFolder(const std::string& relativeName) const;

private:
    std::string path_;
};

// Writes bytes to a file, creating its folders and replacing its contents.
void WriteFile(const std::string& path, const std::string& bytes);

} // namespace TestSupport
