/*
 * Loads the particle programs of one camera stream and owns them until the stream's wrapper is
 * deleted. The instanced programs live inside their location objects, which are filled in the same
 * step, while the plain program is a bare pointer. The kinds reach all of them through
 * GetPrecipitationShaders.
 */
#include "PrecipitationShaders.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/StreamObjectKind.h>

#include "core/ShaderProgramLoad.h"

namespace Welkara {

PrecipitationShaders::PrecipitationShaders(Renderer* renderer) : renderer_(renderer)
{
    // Without bindless instancing the three location objects keep a null program, and the kinds
    // have the plain program left to draw with.
    if (renderer_->CanDrawBindlessInstanced()) {
        rainLocations_.Init(renderer_, LoadShaderProgram(renderer_, "Shaders/Particle-instanced.cg"));
        sleetLocations_.Init(renderer_, LoadShaderProgram(renderer_, "Shaders/Particle-instanced-sleet.cg"));
        snowLocations_.Init(renderer_, LoadShaderProgram(renderer_, "Shaders/Particle-instanced-snow.cg"));
    }
    particleProgram_ = LoadShaderProgram(renderer_, "Shaders/Particle.cg");
}

PrecipitationShaders::~PrecipitationShaders()
{
    renderer_->DeleteShader(particleProgram_);
    particleProgram_ = nullptr;
    // Null where the constructor skipped the instanced programs or a load failed.
    renderer_->DeleteShader(rainLocations_.GetProgram());
    renderer_->DeleteShader(sleetLocations_.GetProgram());
    renderer_->DeleteShader(snowLocations_.GetProgram());
}

namespace {

// The stream's wrapper, made on its first request and deleted with its shaders.
constexpr StreamObjectKind kPrecipitationShadersKind = WrapperKind<PrecipitationShaders>();

} // namespace

PrecipitationShaders* ThreadCameraStreamData::GetPrecipitationShaders()
{
    return static_cast<PrecipitationShaders*>(GetStreamObject(kPrecipitationShadersKind));
}

} // namespace Welkara
