/*
 * Checks how FFT::Create picks a back end when no plug-in can be loaded, and what the plug-in
 * wrappers and the slope calculation do on their own. Create probes CUDA, OpenCL and IPP in turn
 * and then falls back to FFTCPU, and the log is the evidence of that order. The Expect helpers
 * walk the log with a shared cursor, at, which each advances past the messages it has matched, so
 * they must be called in probing order. A final comparison of the cursor with the log's size
 * catches extra messages.
 */
#include <Marova/Configuration.h>

#include "fft/FFT.h"
#include "fft/FFTCPU.h"
#include "fft/FFTCUDA.h"
#include "fft/FFTComputeShader.h"
#include "fft/FFTIPP.h"
#include "fft/FFTOpenCL.h"
#include "support/FFTPluginFolder.h"

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Marova;
using MarovaTest::FFTPluginFolder;

namespace {

using Messages = std::vector<std::string>;

// The messages of a plug-in module that is not in the folder: the error
// text is the system's, so only its presence is compared.
void ExpectFailedLoad(const Messages& messages, size_t& at, const std::string& failure, const std::string& path)
{
    // A failed load takes four messages. When fewer are left, ASSERT leaves this helper but not
    // the calling test, and the cursor stays put, so later checks fail too.
    ASSERT_LT(at + 3, messages.size()) << failure;
    EXPECT_EQ(messages[at], failure);
    EXPECT_NE(messages[at + 1].find(path), std::string::npos) << messages[at + 1];
    EXPECT_EQ(messages[at + 2], "The DLL path we attempted to load was:");
    EXPECT_EQ(messages[at + 3], path);
    at += 4;
}

// What probing CUDA and OpenCL says on this machine when their plug-ins are
// missing; the vendor libraries may or may not be installed.
void ExpectGPUProbes(const Messages& messages, size_t& at, const FFTPluginFolder& folder)
{
    if (MarovaTest::CUDARuntimePresent()) {
        ExpectFailedLoad(messages, at, "(INFO) Failed to load the MarovaCUDA dll.", folder.ModulePath("MarovaCUDA"));
    } else {
        ASSERT_LT(at, messages.size());
        // Searching backwards from position 0 can match just at the start, which makes this a
        // prefix test.
        EXPECT_NE(messages[at].rfind("(INFO) CUDA ", 0), std::string::npos) << messages[at];
        // The missing CUFFT library is reported with one further message, which is skipped
        // unchecked; the other CUDA failures take a single message.
        at += messages[at] == "(INFO) CUDA CUFFT DLL not found; FFTCUDA::LoadDLL fails." ? 2 : 1;
    }
    if (MarovaTest::OpenCLRuntimePresent()) {
        ExpectFailedLoad(messages, at, "(INFO) Failed to load the MarovaOpenCL dll.",
                         folder.ModulePath("MarovaOpenCL"));
    } else {
        ASSERT_LT(at, messages.size());
        // The wording before this ending may vary with the cause, so just the common part is
        // looked for.
        EXPECT_NE(messages[at].find("FFTOpenCL::LoadDLL fails."), std::string::npos) << messages[at];
        ++at;
    }
}

void ExpectCPUFallback(const Messages& messages, size_t& at)
{
    ASSERT_LT(at, messages.size());
    EXPECT_EQ(messages[at], "Using FFTCPU, which really shouldn't happen. Did you move Marova's FFT DLL's out of "
                            "your resources folder?");
    ++at;
}

TEST(FFTFactory, WithoutPluginsTriesEachInOrderAndEndsAtTheCPU)
{
    // Declared before the FFT, and so destroyed after it: the FFT keeps a pointer to this folder's
    // environment.
    FFTPluginFolder folder;
    std::unique_ptr<FFT> fft(FFT::Create(folder.environment(), false));
    ASSERT_NE(fft, nullptr);
    EXPECT_STREQ(fft->GetName(), "CPU-based FFTSS library");
    EXPECT_EQ(fft->GetEnvironment(), folder.environment());

    const Messages messages = folder.Messages();
    size_t at = 0;
    ExpectGPUProbes(messages, at, folder);
    ExpectFailedLoad(messages, at, "(INFO) Failed to load the MarovaIPP dll.", folder.ModulePath("MarovaIPP"));
    ExpectCPUFallback(messages, at);
    // Nothing may follow the fallback notice, so a back end probed twice or out of turn is caught.
    EXPECT_EQ(at, messages.size());

    // The fallback works: it is a real transform.
    ASSERT_TRUE(fft->Setup(4, 4, 1, folder.environment(), false, false));
    std::vector<std::complex<float>> input(16);
    // Row 2, column 2 is the centre of the 4x4 grid, and a lone centre coefficient gives 1
    // everywhere. Index 5 below is row 1, column 1, one sample of that.
    input[2 * 4 + 2] = 1.0f;
    std::vector<float> output(16);
    const std::complex<float>* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    ASSERT_TRUE(fft->InverseTransform2D(inputs, outputs, 1));
    EXPECT_FLOAT_EQ(output[5], 1.0f);
}

TEST(FFTFactory, SkippingTheGPUGoesStraightToIPP)
{
    FFTPluginFolder folder;
    std::unique_ptr<FFT> fft(FFT::Create(folder.environment(), true));
    ASSERT_NE(fft, nullptr);
    EXPECT_STREQ(fft->GetName(), "CPU-based FFTSS library");

    const Messages messages = folder.Messages();
    // The first message must already be the IPP failure; a CUDA or OpenCL probe would shift the
    // log and fail here.
    size_t at = 0;
    ExpectFailedLoad(messages, at, "(INFO) Failed to load the MarovaIPP dll.", folder.ModulePath("MarovaIPP"));
    ExpectCPUFallback(messages, at);
    EXPECT_EQ(at, messages.size());
}

TEST(FFTFactory, ForcedCPUTouchesNoPlugin)
{
    FFTPluginFolder folder;
    // The setting must be in place before Create runs. The GPU is not skipped by the argument, so
    // the setting alone has to prevent the probes.
    Configuration::Set("fft-force-cpu", "yes");
    std::unique_ptr<FFT> fft(FFT::Create(folder.environment(), false));
    ASSERT_NE(fft, nullptr);
    // The cast checks the concrete type, where the other tests compare the name.
    EXPECT_NE(dynamic_cast<FFTCPU*>(fft.get()), nullptr);
    // Comparing the whole log shows that no load was attempted, since a failed one would have left
    // messages.
    EXPECT_EQ(folder.Messages(), Messages{"(INFO) CPU-based FFT forced by fft-force-cpu setting."});
}

TEST(FFTFactory, NullEnvironmentGivesNothing)
{
    TestSupport::MessageCapture capture;
    EXPECT_EQ(FFT::Create(nullptr, false), nullptr);
    EXPECT_EQ(capture.debug, std::vector<std::string>{"MAROVA: Null environment received in FFT::Create\n"});
}

TEST(FFTFactory, LoadingWithoutAResourceLoaderFails)
{
    TestSupport::MessageCapture capture;
    EXPECT_FALSE(FFTCUDA::LoadDLL(nullptr));
    EXPECT_FALSE(FFTOpenCL::LoadDLL(nullptr));
    EXPECT_FALSE(FFTIPP::LoadDLL(nullptr));
    EXPECT_FALSE(FFTComputeShader::LoadDLL(nullptr));
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the
    // commas inside the braces. CUDA and OpenCL name the null loader, while IPP and the compute
    // shader report an ordinary failed load. Messages captured here carry the prefix and newline
    // that the folder's log lacks.
    EXPECT_EQ(capture.debug, (std::vector<std::string>{
                                 "MAROVA: Null ResourceLoader passed in to FFTCUDA::LoadDLL.\n",
                                 "MAROVA: Null ResourceLoader passed into FFTOpenCL::LoadDLL.\n",
                                 "MAROVA: (INFO) Failed to load the MarovaIPP dll.\n",
                                 "MAROVA: (INFO) Failed to load the MarovaComputeShader dll.\n",
                             }));
}

TEST(FFTFactory, WrappersWithoutTheirPluginRefuseAndReport)
{
    FFTPluginFolder folder;
    // Constructed directly, without LoadDLL, so the wrapper has no interface to forward to.
    FFTOpenCL openCL;
    EXPECT_FALSE(openCL.Setup(8, 8, 1, folder.environment(), false, false));
    EXPECT_FALSE(openCL.TransformEndToEnd(nullptr, 0, 0, 0, 0, 0, false));
    // GetHeight and GetSprayPoints add nothing to the log: they answer with 0 and an emptied list.
    // FFTCPU, by contrast, leaves the caller's points as they are.
    EXPECT_EQ(openCL.GetHeight(0.5f, 0.5f, false), 0.0f);
    SprayPointVector points(3);
    openCL.GetSprayPoints(points, false);
    EXPECT_TRUE(points.empty());

    FFTCUDA cuda;
    // With both the environment and the interface absent, the log names the environment, so that
    // check comes first.
    EXPECT_FALSE(cuda.Setup(8, 8, 1, nullptr, false, false));
    // The unsigned arguments select the OpenGL overload, as the logged message confirms.
    EXPECT_FALSE(cuda.SetOutputTextures(1u, 2u));

    FFTIPP ipp;
    EXPECT_FALSE(ipp.Setup(8, 8, 1, folder.environment(), false, false));

    EXPECT_EQ(folder.Messages(), (Messages{
                                     "No DLL interface present in FFTOpenCL::Setup",
                                     "No DLL interface present in FFTOpenCL::TransformEndToEnd",
                                     "Null environment passed in to FFTCUDA::Setup",
                                     "No DLL interface present in FFTCUDA::SetOutputTextures for OpenGL",
                                     "No DLL interface present in FFTIPP::Setup",
                                 }));
}

// A height field that is linear in u and v, so every slope is known.
class LinearHeights : public FFTCPU {
public:
    // GetSlope reaches this override through the virtual call, so the test controls each height
    // sampled. The check on the flag shows that GetSlope passes its last argument on.
    float GetHeight(float u, float v, bool highResolution) override
    {
        EXPECT_TRUE(highResolution);
        return 32.0f * u + 64.0f * v;
    }
};

TEST(FFTFactory, SlopeIsTheCentralDifferenceOverTheTile)
{
    FFTPluginFolder folder;
    LinearHeights fft;
    // GetSlope needs the grid size to find the neighbouring texels, so Setup has to come first.
    ASSERT_TRUE(fft.Setup(128, 128, 1, folder.environment(), false, false));

    // A 128-point grid on a 1024 m tile: differences over two texels of
    // 8 m each, so divided by 16.
    float sx = 0.0f, sz = 0.0f;
    fft.GetSlope(0.5f, 0.5f, sx, sz, folder.environment(), true);
    // The samples lie 2 / 128 apart in u, a height difference of 0.5, which over 16 m gives
    // 0.03125. Along v the difference is 1, giving 0.0625.
    EXPECT_FLOAT_EQ(sx, 32.0f * (2.0f / 128.0f) / 16.0f);
    EXPECT_FLOAT_EQ(sz, 64.0f * (2.0f / 128.0f) / 16.0f);

    // At the tile's edge the sample one texel before wraps to the far side.
    fft.GetSlope(0.0f, 0.5f, sx, sz, folder.environment(), true);
    // The samples are at 1 / 128 and 127 / 128. The field is not periodic, so the wrap shows as a
    // steep fall: -31.5 / 16 = -1.96875.
    EXPECT_FLOAT_EQ(sx, 32.0f * (1.0f / 128.0f - 127.0f / 128.0f) / 16.0f);

    // Without an environment nothing is written.
    sx = sz = 9.0f;
    // The 9s stand for the caller's previous values, which must survive the call.
    fft.GetSlope(0.5f, 0.5f, sx, sz, nullptr, true);
    EXPECT_EQ(sx, 9.0f);
    EXPECT_EQ(sz, 9.0f);
}

TEST(FFTFactory, SlopeReadsTheTileSizeOnce)
{
    FFTPluginFolder folder;
    // Doubles the tile along x: texels become 2048 / 128 = 16 m wide, so the two-texel distance is
    // 32 m.
    Configuration::Set("fft-grid-size-x", "2048");
    LinearHeights fft;
    ASSERT_TRUE(fft.Setup(128, 128, 1, folder.environment(), false, false));
    float sx = 0.0f, sz = 0.0f;
    fft.GetSlope(0.5f, 0.5f, sx, sz, folder.environment(), true);
    EXPECT_FLOAT_EQ(sx, 0.5f / 32.0f);
    // The z size was not changed, so this slope is still 1 / 16; the two axes are scaled
    // separately.
    EXPECT_FLOAT_EQ(sz, 1.0f / 16.0f);

    Configuration::Set("fft-grid-size-x", "1024");
    fft.GetSlope(0.5f, 0.5f, sx, sz, folder.environment(), true);
    // Had the new size been picked up, this would be 0.5 / 16. A changed tile size therefore has
    // no effect on an FFT that has already computed a slope.
    EXPECT_FLOAT_EQ(sx, 0.5f / 32.0f);
}

} // namespace
