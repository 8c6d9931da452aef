#pragma once
// The OpenCL plug-in module as built, with one back-end object made by its
// factory on the staged ocean resources, for tests that drive the module
// directly. The module sets up once per process, so each test (a process of
// its own under CTest) gets one Setup.
#include "support/PluginModule.h"
#include "support/WaveFieldReference.h"

#include <Marova/FFTSetupParams.h>
#include <Marova/IFFTOpenCL.h>
#include <Marova/ResourceLoader.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace MarovaPluginTest {

class OpenCLModuleFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Set-up parameters for a patch of the reference inputs' size.
    Marova::FFTSetupParams Parameters(int graphicsAPI, bool heightReadback, bool spray) const;
    // Sets the object up for the reference inputs' grid.
    bool SetUpModule(const Marova::FFTSetupParams& parameters);
    // One step of the reference inputs at their time.
    bool Step(bool h0Changed);

    PluginModule module_{"MarovaOpenCL"};
    CountingAllocator allocator_; // the factory's: the object and the lists the module grows
    Marova::GetIFFTOpenCLFunction factory_ = nullptr;
    Marova::IsCompatibleOpenCLFunction isCompatible_ = nullptr;
    std::unique_ptr<Marova::ResourceLoader> loader_;
    Marova::IFFTOpenCL* openCL_ = nullptr;
    WaveFieldInputs inputs_;
};

} // namespace MarovaPluginTest
