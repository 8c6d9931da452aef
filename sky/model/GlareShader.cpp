#include "GlareShader.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/StreamObjectKind.h>

#include "core/ShaderProgramLoad.h"

namespace Welkara {

GlareShader::GlareShader(Renderer* renderer) : renderer_(renderer), shader_(LoadShaderProgram(renderer, "Shaders/Glare.cg"))
{
}

GlareShader::~GlareShader()
{
    renderer_->DeleteShader(shader_);
}

bool GlareShader::Bind()
{
    return shader_ ? renderer_->BindShader(shader_) : false;
}

void GlareShader::Unbind()
{
    renderer_->UnbindShader();
}

namespace {

// The stream's wrapper, made on its first request and deleted with its shaders.
constexpr StreamObjectKind kGlareShaderKind = WrapperKind<GlareShader>();

} // namespace

GlareShader* ThreadCameraStreamData::GetGlareShader()
{
    return static_cast<GlareShader*>(GetStreamObject(kGlareShaderKind));
}

} // namespace Welkara
