/*
 * Checks resource loading, folder listing and path handling against real files. The fixture points
 * its loader at a scratch folder named after the running test, so the names used are relative to
 * it. Tests write their files first, load them through LoadResource and return each buffer with
 * FreeResource. The last two tests need no files: one follows the resource path through a fresh
 * loader, the other calls NormalizePath directly.
 */
#include <Welkara/ResourceLoader.h>

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ResourceLoaderTest : public ::testing::Test {
protected:
    ResourceLoaderTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        loader_.SetResourceDirPath(folder_.Path().c_str());
    }

    TestSupport::ScratchFolder folder_;
    Welkara::ResourceLoader loader_;
};

TEST_F(ResourceLoaderTest, LoadsBinaryAndTextWhole)
{
    // The explicit length keeps the null inside: 4 + 2 + 3 + 1 + 3 = 13 bytes. The line ending
    // would show any newline translation.
    const std::string bytes("line\r\nnul\0end", 13);
    folder_.Write("data.bin", bytes);

    char* data = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(loader_.LoadResource("data.bin", &data, &size, false));
    EXPECT_EQ(std::string(data, size), bytes);
    loader_.FreeResource(data);

    ASSERT_TRUE(loader_.LoadResource("data.bin", &data, &size, true));
    // Text mode appends a terminator and counts it in the size, so 13 bytes become 14 and an empty
    // file gives 1.
    ASSERT_EQ(size, bytes.size() + 1);
    EXPECT_EQ(std::string(data, bytes.size()), bytes);
    EXPECT_EQ(data[bytes.size()], '\0');
    loader_.FreeResource(data);
}

TEST_F(ResourceLoaderTest, EmptyFile)
{
    folder_.Write("empty.txt", "");
    char* data = nullptr;
    unsigned size = 99;
    ASSERT_TRUE(loader_.LoadResource("empty.txt", &data, &size, true));
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(data[0], '\0');
    loader_.FreeResource(data);

    ASSERT_TRUE(loader_.LoadResource("empty.txt", &data, &size, false));
    EXPECT_EQ(size, 0u);
    loader_.FreeResource(data);
}

TEST_F(ResourceLoaderTest, FailuresClearTheOutputs)
{
    folder_.MakeFolder("folder");
    for (const char* name : {"missing.txt", "folder", "folder/"}) {
        // Both outputs start with stale values, so the null and the zero below prove that a failed
        // load writes them.
        char* data = reinterpret_cast<char*>(&folder_);
        unsigned size = 99;
        EXPECT_FALSE(loader_.LoadResource(name, &data, &size, true)) << name;
        EXPECT_EQ(data, nullptr) << name;
        EXPECT_EQ(size, 0u) << name;
    }
    loader_.FreeResource(nullptr);
}

TEST_F(ResourceLoaderTest, NamesMayUseEitherSeparatorAndAnyCase)
{
    folder_.Write("Shaders/Sky.cg", "sky");
    // Only the last name differs in case, so on a case-sensitive file system it needs a search
    // beyond the plain open.
    for (const char* name : {"Shaders/Sky.cg", "Shaders\\Sky.cg", "\\Shaders//Sky.cg", "shaders/sky.CG"}) {
        char* data = nullptr;
        unsigned size = 0;
        ASSERT_TRUE(loader_.LoadResource(name, &data, &size, false)) << name;
        EXPECT_EQ(std::string(data, size), "sky") << name;
        loader_.FreeResource(data);
    }
}

TEST_F(ResourceLoaderTest, ListsFilesOnlyInByteOrder)
{
    folder_.Write("Clouds/b.tga", "");
    folder_.Write("Clouds/a.tga", "");
    folder_.Write("Clouds/C.TGA", "");
    folder_.Write("Clouds/noext", "");
    folder_.MakeFolder("Clouds/vrml");
    folder_.MakeFolder("OnlyFolders/one");

    std::vector<std::string> names{"stale"};
    ASSERT_TRUE(loader_.GetResourceDirectoryContents("Clouds", &names));
    // Byte order puts capital C before small a. The subfolder vrml is left out, and the stale
    // entry is replaced, not appended to.
    EXPECT_EQ(names, (std::vector<std::string>{"C.TGA", "a.tga", "b.tga", "noext"}));

    names = {"stale"};
    // A folder without files is a success with an empty list, unlike the missing folder below.
    EXPECT_TRUE(loader_.GetResourceDirectoryContents("OnlyFolders\\", &names));
    EXPECT_TRUE(names.empty());

    names = {"stale"};
    EXPECT_FALSE(loader_.GetResourceDirectoryContents("Missing", &names));
    EXPECT_TRUE(names.empty());
}

TEST(ResourceLoader, FolderIsNormalisedAndTheModuleFolderFollowsIt)
{
    Welkara::ResourceLoader loader;
    EXPECT_EQ(loader.GetResourceDirPath(), nullptr);
    loader.SetResourceDirPath(".\\Resources\\");
    EXPECT_STREQ(loader.GetResourceDirPath(), "./Resources/");
    const char* first = loader.GetRendererDLLPath();
    EXPECT_STREQ(first, "./Resources/VC14/x64/");
    // Compares pointers, not text: repeated calls return the same string while the folder is
    // unchanged.
    EXPECT_EQ(loader.GetRendererDLLPath(), first);

    loader.SetResourceDirPath("/opt/sky");
    EXPECT_STREQ(loader.GetResourceDirPath(), "/opt/sky/");
    EXPECT_STREQ(loader.GetRendererDLLPath(), "/opt/sky/VC14/x64/");
}

TEST(NormalizePath, CollapsesRunsButKeepsTheLeadingOne)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"a//b\\\\c/", "a/b/c/"},
        {"\\\\host//share", "//host/share"},
        {"/abs\\path", "/abs/path"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Welkara::NormalizePath(c.in), c.out) << c.in;
}

} // namespace
