#pragma once
// The constants of one frame's sky program: the Perez and Hosek-Wilkie
// coefficients, the zenith values and directions of sun and moon, the tone
// mapping, overcast and haze, computed from the sky's light state and sent to
// a program through its cached locations (OpenGL) or by name (Direct3D).
#include "SkyShaderConstantLocations.h"

#include <Welkara/Color.h>
#include <Welkara/Matrix4.h>
#include <Welkara/Vector4.h>

namespace Welkara {

class Renderer;
class SkyColorModel;
class ToneMapper;

class SkyShaderConstants {
public:
    // What the sky knows beyond its colour model and tone mapper.
    struct Inputs {
        bool simpleShader = false;  // one light: the brighter body in the sun's constants
        bool overcast = false;
        double overcastAmount = 0.0;
        double overcastAmbientTransmission = 0.0;
        Color hazeColor{1.0f, 1.0f, 1.0f, 1.0f};
        double hazeDensity = 0.0;
        double hazeDistance = 0.0;
        float outputScale = 1.0f;
    };

    SkyShaderConstants() = default;
    SkyShaderConstants(const SkyColorModel& model, const ToneMapper& toneMapper, const Inputs& inputs);

    // Sends every constant that is set. A program without the constant, or a
    // null program, takes nothing.
    void Upload(Renderer* renderer, void* program, const SkyShaderConstantLocations& locations) const;

    bool IsSet(int constant) const { return set_[constant]; }
    const Vector4& Get(int constant) const { return values_[constant]; }
    void Set(int constant, const Vector4& value);
    const Matrix4& GetXYZToRGB() const { return xyzToRgb_; }

private:
    static constexpr int kVectorCount = SkyShaderConstantLocations::kXYZtoRGB;

    Vector4 values_[kVectorCount];
    bool set_[kVectorCount] = {};
    Matrix4 xyzToRgb_;
};

} // namespace Welkara
