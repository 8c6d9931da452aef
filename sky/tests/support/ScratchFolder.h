#pragma once
// A fresh folder of the test's own under its scratch directory, emptied on
// construction, with a helper to write files into it.
#include <string>

namespace WelkaraTest {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);

    // Path of the folder, ending in '/'.
    const std::string& Path() const { return path_; }

    // Writes bytes to Path() + relativeName, making sub-folders as needed.
    void Write(const std::string& relativeName, const std::string& bytes) const;
    void MakeFolder(const std::string& relativeName) const;

private:
    std::string path_;
};

} // namespace WelkaraTest
