#include "StratusShader.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/StreamObjectKind.h>

#include "core/ShaderProgramLoad.h"

namespace Welkara {

StratusShader::StratusShader(Renderer* renderer) : renderer_(renderer), shader_(LoadShaderProgram(renderer, "Shaders/Stratiform.cg"))
{
    locations_.Init(renderer_, shader_);
}

StratusShader::~StratusShader()
{
    renderer_->DeleteShader(shader_);
}

namespace {

// The stream's wrapper, made on its first request and deleted with its shaders.
constexpr StreamObjectKind kStratusShaderKind = WrapperKind<StratusShader>();

} // namespace

StratusShader* ThreadCameraStreamData::GetStratusShader()
{
    return static_cast<StratusShader*>(GetStreamObject(kStratusShaderKind));
}

void ThreadCameraStreamData::DeleteStratusShader()
{
    DeleteStreamObject(kStratusShaderKind);
}

} // namespace Welkara
