// The kind of driver read from the context decides whether vertex and index
// buffers keep a copy in host memory.
#include "Capabilities.h"
#include "GL.h"

#include <HalvanePlatform/GLContextEGL.h>

#include <gtest/gtest.h>

#include <string>

namespace WelkaraGL {
namespace {

// The zink and virgl rows contain "llvmpipe" too, but not at the start, so a plain substring
// search would fail here.
TEST(Capabilities, CPURasterizersAreNamedAtTheStartOfTheRendererString)
{
    const struct {
        const char* renderer;
        bool cpu;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"swrast", true},
        {"Software Rasterizer", true},
        // Layered drivers: a Vulkan queue or another process draws.
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", false},
        {"virgl (llvmpipe (LLVM 15.0.6, 256 bits))", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
    };
    // The renderer string is printed on failure to tell which row broke.
    for (const auto& c : cases) EXPECT_EQ(Capabilities::IsCPURasterizer(c.renderer), c.cpu) << c.renderer;
}

TEST(Capabilities, BuffersKeepACopyUnlessTheContextSaysOtherwise)
{
    // An object that has not read a context must answer with the mirroring default.
    EXPECT_TRUE(Capabilities().MirrorsBuffers()) << "nothing read yet";
    for (auto profile : {Platform::GLContextEGL::Profile::Compatibility, Platform::GLContextEGL::Profile::Core}) {
        Platform::GLContextEGL gl;
        // GTEST_SKIP returns from the whole test, so if the compatibility context cannot be made,
        // the core one is not tried.
        if (!gl.Create(profile)) GTEST_SKIP() << gl.Error();
        const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // rfind from position 0 matches only a prefix; other drivers are skipped because the
        // expectations below hold for llvmpipe.
        if (renderer.rfind("llvmpipe", 0) != 0) GTEST_SKIP() << "not llvmpipe: " << renderer;
        Capabilities caps;
        ASSERT_TRUE(caps.Read());
        EXPECT_TRUE(caps.RasterizesOnCPU());
        EXPECT_FALSE(caps.MirrorsBuffers()) << renderer;
    }
}

} // namespace
} // namespace WelkaraGL
