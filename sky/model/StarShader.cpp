#include "StarShader.h"

#include <Welkara/Extension/Renderer.h>

#include "core/ShaderProgramLoad.h"
#include "core/SkyObjectFactories.h"

namespace Welkara {

const ObjectHooks<StarShader, Renderer*> kStarShaderHooks = HooksOf<StarShader, Renderer*>();

StarShader::StarShader(Renderer* renderer) : renderer_(renderer), shader_(LoadShaderProgram(renderer, "Shaders/Stars.cg"))
{
    if (renderer_->GetRendererType() == 5) locations_.Init(renderer_, shader_);
}

StarShader::~StarShader()
{
    renderer_->DeleteShader(shader_);
}

} // namespace Welkara
