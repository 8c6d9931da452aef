#pragma once
// Constant locations of one sky program (Preetham or Hosek-Wilkie, LDR or
// HDR). Remembers the program it was filled for, so that filling it again for
// the same program costs nothing.
#include "core/ConstantLocationArray.h"

namespace Welkara {

class Renderer;

class SkyShaderConstantLocations : public ConstantLocationArray<30> {
public:
    enum Constant {
        kXHosekABC,
        kXHosekDEF,
        kXHosekGHI,
        kYHosekABC,
        kYHosekDEF,
        kYHosekGHI,
        kZHosekABC,
        kZHosekDEF,
        kZHosekGHI,
        kHosekRadiances,
        kSunPos,
        kSunPerez,
        kZenithPerez,
        kMoonPos,
        kMoonPerez,
        kZenithMoonPerez,
        kChromaXPerezABC,
        kChromaXPerezDE,
        kChromaYPerezABC,
        kChromaYPerezDE,
        kLuminancePerezABC,
        kLuminancePerezDE,
        kLuminanceScales,
        kKAndLdmax,
        kOvercast,
        kFog,
        kOutputScale,
        kXYZtoRGB,
        kModelView,
        kModelViewProj
    };
    // The names in the order of Constant.
    static const char* const kNames[kCount];

    // Every location -1, and a lookup needed before the next use.
    void Reset();
    // Looks up every name for the program unless the record already holds
    // that program; does nothing on a renderer that is not OpenGL, which
    // leaves the lookup pending.
    void Init(Renderer* renderer, void* program);

    bool NeedsLookup() const { return needsLookup_; }
    void* GetProgram() const { return program_; }

private:
    bool needsLookup_ = true;
    void* program_ = nullptr;
};

} // namespace Welkara
