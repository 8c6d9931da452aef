/*
 * Gives a test its own folder, at scratch root, program name, test name and an optional further
 * name, and fills it with files. The constructor empties the folder before use, and nothing
 * removes it afterwards, so its files can be looked at once the test is over.
 */
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace TestSupport {
namespace {

// The running program's own folder under the build's scratch root.
std::filesystem::path ProgramScratchFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return std::filesystem::path(HALVANE_TEST_SCRATCH_ROOT) / (error ? "unknown-program" : self.filename());
}

std::string RunningTestName()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-test";
    // Names of parameterised tests hold slashes, which would make sub-folders: "A/B.C/0" becomes
    // "A_B.C_0".
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

} // namespace

ScratchFolder::ScratchFolder(const std::string& name)
{
    // A named folder lies inside the unnamed one, so a test that wants both must make the unnamed
    // one first, or its named folder is wiped.
    std::filesystem::path folder = ProgramScratchFolder() / RunningTestName();
    if (!name.empty()) folder /= name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    path_ = folder.string() + "/";
}

void ScratchFolder::Write(const std::string& relativeName, const std::string& bytes) const
{
    WriteFile(path_ + relativeName, bytes);
}

void ScratchFolder::MakeFolder(const std::string& relativeName) const
{
    std::filesystem::create_directories(path_ + relativeName);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // ASSERT_TRUE returns from this function alone: the test is marked failed, but the caller runs
    // on.
    ASSERT_TRUE(out.good()) << path;
}

} // namespace TestSupport
