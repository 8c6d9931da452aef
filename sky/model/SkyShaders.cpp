#include "SkyShaders.h"

#include <Welkara/Extension/Renderer.h>

#include "core/ShaderProgramLoad.h"
#include "core/SkyObjectFactories.h"

namespace Welkara {

const ObjectHooks<SkyShaders, Renderer*, int> kSkyShadersHooks = HooksOf<SkyShaders, Renderer*, int>();

SkyShaders::SkyShaders(Renderer* renderer, int simple) : renderer_(renderer), simple_(simple)
{
    if (simple_ == 0) {
        preethamLDR_ = LoadShaderProgram(renderer_, "Shaders/Sky-complex.cg");
        hosekWilkieLDR_ = LoadShaderProgram(renderer_, "Shaders/Sky-Hosek-Wilkie.cg");
    }
    if (!preethamLDR_ || !hosekWilkieLDR_) {
        // The complex program may have loaded while the Hosek-Wilkie one did
        // not: free it before its slot takes the simple program.
        renderer_->DeleteShader(preethamLDR_);
        preethamLDR_ = LoadShaderProgram(renderer_, "Shaders/Sky.cg");
        simple_ = 1;
    }
    preethamHDR_ = LoadShaderProgram(renderer_, "Shaders/SkyHDR.cg");
    hosekWilkieHDR_ = LoadShaderProgram(renderer_, "Shaders/Sky-Hosek-Wilkie-HDR.cg");

    hosekWilkieHDRLocations_.Init(renderer_, hosekWilkieHDR_);
    hosekWilkieLDRLocations_.Init(renderer_, hosekWilkieLDR_);
    preethamHDRLocations_.Init(renderer_, preethamHDR_);
    preethamLDRLocations_.Init(renderer_, preethamLDR_);
}

SkyShaders::~SkyShaders()
{
    renderer_->DeleteShader(preethamLDR_);
    renderer_->DeleteShader(hosekWilkieLDR_);
    renderer_->DeleteShader(preethamHDR_);
    renderer_->DeleteShader(hosekWilkieHDR_);
}

void* SkyShaders::GetShader(int skyModel, bool hdr) const
{
    if (skyModel == kHosekWilkie) return hdr ? hosekWilkieHDR_ : hosekWilkieLDR_;
    return hdr ? preethamHDR_ : preethamLDR_;
}

SkyShaderConstantLocations* SkyShaders::GetConstantLocations(int skyModel, bool hdr)
{
    if (skyModel == kHosekWilkie) return hdr ? &hosekWilkieHDRLocations_ : &hosekWilkieLDRLocations_;
    return hdr ? &preethamHDRLocations_ : &preethamLDRLocations_;
}

} // namespace Welkara
