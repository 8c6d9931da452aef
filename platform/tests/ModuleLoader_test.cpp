/*
 * Loads real modules, mostly copies of the system's maths library placed in scratch folders, and
 * checks how names are resolved, what error text is left and how long a module stays loaded.
 * PlaceProbe makes a copy, AddModuleSearchFolder lets a bare name find it, and FileOfSymbol shows
 * which copy a function really came from. The search folders outlast a test, so the fixture
 * empties them before and after each one.
 */
#include <HalvanePlatform/ModuleLoader.h>

#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <thread>

namespace {

using CosFunction = double (*)(double);

// The file behind the system's maths library, to copy under other names.
std::string SystemMathLibraryFile()
{
    void* module = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return {};
    link_map* map = nullptr;
    std::string file;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        file = map->l_name;
    // The link map belongs to the loaded module, so its name is copied into file before the handle
    // is closed.
    dlclose(module);
    return file;
}

// The file a loaded symbol came from.
std::string FileOfSymbol(void* symbol)
{
    Dl_info info{};
    // dladdr returns zero when no loaded module contains the address.
    if (!dladdr(symbol, &info) || !info.dli_fname)
        return {};
    return info.dli_fname;
}

class ModuleLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ClearSearchFolders(); }
    void TearDown() override { ClearSearchFolders(); }

    static void ClearSearchFolders()
    {
        for (const std::string& folder : Platform::ModuleSearchFolders())
            Platform::RemoveModuleSearchFolder(folder);
    }

    // Copies the maths library into folder as name; skips the test when the
    // library's file cannot be found.
    void PlaceProbe(const std::string& folder, const std::string& name)
    {
        const std::string source = SystemMathLibraryFile();
        // A failed assertion leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_FALSE(source.empty()) << "libm.so.6 not found";
        std::filesystem::copy_file(source, folder + name, std::filesystem::copy_options::overwrite_existing);
    }
};

} // namespace

TEST_F(ModuleLoaderTest, SystemModuleBySonameExportsItsFunctions)
{
    Platform::ModuleHandle module = Platform::LoadModule("libm.so.6");
    ASSERT_NE(module, nullptr) << Platform::LastModuleError();
    EXPECT_EQ(Platform::LastModuleError(), "");

    auto cosine = reinterpret_cast<CosFunction>(Platform::FindSymbol(module, "cos"));
    ASSERT_NE(cosine, nullptr);
    // Calling it shows that the address is the real function and not just some non-null value.
    EXPECT_EQ(cosine(0.0), 1.0);

    EXPECT_EQ(Platform::FindSymbol(module, "halvane_no_such_export"), nullptr);
    EXPECT_NE(Platform::LastModuleError().find("halvane_no_such_export"), std::string::npos)
        << Platform::LastModuleError();

    // A success clears the previous failure's text.
    EXPECT_NE(Platform::FindSymbol(module, "sin"), nullptr);
    EXPECT_EQ(Platform::LastModuleError(), "");
    Platform::FreeModule(module);
    Platform::FreeModule(nullptr);
}

// Covers a bare name, a full path, an empty name and a null handle; each failure must leave text
// for LastModuleError.
TEST_F(ModuleLoaderTest, MissingModulesAndNullHandlesFailWithText)
{
    EXPECT_EQ(Platform::LoadModule("libhalvane-no-such-module.so"), nullptr);
    EXPECT_NE(Platform::LastModuleError().find("libhalvane-no-such-module.so"), std::string::npos)
        << Platform::LastModuleError();

    EXPECT_EQ(Platform::LoadModule("/no/such/folder/libx.so"), nullptr);
    EXPECT_FALSE(Platform::LastModuleError().empty());

    EXPECT_EQ(Platform::LoadModule(""), nullptr);
    EXPECT_FALSE(Platform::LastModuleError().empty());

    // A null handle must not turn into a search of every loaded module.
    EXPECT_EQ(Platform::FindSymbol(nullptr, "cos"), nullptr);
    EXPECT_FALSE(Platform::LastModuleError().empty());
}

TEST_F(ModuleLoaderTest, ErrorTextBelongsToTheFailingThread)
{
    ASSERT_EQ(Platform::LoadModule("libhalvane-no-such-module.so"), nullptr);
    // A start value other than "" shows that the empty text really came from the other thread's
    // call.
    std::string seenElsewhere = "unset";
    std::thread other([&] { seenElsewhere = Platform::LastModuleError(); });
    other.join();
    EXPECT_EQ(seenElsewhere, "");
    EXPECT_FALSE(Platform::LastModuleError().empty());
}

// Both spellings of the first folder come down to "plugins/vc14/x64/", so it is stored once, and
// the empty one is ignored. Removal accepts backslashes too.
TEST_F(ModuleLoaderTest, SearchFoldersAreStoredAsFoldersWithoutDuplicates)
{
    Platform::AddModuleSearchFolder("plugins\\vc14\\x64");
    Platform::AddModuleSearchFolder("plugins/vc14/x64/");
    Platform::AddModuleSearchFolder("other");
    Platform::AddModuleSearchFolder("");
    EXPECT_EQ(Platform::ModuleSearchFolders(), (std::vector<std::string>{"plugins/vc14/x64/", "other/"}));

    Platform::RemoveModuleSearchFolder("plugins\\vc14\\x64\\");
    EXPECT_EQ(Platform::ModuleSearchFolders(), std::vector<std::string>{"other/"});
    EXPECT_STREQ(Platform::ModuleSuffix(), ".so");
}

TEST_F(ModuleLoaderTest, BareNameIsFoundInARegisteredFolder)
{
    const std::string folder = TestSupport::ScratchFolder("plugins").Path();
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(folder, "libprobe.so"));

    // This failure has to come first: it proves that the registered folder makes the later load
    // succeed.
    EXPECT_EQ(Platform::LoadModule("libprobe.so"), nullptr) << "not on the system's search path";

    Platform::AddModuleSearchFolder(folder);
    Platform::ModuleHandle module = Platform::LoadModule("libprobe.so");
    ASSERT_NE(module, nullptr) << Platform::LastModuleError();
    void* cosine = Platform::FindSymbol(module, "cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(FileOfSymbol(cosine), folder + "libprobe.so");
    EXPECT_EQ(reinterpret_cast<CosFunction>(cosine)(0.0), 1.0);

    // Names differing only in case still find it, as on Windows.
    Platform::ModuleHandle again = Platform::LoadModule("LIBPROBE.SO");
    // The system loader gives the same handle for a file that is already loaded and counts the
    // loads, so each of the two needs its own FreeModule.
    EXPECT_EQ(again, module) << Platform::LastModuleError();
    Platform::FreeModule(again);
    Platform::FreeModule(module);
}

TEST_F(ModuleLoaderTest, FoldersAreSearchedInOrderBeforeTheSystem)
{
    const std::string first = TestSupport::ScratchFolder("first").Path();
    const std::string second = TestSupport::ScratchFolder("second").Path();
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(second, "libordered.so"));
    Platform::AddModuleSearchFolder(first);
    Platform::AddModuleSearchFolder(second);

    // The first folder holds no copy yet, so the search moves on to the second.
    Platform::ModuleHandle fromSecond = Platform::LoadModule("libordered.so");
    ASSERT_NE(fromSecond, nullptr) << Platform::LastModuleError();
    EXPECT_EQ(FileOfSymbol(Platform::FindSymbol(fromSecond, "cos")), second + "libordered.so");

    ASSERT_NO_FATAL_FAILURE(PlaceProbe(first, "libordered.so"));
    // The copy from the second folder is still loaded, yet the same bare name must now give the
    // file in the first, so folder order counts for more than what is already loaded.
    Platform::ModuleHandle fromFirst = Platform::LoadModule("libordered.so");
    ASSERT_NE(fromFirst, nullptr) << Platform::LastModuleError();
    EXPECT_EQ(FileOfSymbol(Platform::FindSymbol(fromFirst, "cos")), first + "libordered.so");

    // A folder copy of a system module's name wins over the system's own.
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(first, "libm.so.6"));
    // The system's own libm.so.6 is already in the process, so only the file behind "cos" can show
    // which one this handle stands for.
    Platform::ModuleHandle shadow = Platform::LoadModule("libm.so.6");
    ASSERT_NE(shadow, nullptr) << Platform::LastModuleError();
    EXPECT_EQ(FileOfSymbol(Platform::FindSymbol(shadow, "cos")), first + "libm.so.6");

    Platform::FreeModule(shadow);
    Platform::FreeModule(fromFirst);
    Platform::FreeModule(fromSecond);
}

TEST_F(ModuleLoaderTest, BrokenModuleInAFolderReportsItsOwnError)
{
    const std::string folder = TestSupport::ScratchFolder("broken").Path();
    // The file exists but is no valid module. The error must name it with its folder, so a failed
    // search elsewhere must not replace the message.
    TestSupport::WriteFile(folder + "libbroken.so", "not a shared object");
    Platform::AddModuleSearchFolder(folder);
    EXPECT_EQ(Platform::LoadModule("libbroken.so"), nullptr);
    EXPECT_NE(Platform::LastModuleError().find(folder + "libbroken.so"), std::string::npos)
        << Platform::LastModuleError();
}

TEST_F(ModuleLoaderTest, AKeptModuleStaysAfterItsLastRelease)
{
    const std::string path = TestSupport::ScratchFolder("kept").Path() + "libkept.so";
    // Recovers the folder with its slash: "/tmp/kept/libkept.so" gives "/tmp/kept/".
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(path.substr(0, path.rfind('/') + 1), "libkept.so"));
    Platform::ModuleHandle module = Platform::LoadModule(path);
    ASSERT_NE(module, nullptr) << Platform::LastModuleError();
    void* cosine = Platform::FindSymbol(module, "cos");
    // The address of a function stands for the module that contains it. This has to come before
    // FreeModule, which gives up the test's only handle.
    EXPECT_TRUE(Platform::KeepModuleLoaded(cosine));
    Platform::FreeModule(module);

    // RTLD_NOLOAD gives a handle only when the module is already loaded; that handle adds a
    // reference, which dlclose gives back.
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(still, nullptr) << "released, yet still loaded";
    if (still) dlclose(still);

    int local = 0;
    EXPECT_FALSE(Platform::KeepModuleLoaded(&local)) << "no module holds the stack";
    EXPECT_FALSE(Platform::KeepModuleLoaded(nullptr));
}

TEST_F(ModuleLoaderTest, ALoadedModuleIsFoundWithoutLoadingOneThatIsNot)
{
    // The test program links the maths library; a module nobody loaded stays
    // unloaded.
    Platform::ModuleHandle maths = Platform::FindLoadedModule("libm.so.6");
    ASSERT_NE(maths, nullptr);
    EXPECT_NE(Platform::FindSymbol(maths, "cos"), nullptr);

    const std::string path = TestSupport::ScratchFolder("unloaded").Path() + "libunloaded.so";
    ASSERT_NO_FATAL_FAILURE(PlaceProbe(path.substr(0, path.rfind('/') + 1), "libunloaded.so"));
    // The file is there, so null means that it is not loaded, not that it is missing.
    EXPECT_EQ(Platform::FindLoadedModule(path.c_str()), nullptr);
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "looking loaded it";
    EXPECT_EQ(Platform::FindLoadedModule(nullptr), nullptr);
}
