#include "StratocumulusShaders.h"

#include <Welkara/Extension/Renderer.h>

#include "core/ShaderProgramLoad.h"
#include "core/SkyObjectFactories.h"

namespace Welkara {

const ObjectHooks<StratocumulusShaders, Renderer*> kStratocumulusShadersHooks =
    HooksOf<StratocumulusShaders, Renderer*>();

StratocumulusShaders::StratocumulusShaders(Renderer* renderer) : renderer_(renderer) {}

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

} // namespace Welkara
