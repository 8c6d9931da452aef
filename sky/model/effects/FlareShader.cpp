#include "FlareShader.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/StreamObjectKind.h>

#include "core/ShaderProgramLoad.h"

namespace Welkara {

FlareShader::FlareShader(Renderer* renderer) : renderer_(renderer), shader_(LoadShaderProgram(renderer, "Shaders/Flare.cg"))
{
    if (renderer_->IsOpenGL()) locations_.Init(renderer_, shader_);
}

FlareShader::~FlareShader()
{
    renderer_->DeleteShader(shader_);
}

namespace {

// The stream's wrapper, made on its first request and deleted with its shaders.
constexpr StreamObjectKind kFlareShaderKind = WrapperKind<FlareShader>();

} // namespace

FlareShader* ThreadCameraStreamData::GetFlareShader()
{
    return static_cast<FlareShader*>(GetStreamObject(kFlareShaderKind));
}

} // namespace Welkara
