#include "AtmosphereFromSpaceShader.h"

#include <Welkara/Extension/Renderer.h>

#include "core/ShaderProgramLoad.h"

namespace Welkara {

AtmosphereFromSpaceShader::AtmosphereFromSpaceShader(Renderer* renderer, bool shadow)
    : renderer_(renderer),
      shader_(LoadShaderProgram(renderer, shadow ? "Shaders/Atmosphere.cg" : "Shaders/Atmosphere-noshadow.cg"))
{
}

AtmosphereFromSpaceShader::~AtmosphereFromSpaceShader()
{
    renderer_->DeleteShader(shader_);
}

} // namespace Welkara
