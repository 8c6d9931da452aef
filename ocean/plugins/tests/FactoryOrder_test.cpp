// The ocean library's FFT factory with the real plug-in modules where it
// looks for them (the staged resource folder): CUDA is tried first and
// declines without an NVIDIA device, OpenCL serves the OpenGL renderer types
// and IPP the rest.
#include "support/BackEndScene.h"
#include "support/PluginModule.h"

#include <Marova/Environment.h>
#include <Marova/FFT.h>
#include <Marova/ResourceLoader.h>

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Marova;

TEST(FactoryOrder, WithoutARendererIPPServes)
{
    ResourceLoader loader(HALVANE_RESOURCE_DIR "/ocean");
    Environment environment;
    ASSERT_EQ(environment.Initialize(FLAT_ZUP, NO_RENDERER, &loader, nullptr, false), SUCCEEDED);
    TestSupport::MessageCapture messages;
    std::unique_ptr<FFT> fft(FFT::Create(&environment, false));
    ASSERT_NE(fft, nullptr);
    EXPECT_STREQ(fft->GetName(), "Intel Integrated Performance Primitives");
#ifdef MAROVA_CUDA_PLUGIN_BUILT
    EXPECT_TRUE(messages.DebugHas("MAROVA: (INFO) CUDA compatibility test failed.\n")) << messages.DebugText();
#endif
    EXPECT_TRUE(messages.DebugHas("MAROVA: (INFO) Using FFTIPP.\n")) << messages.DebugText();
    ASSERT_TRUE(fft->Setup(64, 64, 5, &environment, false, false));
}

TEST(FactoryOrder, OpenGLRendererGetsOpenCL)
{
    MarovaPluginTest::BackEndScene scene;
    if (!scene.Create(MarovaPluginTest::BuiltModules())) GTEST_SKIP() << scene.Error();
    TestSupport::MessageCapture messages;
    std::unique_ptr<FFT> fft(FFT::Create(scene.GetEnvironment(), false));
    ASSERT_NE(fft, nullptr);
    EXPECT_STREQ(fft->GetName(), "OpenCL clAMDFFT");
#ifdef MAROVA_CUDA_PLUGIN_BUILT
    EXPECT_TRUE(messages.DebugHas("MAROVA: (INFO) CUDA compatibility test failed.\n")) << messages.DebugText();
#endif
    EXPECT_TRUE(messages.DebugHas("MAROVA: (INFO) Using FFTOpenCL.\n")) << messages.DebugText();
    EXPECT_TRUE(fft->Setup(64, 64, 5, scene.GetEnvironment(), true, false)) << messages.DebugText();
}
