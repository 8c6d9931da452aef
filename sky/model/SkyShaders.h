#pragma once
// The four sky-dome programs of a camera stream: Preetham and Hosek-Wilkie,
// each for low and high dynamic range, with their constant locations. When a
// full-featured low-range program is missing the wrapper falls back to the
// simple Preetham program, which has no Hosek-Wilkie low-range counterpart.
// On a rasterizer on the host the low-range Hosek-Wilkie program comes in two
// lighter forms too, for the parts of the box above the horizon's band, with
// the sun's light alone or not (SkyProgram.glsl).
#include "SkyShaderConstantLocations.h"

#include <Welkara/MemObject.h>

namespace Welkara {

class Renderer;

class SkyShaders : public MemObject {
public:
    // Sky model passed to GetShader: Hosek-Wilkie; any other value is Preetham.
    enum { kHosekWilkie = 1 };

    // Loads at once through the stream's Renderer; simple non-zero loads only
    // "Shaders/Sky.cg", "Shaders/SkyHDR.cg" and "Shaders/Sky-Hosek-Wilkie-HDR.cg".
    SkyShaders(Renderer* renderer, int simple);
    SkyShaders(const SkyShaders&) = delete;
    SkyShaders& operator=(const SkyShaders&) = delete;
    virtual ~SkyShaders();

    // Null when that program did not load.
    void* GetShader(int skyModel, bool hdr) const;
    SkyShaderConstantLocations* GetConstantLocations(int skyModel, bool hdr);

    // The lighter form of GetShader(skyModel, hdr) for pixels above the
    // horizon's band (sunlightAlone: SkyColorModel::SunlightAlone holds), or
    // null: there is none but on a rasterizer on the host, for the full
    // low-range Hosek-Wilkie program.
    void* GetAboveBandShader(int skyModel, bool hdr, bool sunlightAlone) const;
    SkyShaderConstantLocations* GetAboveBandConstantLocations(bool sunlightAlone);

    // 1 once the simple Preetham program is in use.
    int GetSimple() const { return simple_; }

private:
    Renderer* renderer_;
    int simple_;
    void* preethamLDR_ = nullptr;
    void* preethamHDR_ = nullptr;
    void* hosekWilkieLDR_ = nullptr;
    void* hosekWilkieHDR_ = nullptr;
    SkyShaderConstantLocations preethamLDRLocations_;
    SkyShaderConstantLocations preethamHDRLocations_;
    SkyShaderConstantLocations hosekWilkieLDRLocations_;
    SkyShaderConstantLocations hosekWilkieHDRLocations_;
    // Above the band: [0] with every light, [1] with the sun's alone.
    void* aboveBand_[2] = {};
    SkyShaderConstantLocations aboveBandLocations_[2];
};

} // namespace Welkara
