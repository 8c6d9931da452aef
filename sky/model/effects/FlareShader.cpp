#include "FlareShader.h"

#include <Welkara/Extension/Renderer.h>

#include "core/ShaderProgramLoad.h"
#include "core/SkyObjectFactories.h"

namespace Welkara {

const ObjectHooks<FlareShader, Renderer*> kFlareShaderHooks = HooksOf<FlareShader, Renderer*>();

FlareShader::FlareShader(Renderer* renderer) : renderer_(renderer), shader_(LoadShaderProgram(renderer, "Shaders/Flare.cg"))
{
    if (renderer_->IsOpenGL()) locations_.Init(renderer_, shader_);
}

FlareShader::~FlareShader()
{
    renderer_->DeleteShader(shader_);
}

} // namespace Welkara
