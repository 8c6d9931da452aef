#pragma once
// An ocean resource folder of a test's own holding the staged resources and
// the built plug-in modules, with an OpenGL environment on a headless context
// over it, for running one sea on several FFT back-ends side by side.
#include <Marova/Environment.h>
#include <Marova/ResourceLoader.h>

#include "water/FFTWaterModel.h"

#include <HalvanePlatform/GLContextEGL.h>
#include <TestSupport/ScratchFolder.h>

#include <memory>
#include <string>
#include <vector>

namespace MarovaPluginTest {

class BackEndScene {
public:
    BackEndScene();
    ~BackEndScene();
    BackEndScene(const BackEndScene&) = delete;
    BackEndScene& operator=(const BackEndScene&) = delete;

    // Makes the context, stages the resources with the named modules
    // ("MarovaIPP", ...) and initialises the environment; false with Error()
    // when there is no context (tests skip then).
    bool Create(const std::vector<std::string>& modules);
    const std::string& Error() const { return error_; }

    // Sets the grid to n by n and switches the CPU road's slopes to the
    // finite differences the GPU modules compute.
    void UseGrid(int n);

    // A JONSWAP model built for the current configuration, initialised with
    // height read-back, choppiness 1.3; null when Initialize fails.
    std::unique_ptr<Marova::FFTWaterModel> MakeModel(bool noGPU);

    Marova::Environment* GetEnvironment() { return environment_.get(); }
    const std::string& Folder() const { return folder_.Path(); }
    std::string ModulePath(const std::string& baseName) const;

private:
    Platform::GLContextEGL context_;
    TestSupport::ScratchFolder folder_{"resources"};
    std::unique_ptr<Marova::ResourceLoader> loader_;
    std::unique_ptr<Marova::Environment> environment_;
    std::string error_;
};

// A wave field as the CPU road keeps it: per cell (dx, dz, h) with the
// choppiness applied, and (normal x, z, up, foam).
struct FieldArrays {
    std::vector<float> displacement;  // three floats a cell
    std::vector<float> slopeFoam;     // four floats a cell
};
FieldArrays ArraysOf(const Marova::FFTWaterModel& model);

// The two textures of a GPU back-end, read back as four floats a texel.
std::vector<float> ReadTextureRGBA(unsigned int texture, int width, int height);
unsigned int MakeTextureRGBA(int width, int height);

} // namespace MarovaPluginTest
