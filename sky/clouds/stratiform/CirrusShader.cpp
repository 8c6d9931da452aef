#include "CirrusShader.h"

#include <Welkara/Extension/Renderer.h>

#include "core/ShaderProgramLoad.h"
#include "core/SkyObjectFactories.h"

namespace Welkara {

const ObjectHooks<CirrusShader, Renderer*> kCirrusShaderHooks = HooksOf<CirrusShader, Renderer*>();

CirrusShader::CirrusShader(Renderer* renderer) : renderer_(renderer), shader_(LoadShaderProgram(renderer, "Shaders/CirrusHDR.cg"))
{
    locations_.Init(renderer_, shader_);
}

CirrusShader::~CirrusShader()
{
    renderer_->DeleteShader(shader_);
}

} // namespace Welkara
