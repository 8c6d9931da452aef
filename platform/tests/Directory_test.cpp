/*
 * Checks the order of ListDirectory's result, how it treats links and separators, and that old
 * entries are cleared on success and on failure.
 */
#include <HalvanePlatform/Directory.h>

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <filesystem>

using Platform::DirectoryEntry;

TEST(Directory, ListsEntriesSortedWithTheirKind)
{
    const std::string folder = TestSupport::ScratchFolder("listing").Path();
    TestSupport::WriteFile(folder + "b.txt", "b");
    TestSupport::WriteFile(folder + "a.txt", "a");
    TestSupport::WriteFile(folder + "Z", "z");
    std::filesystem::create_directory(folder + "c");
    std::filesystem::create_directory_symlink(folder + "c", folder + "d-link");
    std::filesystem::create_symlink(folder + "a.txt", folder + "e-link");

    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(Platform::ListDirectory(folder, entries));
    // Names come in byte order, so "Z" stands before "a.txt". A link takes the kind of its target:
    // "d-link" counts as a directory and "e-link" does not. "." and ".." are left out.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Z", false}, {"a.txt", false}, {"b.txt", false}, {"c", true}, {"d-link", true}, {"e-link", false}};
    // A wrong size has to stop the test, as the loop indexes entries up to the size of expected.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].isDirectory, expected[i].second) << entries[i].name;
    }
}

TEST(Directory, AcceptsEitherSeparatorAndAnEmptyFolder)
{
    const std::string folder = TestSupport::ScratchFolder("empty").Path();
    std::filesystem::create_directory(folder + "inner");
    std::string windowsStyle = folder + "inner";
    for (char& c : windowsStyle)
        if (c == '/')
            c = '\\';

    // Starts with one leftover entry, so an empty list afterwards proves that the call cleared it.
    std::vector<DirectoryEntry> entries(1);
    EXPECT_TRUE(Platform::ListDirectory(windowsStyle, entries));
    EXPECT_TRUE(entries.empty());
}

TEST(Directory, MissingFolderOrAFileGivesFalseAndNoEntries)
{
    const std::string folder = TestSupport::ScratchFolder("missing").Path();
    TestSupport::WriteFile(folder + "plain", "x");
    std::vector<DirectoryEntry> entries(2);
    EXPECT_FALSE(Platform::ListDirectory(folder + "nowhere", entries));
    EXPECT_TRUE(entries.empty());
    // The first failure should have emptied the list, so it is refilled to give the second one
    // something to clear.
    entries.resize(1);
    EXPECT_FALSE(Platform::ListDirectory(folder + "plain", entries));
    EXPECT_TRUE(entries.empty());
}
