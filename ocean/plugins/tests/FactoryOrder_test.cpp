// The ocean library's FFT factory with the real plug-in modules where it
// looks for them (the staged resource folder): CUDA is tried first and
// declines without an NVIDIA device, OpenCL serves the OpenGL renderer types
// when its device is a GPU and gives way to IPP on a CPU device, where it is
// slower, and IPP serves the rest. One line names the choice and what the
// machine lacks.
#include "support/BackEndScene.h"
#include "support/PluginModule.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/IFFTOpenCL.h>
#include <Marova/Ocean.h>
#include <Marova/ResourceLoader.h>

#include "fft/FFT.h"
#include "water/FFTWaterModel.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Marova;

namespace {

constexpr const char* kIPPName = "Intel Integrated Performance Primitives";
constexpr const char* kOpenCLName = "OpenCL clAMDFFT";
constexpr const char* kCPUDeviceReason = "OpenCL runs on a CPU here, where the CPU transforms are faster";

// Whether the built OpenCL module would run on a CPU device (pocl here).
bool BuiltOpenCLRunsOnCPU()
{
    const MarovaPluginTest::PluginModule module("MarovaOpenCL");
    const auto isCPU = module.Find<OpenCLDeviceIsCPUFunction>(kOpenCLDeviceIsCPUExport);
    return isCPU && isCPU();
}

// The lines that report the FFT choice.
std::vector<std::string> ChoiceLines(const TestSupport::MessageCapture& messages)
{
    std::vector<std::string> lines;
    for (const std::string& line : messages.debug)
        if (line.rfind("MAROVA: (INFO) Using FFT", 0) == 0) lines.push_back(line);
    return lines;
}

} // namespace

TEST(FactoryOrder, WithoutARendererIPPServes)
{
    ResourceLoader loader(HALVANE_RESOURCE_DIR "/ocean");
    Environment environment;
    ASSERT_EQ(environment.Initialize(FLAT_ZUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
    TestSupport::MessageCapture messages;
    std::unique_ptr<FFT> fft(FFT::Create(&environment, false));
    ASSERT_NE(fft, nullptr);
    EXPECT_STREQ(fft->GetName(), kIPPName);
#ifdef MAROVA_CUDA_PLUGIN_BUILT
    // The CUDA module finds no device: said within the one line.
    EXPECT_EQ(messages.debug, std::vector<std::string>{"MAROVA: (INFO) Using FFTIPP: no CUDA device.\n"});
#else
    EXPECT_EQ(ChoiceLines(messages).size(), 1u) << messages.DebugText();
#endif
    ASSERT_TRUE(fft->Setup(64, 64, 5, &environment, false, false));
    EXPECT_EQ(ChoiceLines(messages).size(), 1u) << messages.DebugText();
}

TEST(FactoryOrder, OpenGLRendererGetsOpenCLOnAGPUAndIPPOnACPU)
{
    MarovaPluginTest::BackEndScene scene;
    if (!scene.Create(MarovaPluginTest::BuiltModules())) GTEST_SKIP() << scene.Error();
    const bool cpuDevice = BuiltOpenCLRunsOnCPU();
    TestSupport::MessageCapture messages;
    std::unique_ptr<FFT> fft(FFT::Create(scene.GetEnvironment(), false));
    ASSERT_NE(fft, nullptr);
    EXPECT_STREQ(fft->GetName(), cpuDevice ? kIPPName : kOpenCLName);
    const std::vector<std::string> lines = ChoiceLines(messages);
    ASSERT_EQ(lines.size(), 1u) << messages.DebugText();
    EXPECT_EQ(lines[0].find(kCPUDeviceReason) != std::string::npos, cpuDevice) << lines[0];
    EXPECT_FALSE(messages.DebugContains("compatibility test failed")) << messages.DebugText();
    EXPECT_TRUE(fft->Setup(64, 64, 5, scene.GetEnvironment(), true, false)) << messages.DebugText();
}

// What a user without a GPU sees of the factory: the ocean runs its waves on
// IPP, and its start says so, and why, in one line and nothing more about the
// transforms. (Timed against the CPU transforms, IPP may give way to them:
// FFTPlugin_test.)
TEST(FactoryOrder, WithOnlyACPUOpenCLDeviceTheOceanTakesIPPAndSaysSoOnce)
{
    if (!BuiltOpenCLRunsOnCPU()) GTEST_SKIP() << "this machine's OpenCL device is not a CPU";
    MarovaPluginTest::BackEndScene scene;
    if (!scene.Create(MarovaPluginTest::BuiltModules())) GTEST_SKIP() << scene.Error();
    Configuration::Set("fft-time-ipp", "no");
    TestSupport::MessageCapture messages;
    Ocean* ocean = Ocean::Create(scene.GetEnvironment(), JONSWAP, true, false, 0);
    ASSERT_NE(ocean, nullptr) << messages.DebugText();
    EXPECT_STREQ(static_cast<FFTWaterModel*>(ocean->GetWaterModel())->GetFFTName(), kIPPName);
    ocean->UpdateSimulation(1.0, nullptr);

    const std::vector<std::string> lines = ChoiceLines(messages);
    ASSERT_EQ(lines.size(), 1u) << messages.DebugText();
    EXPECT_NE(lines[0].find(std::string(kCPUDeviceReason) + "."), std::string::npos) << lines[0];
    for (const char* quiet : {"CUDA", "OpenCL", "IPP", "loaded"}) {
        int mentions = 0;
        for (const std::string& line : messages.debug) mentions += line.find(quiet) != std::string::npos;
        EXPECT_LE(mentions, 1) << quiet << " in\n" << messages.DebugText();
    }
    delete ocean;
}
