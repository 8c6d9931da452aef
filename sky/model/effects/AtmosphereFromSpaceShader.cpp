#include "AtmosphereFromSpaceShader.h"

#include <Welkara/Extension/Renderer.h>

#include "core/ShaderProgramLoad.h"
#include "core/SkyObjectFactories.h"

namespace Welkara {

const ObjectHooks<AtmosphereFromSpaceShader, Renderer*, bool> kAtmosphereFromSpaceShaderHooks =
    HooksOf<AtmosphereFromSpaceShader, Renderer*, bool>();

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
