#pragma once
// Constant locations of a precipitation program, and the program they were
// filled for; the locations stay at -1 on renderers that are not OpenGL,
// which set the constants by name.
#include "core/ConstantLocationArray.h"

namespace Welkara {

class Renderer;

class PrecipitationShaderConstantLocations : public ConstantLocationArray<7> {
public:
    enum Constant {
        kProj,
        kCameraModelView,
        kRotateTranslate,
        kScale,
        kOutputScale,
        kModelViewProj,
        kLightingColor
    };
    // The names in the order of Constant.
    static const char* const kNames[kCount];

    // Resets, keeps the program and looks its locations up (OpenGL only).
    void Init(Renderer* renderer, void* program);

    void* GetProgram() const { return program_; }

private:
    void* program_ = nullptr;
};

} // namespace Welkara
