#include "AtmosphereFromSpaceShader.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/StreamObjectKind.h>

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

namespace {

// The stream's program, with or without the earth's shadow as its first
// request asks, deleted with its shaders.
constexpr StreamObjectKind kAtmosphereFromSpaceShaderKind = {
    [](ThreadCameraStreamData* stream, int shadow) -> void* {
        return new AtmosphereFromSpaceShader(stream->GetRenderer(), shadow != 0);
    },
    [](void* made) { delete static_cast<AtmosphereFromSpaceShader*>(made); }};

} // namespace

AtmosphereFromSpaceShader* ThreadCameraStreamData::GetAtmosphereFromSpaceShader(int shadow)
{
    return static_cast<AtmosphereFromSpaceShader*>(GetStreamObject(kAtmosphereFromSpaceShaderKind, shadow));
}

} // namespace Welkara
