/*
 * Sets up a temporary ocean folder, an OpenGL environment and FFT models on it, and copies their
 * wave fields and textures into vectors for comparing. Create has to succeed before MakeModel,
 * which hands the environment to the model. UseGrid writes to the shared Configuration, so it goes
 * before the MakeModel it is meant for.
 */
#include "support/BackEndScene.h"

#include "support/OceanScene.h"
#include "support/PluginModule.h"

#include <Marova/Configuration.h>
#include <Marova/WaterModelInitRecord.h>
#include <Marova/WindFetch.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <filesystem>

using namespace Marova;

namespace MarovaPluginTest {

BackEndScene::BackEndScene()
{
    // Configuration is shared by the whole process, so it is emptied at both ends of a scene to
    // keep one test's settings out of the next.
    Configuration::Clear();
}

BackEndScene::~BackEndScene()
{
    // Left to the members' own destruction, the environment would go only after the configuration
    // was cleared. The loader and the context outlive it either way.
    environment_.reset();
    Configuration::Clear();
}

std::string BackEndScene::ModulePath(const std::string& baseName) const
{
    return folder_.Path() + "vc14/x64/" + baseName + "-MT-DLL.so";
}

bool BackEndScene::Create(const std::vector<std::string>& modules)
{
    if (!context_.Create(Platform::GLContextEGL::Profile::Compatibility)) {
        error_ = context_.Error();
        return false;
    }
    MarovaTest::StageOceanResources(folder_.Path());
    folder_.MakeFolder("vc14/x64");
    // Without an error code argument copy_file throws, so a module that was not built ends Create
    // with an exception, not with false.
    for (const std::string& module : modules)
        std::filesystem::copy_file(BuiltModulePath(module), ModulePath(module));
    loader_ = std::make_unique<ResourceLoader>(folder_.Path().c_str());
    environment_ = std::make_unique<Environment>();
    if (environment_->Initialize(FLAT_ZUP, OPENGL_LEGACY, loader_.get(), nullptr, false) != SUCCEEDED) {
        error_ = "the environment did not initialise";
        return false;
    }
    WindFetch wind;
    wind.SetWind(12.0, 0.4);
    wind.SetFetchLength(100000.0);
    environment_->AddWindFetch(wind, false);
    return true;
}

void BackEndScene::UseGrid(int n)
{
    const std::string size = std::to_string(n);
    Configuration::Set("fft-grid-dimension-x", size.c_str());
    Configuration::Set("fft-grid-dimension-y", size.c_str());
    Configuration::Set("fft-exact-normals", "no");
}

std::unique_ptr<FFTWaterModel> BackEndScene::MakeModel(bool noGPU)
{
    auto model = std::make_unique<FFTWaterModel>(environment_.get(), JONSWAP, 0);
    model->SetChoppiness(1.3f);
    WaterModelInitRecord record;
    record.enableHeightReads = true;
    record.noGPGPU = noGPU;
    if (!model->Initialize(record, false)) return nullptr;
    return model;
}

FieldArrays ArraysOf(const FFTWaterModel& model)
{
    // A 64 by 32 model has 2048 cells, giving 6144 displacement floats and 8192 slope-foam floats.
    const std::size_t cells = static_cast<std::size_t>(model.GetDimensionX()) * model.GetDimensionY();
    FieldArrays arrays;
    arrays.displacement.assign(model.GetDisplacementArray(), model.GetDisplacementArray() + 3 * cells);
    arrays.slopeFoam.assign(model.GetSlopeFoamArray(), model.GetSlopeFoamArray() + 4 * cells);
    return arrays;
}

unsigned int MakeTextureRGBA(int width, int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    return texture;
}

std::vector<float> ReadTextureRGBA(unsigned int texture, int width, int height)
{
    // The size must be the texture's own: glGetTexImage writes the whole level, whatever room the
    // vector has.
    std::vector<float> texels(4 * static_cast<std::size_t>(width) * height);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    return texels;
}

} // namespace MarovaPluginTest
