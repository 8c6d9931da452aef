#include "StratusShader.h"

#include <Welkara/Extension/Renderer.h>

#include "core/ShaderProgramLoad.h"
#include "core/SkyObjectFactories.h"

namespace Welkara {

const ObjectHooks<StratusShader, Renderer*> kStratusShaderHooks = HooksOf<StratusShader, Renderer*>();

StratusShader::StratusShader(Renderer* renderer) : renderer_(renderer), shader_(LoadShaderProgram(renderer, "Shaders/Stratiform.cg"))
{
    locations_.Init(renderer_, shader_);
}

StratusShader::~StratusShader()
{
    renderer_->DeleteShader(shader_);
}

} // namespace Welkara
