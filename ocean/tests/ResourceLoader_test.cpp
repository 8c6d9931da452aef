/*
 * Checks that a resource name, however it spells case and separators, leads to the right file, and
 * that text and binary loads return the expected bytes and sizes. The fixture tests write files
 * into a scratch folder, point a ResourceLoader at it, compare the buffer, then give it back to
 * the same loader through FreeResource. Failures are seen through nulled outputs and the captured
 * messages. A parameterised suite covers how the folder path itself is normalised, and the last
 * test covers ScopedResource, which wraps a load in a scope.
 */
#include <Marova/Configuration.h>
#include <Marova/ResourceLoader.h>

#include "base/ScopedResource.h"

#include <TestSupport/MessageCapture.h>
#include <TestSupport/ScratchFolder.h>

#include <HalvanePlatform/ModuleLoader.h>
#include <HalvanePlatform/Path.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

using namespace Marova;
using TestSupport::MessageCapture;

namespace {

class ResourceLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Configuration is reached without an instance, so settings left by an earlier test could
        // otherwise carry over into this one.
        Configuration::Clear();
        folder = TestSupport::ScratchFolder().Path();
    }

    // Must end in a separator, because the tests append file names straight to it.
    std::string folder;
    MessageCapture messages;
};

TEST_F(ResourceLoaderTest, TextModeAppendsCountedNul)
{
    TestSupport::WriteFile(folder + "ten.txt", "0123456789");
    ResourceLoader loader(folder.c_str());
    char* data = nullptr;
    unsigned int size = 0;
    ASSERT_TRUE(loader.LoadResource("ten.txt", &data, &size, true));
    // Ten characters plus the terminator: the size counts the NUL in text mode, while the binary
    // load below gives 10.
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(data[10], '\0');
    EXPECT_STREQ(data, "0123456789");
    loader.FreeResource(data);

    ASSERT_TRUE(loader.LoadResource("ten.txt", &data, &size, false));
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::memcmp(data, "0123456789", 10), 0);
    loader.FreeResource(data);
}

TEST_F(ResourceLoaderTest, TextModeReadsCrLfAsLf)
{
    // Eight bytes on disk. Text mode drops the CR of both CR LF pairs but keeps the lone CR before
    // the c, leaving six characters and the NUL, so size 7.
    TestSupport::WriteFile(folder + "lines.txt", "a\r\nb\r\n\rc");
    ResourceLoader loader(folder.c_str());
    char* data = nullptr;
    unsigned int size = 0;
    ASSERT_TRUE(loader.LoadResource("lines.txt", &data, &size, true));
    EXPECT_STREQ(data, "a\nb\n\rc");
    EXPECT_EQ(size, 7u);
    loader.FreeResource(data);

    ASSERT_TRUE(loader.LoadResource("lines.txt", &data, &size, false));
    EXPECT_EQ(size, 8u);
    loader.FreeResource(data);
}

TEST_F(ResourceLoaderTest, EmptyFileInTextModeIsJustTheNul)
{
    TestSupport::WriteFile(folder + "empty.txt", "");
    ResourceLoader loader(folder.c_str());
    char* data = nullptr;
    // Starts at a wrong value, so the 1 expected below must come from the loader.
    unsigned int size = 99;
    ASSERT_TRUE(loader.LoadResource("empty.txt", &data, &size, true));
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(data[0], '\0');
    loader.FreeResource(data);
}

TEST_F(ResourceLoaderTest, MissingFileFailsAndReportsThePath)
{
    ResourceLoader loader(folder.c_str());
    // A non-null dummy that is never dereferenced; with the size of 5 it shows that a failed load
    // overwrites both outputs.
    char* data = reinterpret_cast<char*>(1);
    unsigned int size = 5;
    EXPECT_FALSE(loader.LoadResource("missing.glsl", &data, &size, true));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    ASSERT_EQ(messages.debug.size(), 2u);
    EXPECT_EQ(messages.debug[0], "MAROVA: Failed to load the following resource:\n");
    EXPECT_EQ(messages.debug[1], "MAROVA: " + folder + "missing.glsl\n");
}

TEST_F(ResourceLoaderTest, NameInOtherCaseFindsTheFile)
{
    TestSupport::WriteFile(folder + "Marova.config", "k=v\n");
    ResourceLoader loader(folder.c_str());
    char* data = nullptr;
    unsigned int size = 0;
    ASSERT_TRUE(loader.LoadResource("marova.config", &data, &size, true));
    EXPECT_STREQ(data, "k=v\n");
    loader.FreeResource(data);
}

TEST_F(ResourceLoaderTest, BackslashNamesReachSubFolders)
{
    TestSupport::WriteFile(folder + "shaders/GL/a.glsl", "void main(){}");
    ResourceLoader loader(folder.c_str());
    char* data = nullptr;
    unsigned int size = 0;
    ASSERT_TRUE(loader.LoadResource("shaders\\GL\\a.glsl", &data, &size, true));
    EXPECT_STREQ(data, "void main(){}");
    loader.FreeResource(data);
    // A leading slash still means the resource folder, the doubled slash counts as one, and case
    // may differ in folder names as well as in the file name.
    ASSERT_TRUE(loader.LoadResource("/shaders//gl/A.glsl", &data, &size, false));
    loader.FreeResource(data);
}

// The name becomes part of the test's name, so it must be unique and hold only characters
// GoogleTest accepts there.
struct FolderCase {
    const char* name;
    const char* given;
    const char* stored;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class ResourceFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(ResourceFolderTest, FolderIsNormalisedWithOneTrailingSeparator)
{
    ResourceLoader loader(GetParam().given);
    EXPECT_STREQ(loader.GetResourceDirPath(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Paths, ResourceFolderTest,
                         testing::Values(FolderCase{"NoTrailingSeparator", "res/ocean", "res/ocean/"},
                                         FolderCase{"TrailingSeparator", "res/ocean/", "res/ocean/"},
                                         FolderCase{"Backslashes", "res\\ocean\\", "res/ocean/"},
                                         FolderCase{"DoubledSeparators", "res//ocean\\\\x", "res/ocean/x/"},
                                         FolderCase{"AbsoluteMixed", "/abs\\/res", "/abs/res/"}),
                         [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

TEST_F(ResourceLoaderTest, NullFolderIsReported)
{
    ResourceLoader loader(nullptr);
    // The path stays null here and does not become an empty string, so callers of the getter must
    // allow for null.
    EXPECT_EQ(loader.GetResourceDirPath(), nullptr);
    EXPECT_TRUE(messages.DebugContains("Null path passed into ResourceLoader constructor"));
}

TEST_F(ResourceLoaderTest, SettingTheFolderRegistersItsDependencyFolder)
{
    ResourceLoader loader(folder.c_str());
    const std::string expected = Platform::AsFolder(Platform::AbsolutePath(folder + "dll64/"));
    const std::vector<std::string> folders = Platform::ModuleSearchFolders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), expected), folders.end()) << expected;

    const std::string other = TestSupport::ScratchFolder().Path() + "other";
    // The new folder is given without a trailing separator; the setter adds one, as the
    // constructor does.
    loader.SetResourceDirPath(other.c_str(), true);
    EXPECT_EQ(std::string(loader.GetResourceDirPath()), other + "/");
}

TEST_F(ResourceLoaderTest, FreeResourceIgnoresNull)
{
    ResourceLoader loader(folder.c_str());
    loader.FreeResource(nullptr);
    SUCCEED();
}

TEST_F(ResourceLoaderTest, ScopedResourceHoldsTextForItsScope)
{
    TestSupport::WriteFile(folder + "shader.glsl", "body");
    ResourceLoader loader(folder.c_str());
    {
        ScopedResource resource("shader.glsl", &loader);
        ASSERT_NE(resource.GetData(), nullptr);
        EXPECT_STREQ(resource.GetData(), "body");
        // Four characters plus the NUL, so ScopedResource loads in text mode.
        EXPECT_EQ(resource.GetSize(), 5u);
    }
    // Neither a null loader nor a missing file throws; callers have to test GetData for null.
    ScopedResource noLoader("shader.glsl", nullptr);
    EXPECT_EQ(noLoader.GetData(), nullptr);
    ScopedResource missing("nothing.glsl", &loader);
    EXPECT_EQ(missing.GetData(), nullptr);
    EXPECT_EQ(missing.GetSize(), 0u);
}

} // namespace
