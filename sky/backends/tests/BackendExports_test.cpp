// What the modules export and when they give a context.
#include "support/BackendFixture.h"

#include <algorithm>
#include <set>

namespace BackendTest {
namespace {

// Checks each back-end module from the outside, without the drawing fixture. One test compares the
// module file's dynamic symbols with the list of bound function names, then loads it and looks for
// empty table entries. The others call SetEnvironment with no context, with a context of the wrong
// profile and with a matching one, since its null or non-null answer is how a module refuses or
// accepts a host. Where a context is needed, the test creates it itself and skips if the driver
// cannot.
class BackendExports : public ::testing::TestWithParam<ModuleKind> {};

TEST_P(BackendExports, ExportsExactlyTheBoundFunctions)
{
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(DefinedDynamicSymbols(ModulePath(GetParam()), &names, &error)) << error;
    const std::set<std::string> exported(names.begin(), names.end());
    const std::set<std::string> expected(std::begin(WelkaraBackend::kFunctionNames),
                                         std::end(WelkaraBackend::kFunctionNames));
    // The set swallows repeats, so a symbol listed twice would pass the comparison below; the size
    // check catches it.
    EXPECT_EQ(names.size(), exported.size()) << "no name twice";
    EXPECT_EQ(exported, expected);

    const WelkaraBackend::FunctionTable* table = LoadBackend(GetParam(), &error);
    ASSERT_NE(table, nullptr) << error;
    // Reads the table as a plain array in which entry i belongs to kFunctionNames[i]. That holds
    // while the struct consists of function pointers alone, in the same order as the names.
    const void* const* entries = reinterpret_cast<const void* const*>(table);
    for (std::size_t i = 0; i < WelkaraBackend::kFunctionCount; ++i)
        EXPECT_NE(entries[i], nullptr) << WelkaraBackend::kFunctionNames[i];
}

TEST_P(BackendExports, NoContextWithoutACurrentOpenGLContext)
{
    std::string error;
    const WelkaraBackend::FunctionTable* fn = LoadBackend(GetParam(), &error);
    ASSERT_NE(fn, nullptr) << error;
    Welkara::ResourceLoader loader;
    EXPECT_EQ(fn->SetEnvironment(true, nullptr, &loader, Welkara::GetDefaultAllocator(), nullptr, nullptr, false,
                                 nullptr, nullptr, false, false),
              nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modules, BackendExports, ::testing::Values(kCompatibilityModule, kCoreModule), ModuleName);

TEST(BackendProfiles, TheCompatibilityModuleRefusesACoreContext)
{
    Platform::GLContextEGL gl;
    if (!gl.Create(Platform::GLContextEGL::Profile::Core, 3, 2)) GTEST_SKIP() << gl.Error();
    std::string error;
    const WelkaraBackend::FunctionTable* fn = LoadBackend(kCompatibilityModule, &error);
    ASSERT_NE(fn, nullptr) << error;
    Welkara::ResourceLoader loader;
    EXPECT_EQ(fn->SetEnvironment(true, nullptr, &loader, Welkara::GetDefaultAllocator(), nullptr, nullptr, false,
                                 nullptr, nullptr, false, false),
              nullptr);
}

TEST(BackendProfiles, CapabilitiesFollowTheProfile)
{
    for (const ModuleKind& kind : {kCompatibilityModule, kCoreModule}) {
        // Declared inside the loop, so one profile's context is destroyed before the next is
        // created. The module's own context has to be shut down before that, while the OpenGL
        // context still exists.
        Platform::GLContextEGL gl;
        if (!gl.Create(kind.profile, 3, 2)) GTEST_SKIP() << gl.Error();
        std::string error;
        const WelkaraBackend::FunctionTable* fn = LoadBackend(kind, &error);
        ASSERT_NE(fn, nullptr) << error;
        Welkara::ResourceLoader loader;
        void* ctx = fn->SetEnvironment(true, nullptr, &loader, Welkara::GetDefaultAllocator(), nullptr, nullptr,
                                       false, nullptr, nullptr, false, false);
        ASSERT_NE(ctx, nullptr) << kind.fileName;
        // The core profile has no GL_QUADS, so quads are expected from the module with
        // rendererType 0 and from no other.
        EXPECT_EQ(fn->HasQuads(), kind.rendererType == 0) << kind.fileName;
        EXPECT_TRUE(fn->HasInstancing()) << kind.fileName;
        EXPECT_TRUE(fn->HasFloatTextures()) << kind.fileName;
        // No bindless path, so the library's bindless draws stay off.
        EXPECT_FALSE(fn->HasBindlessTextures()) << kind.fileName;
        EXPECT_FALSE(fn->HasBindlessIndirectRendering()) << kind.fileName;
        fn->ShutdownShaderSystem(ctx);
    }
}

} // namespace
} // namespace BackendTest
