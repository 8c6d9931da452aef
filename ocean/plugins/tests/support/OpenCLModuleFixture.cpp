/*
 * Opens the OpenCL module, makes one back-end object through its factory and feeds it a fixed set
 * of wave inputs. SetUp finds the exports and fills the inputs; a test then calls SetUpModule with
 * Parameters, and Step after that.
 */
#include "support/OpenCLModuleFixture.h"

namespace MarovaPluginTest {

void OpenCLModuleFixture::SetUp()
{
    ASSERT_TRUE(module_.IsOpen()) << module_.Error();
    factory_ = module_.Find<Marova::GetIFFTOpenCLFunction>(Marova::kGetIFFTOpenCLExport);
    isCompatible_ = module_.Find<Marova::IsCompatibleOpenCLFunction>(Marova::kIsCompatibleOpenCLExport);
    ASSERT_NE(factory_, nullptr);
    ASSERT_NE(isCompatible_, nullptr);
    // The skip comes before the factory call, so openCL_ is still null when TearDown runs.
    if (!isCompatible_(Marova::OPENGL_LEGACY)) GTEST_SKIP() << "no OpenCL platform";
    loader_ = std::make_unique<Marova::ResourceLoader>(HALVANE_RESOURCE_DIR "/ocean");
    openCL_ = factory_(&allocator_);
    ASSERT_NE(openCL_, nullptr);
    inputs_.nx = 64;
    inputs_.ny = 32; // oblong: rows and columns cannot be swapped unnoticed
    inputs_.sizeX = 512.0f;
    inputs_.sizeY = 256.0f;
    inputs_.time = 3.25f;
    inputs_.choppiness = 1.3f;
    // The spectrum depends on the sizes set above, and holds 65 * 33 = 2145 values for this grid.
    inputs_.h0 = RandomSpectrum(inputs_.nx, inputs_.ny, inputs_.sizeX, inputs_.sizeY, 11);
}

void OpenCLModuleFixture::TearDown()
{
    if (!openCL_) return;
    // The object's code is in the module, so it must go before module_ is destroyed and closes the
    // library.
    openCL_->Cleanup();
    delete openCL_;
}

Marova::FFTSetupParams OpenCLModuleFixture::Parameters(int graphicsAPI, bool heightReadback, bool spray) const
{
    Marova::FFTSetupParams parameters{};
    parameters.gridSizeX = inputs_.sizeX;
    parameters.gridSizeY = inputs_.sizeY;
    parameters.worldScale = 1.0f;
    parameters.heightReadback = heightReadback;
    parameters.enableSpray = spray;
    parameters.sprayThreshold = 0.05f;
    parameters.gravity = inputs_.gravity;
    parameters.graphicsAPI = graphicsAPI;
    parameters.enableSync = true;
    return parameters;
}

bool OpenCLModuleFixture::SetUpModule(const Marova::FFTSetupParams& parameters)
{
    return openCL_->Setup(inputs_.nx, inputs_.ny, 3, loader_.get(), &parameters);
}

bool OpenCLModuleFixture::Step(bool h0Changed)
{
    // The time stays at inputs_.time, so repeated steps compute the same moment unless the test
    // moves it.
    return openCL_->TransformEndToEnd(inputs_.h0.data(), inputs_.time, 1.0f / 60.0f, inputs_.choppiness,
                                      inputs_.depth, inputs_.loopPeriod, h0Changed);
}

} // namespace MarovaPluginTest
