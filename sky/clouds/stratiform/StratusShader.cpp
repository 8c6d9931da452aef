#include "StratusShader.h"

#include <Welkara/Extension/Renderer.h>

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

} // namespace Welkara
