// The ocean on the OpenGL renderer types with the built plug-in modules in
// its resource folder: the library's factory picks the OpenCL module (on a
// CPU device too, when told to keep such devices), whose sea, drawn, looks as
// the CPU back-end's does.
#include "support/OceanScene.h"
#include "support/PluginModule.h"

#include <Marova/Configuration.h>

#include "water/FFTWaterModel.h"

#include <TestSupport/PngFile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::OceanScene;

namespace {

// A frame of the test scene's sea on the given back-end ("" for the CPU).
struct Frame {
    std::string fftName;
    std::vector<std::uint8_t> pixels;
};

Frame DrawSea(RendererType type, bool withPlugins, const std::string& png)
{
    Frame frame;
    OceanScene scene;
    if (!scene.CreateContext()) return frame;
    EXPECT_TRUE(scene.InitializeEnvironment(type));
    if (withPlugins) {
        std::filesystem::create_directories(scene.ResourceFolder() + "vc14/x64");
        for (const char* module : {"MarovaIPP", "MarovaOpenCL"})
            std::filesystem::copy_file(MarovaPluginTest::BuiltModulePath(module),
                                       scene.ResourceFolder() + "vc14/x64/" + module + "-MT-DLL.so");
        Configuration::Set("fft-force-cpu", "no");
        Configuration::Set("fft-skip-cpu-devices", "no");
    }
    // The CPU road's slopes as the GPU modules compute them.
    Configuration::Set("fft-exact-normals", "no");
    EXPECT_TRUE(scene.CreateOcean());
    if (!scene.GetOcean()) return frame;
    frame.fftName = static_cast<FFTWaterModel*>(scene.GetOcean()->GetWaterModel())->GetFFTName();
    for (const double time : {1.0, 1.1, 1.2}) scene.DrawFrame(time);
    frame.pixels = scene.Pixels();
    TestSupport::SavePng(png, OceanScene::kWidth, OceanScene::kHeight, frame.pixels);
    return frame;
}

class OceanOnOpenCL : public testing::TestWithParam<RendererType> {};

} // namespace

TEST_P(OceanOnOpenCL, TheFactoryPicksItAndTheSeaLooksAsOnTheCPU)
{
    const std::string folder = TestSupport::ScratchFolder("frames").Path();
    const Frame cpu = DrawSea(GetParam(), false, folder + "cpu.png");
    if (cpu.pixels.empty()) GTEST_SKIP() << "no OpenGL context";
    const Frame openCL = DrawSea(GetParam(), true, folder + "opencl.png");
    EXPECT_EQ(cpu.fftName, "CPU-based FFTSS library");
    ASSERT_EQ(openCL.fftName, "OpenCL clAMDFFT");

    // The same sea: the pixels differ at most by rounding.
    ASSERT_EQ(openCL.pixels.size(), cpu.pixels.size());
    long differing = 0, largest = 0;
    for (std::size_t i = 0; i < cpu.pixels.size(); ++i) {
        const long difference = std::labs(long(cpu.pixels[i]) - long(openCL.pixels[i]));
        differing += difference > 1;
        largest = std::max(largest, difference);
    }
    EXPECT_LE(largest, 3) << "frames in " << folder;
    EXPECT_LT(differing, static_cast<long>(cpu.pixels.size() / 100)) << "frames in " << folder;
}

INSTANTIATE_TEST_SUITE_P(OpenGLTypes, OceanOnOpenCL,
                         testing::Values(OPENGL_LEGACY, OPENGL_CORE_A, OPENGL_CORE_B, OPENGL_CORE_C, OPENGL_BINDLESS));
