#include "CirrusShader.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/StreamObjectKind.h>

#include "core/ShaderProgramLoad.h"

namespace Welkara {

CirrusShader::CirrusShader(Renderer* renderer) : renderer_(renderer), shader_(LoadShaderProgram(renderer, "Shaders/CirrusHDR.cg"))
{
    locations_.Init(renderer_, shader_);
}

CirrusShader::~CirrusShader()
{
    renderer_->DeleteShader(shader_);
}

namespace {

// The stream's wrapper, made on its first request and deleted with its shaders.
constexpr StreamObjectKind kCirrusShaderKind = WrapperKind<CirrusShader>();

} // namespace

CirrusShader* ThreadCameraStreamData::GetCirrusShader()
{
    return static_cast<CirrusShader*>(GetStreamObject(kCirrusShaderKind));
}

void ThreadCameraStreamData::DeleteCirrusShader()
{
    DeleteStreamObject(kCirrusShaderKind);
}

} // namespace Welkara
