// The vendor run-times the CUDA plug-in needs are probed once per process,
// as every ocean made without "fft-force-cpu" asks, and stay loaded: each
// leaks memory every time it is unloaded. Alone in its program, so that no
// earlier probe hides the count.
#include "support/FFTPluginFolder.h"

#include "fft/FFTCUDA.h"

#include <HalvanePlatform/ModuleLoader.h>
#include <TestSupport/ScratchFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int FakeRuntimeLoads()
{
    const char* value = std::getenv("MAROVA_FAKE_RUNTIME_LOADS");
    return value ? std::atoi(value) : 0;
}

TEST(FFTRuntimeProbe, CUDARuntimeIsProbedOncePerProcess)
{
    MarovaTest::FFTPluginFolder folder; // no plug-in modules
    // The fake run-time under both names, found before the system's own.
    const std::string runtimes = TestSupport::ScratchFolder("runtimes").Path();
    for (const char* name : {"libcudart.so.13", "libcufft.so.12"})
        std::filesystem::copy_file(MAROVA_FAKE_VENDOR_RUNTIME, runtimes + name,
                                   std::filesystem::copy_options::overwrite_existing);
    Platform::AddModuleSearchFolder(runtimes);
    unsetenv("MAROVA_FAKE_RUNTIME_LOADS");

    for (int create = 0; create < 3; ++create) {
        folder.ClearMessages();
        // Both run-times are there; the missing plug-in ends each call.
        EXPECT_FALSE(Marova::FFTCUDA::LoadDLL(folder.environment()->GetResourceLoader()));
        ASSERT_FALSE(folder.Messages().empty());
        EXPECT_EQ(folder.Messages()[0], "(INFO) Failed to load the MarovaCUDA dll.");
    }
    EXPECT_EQ(FakeRuntimeLoads(), 2); // the run-time and CUFFT, once each
    for (const char* name : {"libcudart.so.13", "libcufft.so.12"})
        EXPECT_TRUE(MarovaTest::ModuleIsLoaded(runtimes + name)) << name;
    Platform::RemoveModuleSearchFolder(runtimes);
}

} // namespace
