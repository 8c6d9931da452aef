// A missing back-end module is looked for once per process.
#include "support/RecordingBackend.h"

#include <Welkara/Extension/Renderer.h>

#include <gtest/gtest.h>

namespace {

TEST(RendererMissingModule, FailedLoadIsNotRetried)
{
    WelkaraTest::RecordingBackendFolder folder("missing");
    for (int attempt = 0; attempt < 2; ++attempt) {
        Welkara::Renderer renderer(nullptr);
        void* context = nullptr;
        EXPECT_EQ(renderer.Initialize(0, true, nullptr, &context, false, false), Welkara::Renderer::kNoBackEnd);
        EXPECT_EQ(context, nullptr);
        EXPECT_FALSE(renderer.HasQuads());
    }
    // Installing the module now does not help while a Renderer lives: the
    // failed attempt stands.
    folder.Install(WELKARA_RECORDING_MODULE, WelkaraTest::kOpenGLModule);
    Welkara::Renderer holder(nullptr);
    Welkara::Renderer renderer(nullptr);
    void* context = nullptr;
    EXPECT_EQ(renderer.Initialize(0, true, nullptr, &context, false, false), Welkara::Renderer::kNoBackEnd);
    EXPECT_FALSE(folder.IsLoaded(WelkaraTest::kOpenGLModule));
}

} // namespace
