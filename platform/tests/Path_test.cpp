/*
 * Pins down the path helpers: separator clean-up, joining, absolute paths, and the lookup that
 * finds a file whose name differs on disk only in case. The table and the Path tests work on text
 * alone, apart from asking for the current folder. The ExistingPathTest cases use a small tree
 * built anew for each test, and expect a case-sensitive file system. They go from resolving a name
 * to opening, reading and creating files through the same fallback.
 */
#include <HalvanePlatform/Path.h>

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

struct PathCase {
    const char* input;
    const char* normalized;
    const char* asFolder;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << '"' << c.input << '"';
}

class PathTable : public ::testing::TestWithParam<PathCase> {};

// Empty when getcwd fails, for instance on a path longer than the buffer; the caller asserts
// against that.
std::string CurrentFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

std::string Backslashed(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

} // namespace

// AsFolder is the normalised text with one closing slash, added only when it is missing. The empty
// text stays empty, since a lone slash would name the root.
TEST_P(PathTable, SeparatorsUnifyAndCollapse)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(Platform::NormalizeSeparators(c.input), c.normalized);
    EXPECT_EQ(Platform::AsFolder(c.input), c.asFolder);
}

// Mixed runs count as one separator: the two backslashes and the slash between b and c collapse to
// a single slash.
INSTANTIATE_TEST_SUITE_P(Cases, PathTable, ::testing::Values(
    PathCase{"", "", ""},
    PathCase{"a", "a", "a/"},
    PathCase{"a\\b\\c.txt", "a/b/c.txt", "a/b/c.txt/"},
    PathCase{"a//b\\\\/c", "a/b/c", "a/b/c/"},
    PathCase{"Resources\\", "Resources/", "Resources/"},
    PathCase{"\\\\server\\share", "/server/share", "/server/share/"},
    PathCase{"/", "/", "/"},
    PathCase{"vc14\\x64\\\\", "vc14/x64/", "vc14/x64/"}));

// Separators at the start of the name do not make it absolute, and the join leaves exactly one
// slash. With an empty folder the name's own slash remains, so the result is "/b".
TEST(Path, JoinTreatsTheNameAsRelativeToTheFolder)
{
    EXPECT_EQ(Platform::JoinPath("a/", "\\b\\c.txt"), "a/b/c.txt");
    EXPECT_EQ(Platform::JoinPath("a", "b.txt"), "a/b.txt");
    EXPECT_EQ(Platform::JoinPath("res\\ocean\\", "vc14\\x64\\"), "res/ocean/vc14/x64/");
    EXPECT_EQ(Platform::JoinPath("/data//", "//x"), "/data/x");
    EXPECT_EQ(Platform::JoinPath("", "\\b"), "/b");
    EXPECT_EQ(Platform::JoinPath("a", ""), "a/");
}

TEST(Path, AbsolutePathResolvesDotsWithoutTouchingTheDisk)
{
    const std::string cwd = CurrentFolder();
    ASSERT_FALSE(cwd.empty());
    // In the root folder the base must be empty, or the expected text would begin with two
    // slashes.
    const std::string base = cwd == "/" ? "" : cwd;
    EXPECT_EQ(Platform::AbsolutePath("no/./such/../file.txt"), base + "/no/file.txt");
    EXPECT_EQ(Platform::AbsolutePath("."), cwd);
    // The second ".." has nothing left to remove and stays at the root, so y and z follow
    // directly; the closing separator is kept.
    EXPECT_EQ(Platform::AbsolutePath("/x/../../y\\z\\"), "/y/z/");
    EXPECT_EQ(Platform::AbsolutePath("/.."), "/");
    EXPECT_EQ(Platform::AbsolutePath("\\tmp\\\\q"), "/tmp/q");
    EXPECT_EQ(Platform::AbsolutePath(""), "");
}

class ExistingPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestSupport::ScratchFolder("tree").Path();
        std::filesystem::create_directories(root + "Resources/Ocean");
        TestSupport::WriteFile(root + "Resources/Ocean/Marova.config", "key=1\n");
    }

    std::string root;
};

TEST_F(ExistingPathTest, ExactNameIsKeptNormalised)
{
    EXPECT_EQ(Platform::ResolveExistingPath(root + "Resources\\Ocean\\Marova.config"),
              root + "Resources/Ocean/Marova.config");
    EXPECT_EQ(Platform::ResolveExistingPath(root + "Resources/Ocean/"), root + "Resources/Ocean/");
}

TEST_F(ExistingPathTest, OtherCaseFindsTheNameOnDisk)
{
    EXPECT_EQ(Platform::ResolveExistingPath(root + "resources\\OCEAN\\marova.config"),
              root + "Resources/Ocean/Marova.config");
    // Dot parts are walked through but kept in the result, unlike in AbsolutePath; only the
    // spelling of the names changes.
    EXPECT_EQ(Platform::ResolveExistingPath(root + "RESOURCES/./ocean/../Ocean/MAROVA.CONFIG"),
              root + "Resources/./Ocean/../Ocean/Marova.config");
    EXPECT_EQ(Platform::ResolveExistingPath(root + "resources/ocean/"), root + "Resources/Ocean/");
    EXPECT_TRUE(Platform::FileExists(root + "resources/ocean/marova.config"));
    EXPECT_FALSE(Platform::DirectoryExists(root + "resources/ocean/marova.config"));
    EXPECT_TRUE(Platform::DirectoryExists(Backslashed(root) + "RESOURCES"));
    EXPECT_FALSE(Platform::FileExists(root + "resources"));
}

// Capitals sort before small letters in byte order, so "Ab.TXT" gives AB.txt. An exact name wins
// before any order is considered, which is why "ab.txt" still finds itself.
TEST_F(ExistingPathTest, SeveralCaseMatchesPickTheFirstInNameOrder)
{
    TestSupport::WriteFile(root + "ab.txt", "lower");
    TestSupport::WriteFile(root + "AB.txt", "upper");
    EXPECT_EQ(Platform::ResolveExistingPath(root + "Ab.TXT"), root + "AB.txt");
    EXPECT_EQ(Platform::ResolveExistingPath(root + "ab.txt"), root + "ab.txt");
}

TEST_F(ExistingPathTest, MissingNamesGiveEmpty)
{
    EXPECT_EQ(Platform::ResolveExistingPath(root + "Resources/Ocean/Welkara.config"), "");
    EXPECT_EQ(Platform::ResolveExistingPath(root + "nowhere/Marova.config"), "");
    // A file in the middle of a path cannot be entered, so this counts as missing.
    EXPECT_EQ(Platform::ResolveExistingPath(root + "Resources/Ocean/Marova.config/x"), "");
    EXPECT_EQ(Platform::ResolveExistingPath(""), "");
    EXPECT_FALSE(Platform::FileExists(root + "missing"));
    EXPECT_FALSE(Platform::DirectoryExists(root + "missing"));
}

TEST_F(ExistingPathTest, OpenAndReadGoThroughTheCaseFallback)
{
    // Starts with text in it to show that a read replaces the contents; the failed read further
    // down must leave them empty.
    std::string contents = "stale";
    ASSERT_TRUE(Platform::ReadWholeFile(root + "resources\\ocean\\marova.config", contents));
    EXPECT_EQ(contents, "key=1\n");

    std::FILE* file = Platform::OpenFile(root + "RESOURCES/ocean/marova.CONFIG", "r");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    EXPECT_EQ(Platform::OpenFile(root + "Resources/Ocean/missing.config", "r"), nullptr);
    EXPECT_FALSE(Platform::ReadWholeFile(root + "Resources/Ocean/missing.config", contents));
    EXPECT_TRUE(contents.empty());
    EXPECT_FALSE(Platform::ReadWholeFile(root + "Resources", contents));
}

// For writing, the folders must exist in some case, while the last name may be new and is used as
// given. A missing folder is not created, and a null mode gives null.
TEST_F(ExistingPathTest, NewFileIsMadeInTheFolderFoundOnDisk)
{
    std::FILE* file = Platform::OpenFile(root + "resources\\OCEAN\\heightmap.dat", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("data", file);
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::exists(root + "Resources/Ocean/heightmap.dat"));

    EXPECT_EQ(Platform::OpenFile(root + "nowhere/heightmap.dat", "wb"), nullptr);
    EXPECT_EQ(Platform::OpenFile(root + "x.txt", nullptr), nullptr);
}

TEST_F(ExistingPathTest, ReadsBinaryFilesWhole)
{
    std::string bytes;
    // As 7 and 256 share no factor, the bytes run through all 256 values every 256 steps. A reader
    // that stopped at a NUL or changed line ends would be caught.
    for (int i = 0; i < 200000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    TestSupport::WriteFile(root + "blob.bin", bytes);
    std::string contents;
    ASSERT_TRUE(Platform::ReadWholeFile(root + "BLOB.bin", contents));
    EXPECT_EQ(contents, bytes);

    TestSupport::WriteFile(root + "empty.bin", "");
    // An empty file is a success, told from a failure by the return value alone; the bytes of the
    // earlier read must be gone.
    EXPECT_TRUE(Platform::ReadWholeFile(root + "empty.bin", contents));
    EXPECT_TRUE(contents.empty());
}
