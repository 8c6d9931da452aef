#pragma once
// The four sky-dome programs of a camera stream: Preetham and Hosek-Wilkie,
// each for low and high dynamic range, with their constant locations. When a
// full-featured low-range program is missing the wrapper falls back to the
// simple Preetham program, which has no Hosek-Wilkie low-range counterpart.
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
};

} // namespace Welkara
