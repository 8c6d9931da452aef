#include "StarShader.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/StreamObjectKind.h>

#include "core/ShaderProgramLoad.h"

namespace Welkara {

StarShader::StarShader(Renderer* renderer) : renderer_(renderer), shader_(LoadShaderProgram(renderer, "Shaders/Stars.cg"))
{
    if (renderer_->GetRendererType() == 5) locations_.Init(renderer_, shader_);
}

StarShader::~StarShader()
{
    renderer_->DeleteShader(shader_);
}

namespace {

// The stream's wrapper, made on its first request and deleted with its shaders.
constexpr StreamObjectKind kStarShaderKind = WrapperKind<StarShader>();

} // namespace

StarShader* ThreadCameraStreamData::GetStarShader()
{
    return static_cast<StarShader*>(GetStreamObject(kStarShaderKind));
}

} // namespace Welkara
