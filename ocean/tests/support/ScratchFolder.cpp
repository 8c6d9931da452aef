/*
 * Gives each test an empty folder of its own on disk and writes files there, failing the test when
 * a write does not succeed.
 */
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace MarovaTest {

std::string FreshScratchFolder()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-test";
    // Parameterised tests have slashes in their names, which would nest folders: "Sea/Wind.Calm/0"
    // becomes "Sea_Wind.Calm_0".
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path folder = std::filesystem::path(HALVANE_TEST_SCRATCH_DIR) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

void WriteFile(const std::string& path, const std::string& contents)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    // ASSERT_TRUE returns from this function only; the calling test runs on.
    ASSERT_TRUE(out.good()) << path;
}

} // namespace MarovaTest
