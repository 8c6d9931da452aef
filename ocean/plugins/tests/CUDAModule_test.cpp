// The CUDA plug-in module as built, on a machine without an NVIDIA device or
// driver: it loads (run time and cuFFT only, no driver interface), reports
// itself incompatible, and a failed Setup leaves an object that cleans up
// and answers its queries with nothing.
#include "support/PluginModule.h"

#include <Marova/FFTSetupParams.h>
#include <Marova/IFFTCUDA.h>

#include <HalvanePlatform/GLContextEGL.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace Marova;
using MarovaPluginTest::PluginModule;

namespace {

class CUDAModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
#ifndef MAROVA_CUDA_PLUGIN_BUILT
        GTEST_SKIP() << "the CUDA plug-in module is not built (no CUDA toolkit)";
#endif
        ASSERT_TRUE(module_.IsOpen()) << module_.Error();
        factory_ = module_.Find<GetIFFTCUDAFunction>(kGetIFFTCUDAExport);
        isCompatible_ = module_.Find<IsCompatibleCUDAFunction>(kIsCompatibleCUDAExport);
        ASSERT_NE(factory_, nullptr);
        ASSERT_NE(isCompatible_, nullptr);
    }

    static FFTSetupParams Parameters(int graphicsAPI)
    {
        FFTSetupParams parameters{};
        parameters.gridSizeX = parameters.gridSizeY = 1024.0f;
        parameters.worldScale = 1.0f;
        parameters.heightReadback = parameters.enableSpray = true;
        parameters.gravity = 9.81f;
        parameters.graphicsAPI = graphicsAPI;
        parameters.enableSync = true;
        return parameters;
    }

    PluginModule module_{"MarovaCUDA"};
    GetIFFTCUDAFunction factory_ = nullptr;
    IsCompatibleCUDAFunction isCompatible_ = nullptr;
};

// Whether a library whose file name starts with the given one is mapped.
bool LibraryIsMapped(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/" + name) != std::string::npos) return true;
    return false;
}

} // namespace

TEST_F(CUDAModuleTest, IsNotCompatibleWithoutAnNVIDIAContext)
{
    EXPECT_FALSE(isCompatible_()) << "no OpenGL context, and no Direct3D to ask";
    Platform::GLContextEGL context;
    if (!context.Create(Platform::GLContextEGL::Profile::Compatibility)) GTEST_SKIP() << context.Error();
    EXPECT_FALSE(isCompatible_()) << "a Mesa context";
}

TEST(CUDAModuleLoad, TheCUDALibrariesOutliveTheModule)
{
#ifndef MAROVA_CUDA_PLUGIN_BUILT
    GTEST_SKIP() << "the CUDA plug-in module is not built (no CUDA toolkit)";
#endif
    {
        PluginModule module("MarovaCUDA");
        ASSERT_TRUE(module.IsOpen()) << module.Error();
    }
    // Their own C++ run times allocate as they load: every reload would leak.
    EXPECT_TRUE(LibraryIsMapped("libcudart.so"));
    EXPECT_TRUE(LibraryIsMapped("libcufft.so"));
}

TEST_F(CUDAModuleTest, AFailedSetUpCleansUpAndAnswersNothing)
{
    // No renderer, OpenGL without a current context, Direct3D 11: each
    // fails, at the device count, the entry points or the device choice.
    for (const int api : {int(FFTSetupParams::API_NONE), int(FFTSetupParams::API_OPENGL),
                          int(FFTSetupParams::API_DIRECTX11)}) {
        SCOPED_TRACE(api);
        IFFTCUDA* cuda = factory_(nullptr);
        ASSERT_NE(cuda, nullptr);
        const FFTSetupParams parameters = Parameters(api);
        EXPECT_FALSE(cuda->Setup(64, 64, 3, nullptr, &parameters));
        EXPECT_FALSE(cuda->TransformEndToEnd(nullptr, 1.0f, 0.1f, 1.0f, 100.0f, 0.0f, true));
        EXPECT_TRUE(cuda->UpdateOutputTextures()) << "nothing pending";
        EXPECT_EQ(cuda->GetHeight(0.5f, 0.5f, true), 0.0f);
        float dx = 1.0f, dz = 1.0f;
        cuda->GetDisplacement(0.5f, 0.5f, dx, dz, true);
        EXPECT_EQ(dx, 0.0f);
        EXPECT_EQ(dz, 0.0f);
        SprayPointVector points(3);
        cuda->GetSprayPoints(points, false);
        EXPECT_TRUE(points.empty());
        cuda->Cleanup();
        cuda->Cleanup();
        delete cuda;
    }
}
