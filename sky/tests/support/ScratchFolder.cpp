#include "ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace WelkaraTest {

ScratchFolder::ScratchFolder(const std::string& name)
    : path_(std::string(HALVANE_TEST_SCRATCH_DIR) + "/" + name + "/")
{
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

void ScratchFolder::Write(const std::string& relativeName, const std::string& bytes) const
{
    const std::filesystem::path file = path_ + relativeName;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void ScratchFolder::MakeFolder(const std::string& relativeName) const
{
    std::filesystem::create_directories(path_ + relativeName);
}

} // namespace WelkaraTest
