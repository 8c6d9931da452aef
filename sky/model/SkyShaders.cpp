/*
 * Loads the sky programs of one stream, looks up their constant locations, and hands out both by
 * sky model and dynamic range. All loading happens in the constructor, where a failed
 * full-featured program switches the object to the simple one; after that the programs stay the
 * same until the destructor deletes them. A program and its locations come from separate getters,
 * which must be called with the same arguments to match.
 */
#include "SkyShaders.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/StreamObjectKind.h>
#include <Welkara/RendererLists.h>

#include "core/ShaderProgramLoad.h"

namespace Welkara {

SkyShaders::SkyShaders(Renderer* renderer, int simple) : renderer_(renderer), simple_(simple)
{
    if (simple_ == 0) {
        preethamLDR_ = LoadShaderProgram(renderer_, "Shaders/Sky-complex.cg");
        hosekWilkieLDR_ = LoadShaderProgram(renderer_, "Shaders/Sky-Hosek-Wilkie.cg");
    }
    // Also true when the caller asked for the simple program, since neither pointer was filled
    // above.
    if (!preethamLDR_ || !hosekWilkieLDR_) {
        // The complex program may have loaded while the Hosek-Wilkie one did
        // not: free it before its slot takes the simple program.
        renderer_->DeleteShader(preethamLDR_);
        preethamLDR_ = LoadShaderProgram(renderer_, "Shaders/Sky.cg");
        simple_ = 1;
    }
    preethamHDR_ = LoadShaderProgram(renderer_, "Shaders/SkyHDR.cg");
    hosekWilkieHDR_ = LoadShaderProgram(renderer_, "Shaders/Sky-Hosek-Wilkie-HDR.cg");

    // Tests simple_ after the fallback, so a failed full program rules out the lighter forms too.
    if (simple_ == 0 && renderer_->DrawsLighterSkyAboveBand()) {
        const ShaderDefineList defines[2] = {{"SKY_ABOVE_BAND"}, {"SKY_ABOVE_BAND", "SKY_DAYLIGHT"}};
        // Both forms come from one source file and differ by their defines. The index is the
        // sunlightAlone flag of the getters: 0 keeps every light, 1 adds SKY_DAYLIGHT.
        for (int form = 0; form < 2; ++form) {
            aboveBand_[form] = renderer_->LoadShaderFromFile("Shaders/Sky-Hosek-Wilkie.cg", &defines[form]);
            aboveBandLocations_[form].Init(renderer_, aboveBand_[form]);
        }
    }

    // One lookup per record is enough, as no program pointer changes after this.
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
    for (void* program : aboveBand_) renderer_->DeleteShader(program);
}

void* SkyShaders::GetShader(int skyModel, bool hdr) const
{
    if (skyModel == kHosekWilkie) return hdr ? hosekWilkieHDR_ : hosekWilkieLDR_;
    return hdr ? preethamHDR_ : preethamLDR_;
}

void* SkyShaders::GetAboveBandShader(int skyModel, bool hdr, bool sunlightAlone) const
{
    // The array entry is itself null where the lighter forms were not loaded, so the caller must
    // be ready to draw with GetShader's program.
    return skyModel == kHosekWilkie && !hdr ? aboveBand_[sunlightAlone ? 1 : 0] : nullptr;
}

// Gives a valid record even when that form has no program; only GetAboveBandShader tells whether
// there is one.
SkyShaderConstantLocations* SkyShaders::GetAboveBandConstantLocations(bool sunlightAlone)
{
    return &aboveBandLocations_[sunlightAlone ? 1 : 0];
}

SkyShaderConstantLocations* SkyShaders::GetConstantLocations(int skyModel, bool hdr)
{
    if (skyModel == kHosekWilkie) return hdr ? &hosekWilkieHDRLocations_ : &hosekWilkieLDRLocations_;
    return hdr ? &preethamHDRLocations_ : &preethamLDRLocations_;
}

namespace {

// The stream's sky programs, simple (1) or not (0) as its first request asks,
// deleted with its shaders.
constexpr StreamObjectKind kSkyShadersKind = {
    [](ThreadCameraStreamData* stream, int simple) -> void* { return new SkyShaders(stream->GetRenderer(), simple); },
    [](void* made) { delete static_cast<SkyShaders*>(made); }};

} // namespace

// A later call with another value of simple still gets the programs of the first, so ask GetSimple
// which kind is in use.
SkyShaders* ThreadCameraStreamData::GetSkyShaders(int simple)
{
    return static_cast<SkyShaders*>(GetStreamObject(kSkyShadersKind, simple));
}

} // namespace Welkara
