#pragma once
// Constant locations of a precipitation program, and the program they were
// filled for; stays at -1 with a null program on renderers that are not
// OpenGL.
#include <Welkara/ConstantLocationArray.h>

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

    void Init(Renderer* renderer, void* program);

    void* GetProgram() const { return program_; }

private:
    void* program_ = nullptr;
};

} // namespace Welkara
