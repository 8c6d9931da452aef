/*
 * Loads the deck's two shader programs on demand and keeps them, with their constant locations,
 * until the wrapper is deleted; the stream hands out that wrapper by its kind.
 */
#include "StratocumulusShaders.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/StreamObjectKind.h>

#include "core/ShaderProgramLoad.h"

namespace Welkara {

StratocumulusShaders::StratocumulusShaders(Renderer* renderer) : renderer_(renderer) {}

// The renderer must outlive this object. Either pointer is still null if its program was never
// requested or failed to load.
StratocumulusShaders::~StratocumulusShaders()
{
    renderer_->DeleteShader(shader_);
    renderer_->DeleteShader(hdrShader_);
}

void* StratocumulusShaders::Load(const char* file, StratocumulusShaderConstantLocations* locations)
{
    void* program = LoadShaderProgram(renderer_, file);
    if (renderer_->IsOpenGL()) locations->Init(renderer_, program);
    return program;
}

void* StratocumulusShaders::GetShader()
{
    // The flag decides, not the pointer: a null shader_ may mean not yet requested or failed.
    if (!shaderRequested_) {
        shaderRequested_ = true;
        shader_ = Load("Shaders/Stratocumulus.cg", &locations_);
    }
    return shader_;
}

void* StratocumulusShaders::GetHDRShader()
{
    if (!hdrShaderRequested_) {
        hdrShaderRequested_ = true;
        hdrShader_ = Load("Shaders/StratocumulusHDR.cg", &hdrLocations_);
    }
    return hdrShader_;
}

namespace {

// The stream's wrapper, made on its first request and deleted with its shaders.
constexpr StreamObjectKind kStratocumulusShadersKind = WrapperKind<StratocumulusShaders>();

} // namespace

StratocumulusShaders* ThreadCameraStreamData::GetStratocumulusShaders()
{
    return static_cast<StratocumulusShaders*>(GetStreamObject(kStratocumulusShadersKind));
}

// Program pointers and location references taken from the wrapper end with it.
void ThreadCameraStreamData::DeleteStratocumulusShaders()
{
    DeleteStreamObject(kStratocumulusShadersKind);
}

} // namespace Welkara
