#include "GlareShader.h"

#include <Welkara/Extension/Renderer.h>

#include "core/ShaderProgramLoad.h"
#include "core/SkyObjectFactories.h"

namespace Welkara {

const ObjectHooks<GlareShader, Renderer*> kGlareShaderHooks = HooksOf<GlareShader, Renderer*>();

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

} // namespace Welkara
