/*
 * Packs the sky's light state, tone mapping and haze into four-component vectors and sends them to
 * a program. The constructor fills the slots through Set, which marks them, and Upload walks the
 * slots in enum order and passes over the unmarked ones. Upload changes nothing in the object, so
 * one set of values can go to several programs. The model-view matrices are not sent from here.
 */
#include "SkyShaderConstants.h"

#include "ColorConversion.h"
#include "SkyColorModel.h"

#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ScopedConstantPrep.h>
#include <Welkara/Extension/ToneMapper.h>

#include <cmath>

namespace Welkara {

namespace {

using L = SkyShaderConstantLocations;

// Works on a copy, since the model's directions need not have unit length and must stay as they
// are.
Vector3 Normalized(Vector3 v)
{
    v.Normalize();
    return v;
}

Vector4 PerezNormalisers(const SkyColorModel::BodyLight& body)
{
    return Vector4(body.normX, body.normY, body.normLuminance, 1.0);
}

Vector4 ZenithValues(const SkyColorModel::BodyLight& body)
{
    return Vector4(body.zenithX, body.zenithY, body.zenithLuminance, 1.0);
}

} // namespace

SkyShaderConstants::SkyShaderConstants(const SkyColorModel& model, const ToneMapper& toneMapper, const Inputs& inputs)
{
    if (model.GetSkyModel() == HosekWilkie) {
        const HosekWilkieModel& hosek = model.GetHosekWilkie();
        for (int channel = 0; channel < HosekWilkieModel::ChannelCount; ++channel) {
            const double* c = hosek.GetConfiguration(channel);
            // The enum lists three entries per channel in a row, so 3 * channel steps from X to Y
            // to Z: channel 2 writes kXHosekABC + 6, which is kZHosekABC.
            Set(L::kXHosekABC + 3 * channel, Vector4(c[0], c[1], c[2], 1.0));
            Set(L::kXHosekDEF + 3 * channel, Vector4(c[3], c[4], c[5], 1.0));
            Set(L::kXHosekGHI + 3 * channel, Vector4(c[6], c[7], c[8], 1.0));
        }
        // Must follow the loop, which puts 1.0 in this w.
        values_[L::kZHosekGHI].w = model.GetAltitudeFactor();
        Set(L::kHosekRadiances, Vector4(hosek.GetRadiance(0), hosek.GetRadiance(1), hosek.GetRadiance(2),
                                        model.GetTwilightBlend()));
    }

    const SkyColorModel::BodyLight& sun = model.GetSun();
    const SkyColorModel::BodyLight& moon = model.GetMoon();
    // The simple program has one light: the brighter body at the zenith.
    const SkyColorModel::BodyLight& first =
        inputs.simpleShader && moon.zenithLuminance >= sun.zenithLuminance ? moon : sun;
    // On equal luminances, both 0 included, the simple program gets the moon.
    Set(L::kSunPos, Vector4(Normalized(first.direction), 1.0));
    Set(L::kSunPerez, PerezNormalisers(first));
    Set(L::kZenithPerez, ZenithValues(first));
    if (!inputs.simpleShader) {
        Set(L::kMoonPos, Vector4(Normalized(moon.direction), 1.0));
        Set(L::kMoonPerez, PerezNormalisers(moon));
        Set(L::kZenithMoonPerez, ZenithValues(moon));
    }

    const PreethamModel& perez = model.GetPreetham();
    const double* rows[3] = {perez.GetXCoefficients(), perez.GetYCoefficients(), perez.GetLuminanceCoefficients()};
    for (int row = 0; row < 3; ++row) {
        const double* c = rows[row];
        // Five coefficients fill two vectors, so each row takes two enum entries: row 2 lands on
        // kChromaXPerezABC + 4, which is kLuminancePerezABC.
        Set(L::kChromaXPerezABC + 2 * row, Vector4(c[0], c[1], c[2], 1.0));
        Set(L::kChromaXPerezDE + 2 * row, Vector4(c[3], c[4], 0.0, 1.0));
    }

    Set(L::kLuminanceScales, Vector4(toneMapper.GetScotopicScale(), toneMapper.GetPhotopicScale(), 0.0, 1.0));
    // With the tone mapper disabled this slot stays unmarked and Upload sends nothing for it.
    if (!toneMapper.IsDisabled())
        Set(L::kKAndLdmax, Vector4(toneMapper.GetMesopicBlend(), toneMapper.GetDisplayMax(), model.GetInverseGamma(),
                                   1.0));
    // An amount still held in the inputs while overcast is off goes out as 0. The haze distance
    // shares this vector and loses its sign.
    Set(L::kOvercast, Vector4(inputs.overcast ? 1.0 : 0.0, inputs.overcast ? inputs.overcastAmount : 0.0,
                              inputs.overcastAmbientTransmission, std::fabs(inputs.hazeDistance)));
    Set(L::kFog, Vector4(inputs.hazeColor.r, inputs.hazeColor.g, inputs.hazeColor.b, inputs.hazeDensity));
    Set(L::kOutputScale, Vector4(inputs.outputScale, 0.0, 0.0, 1.0));
    xyzToRgb_ = Matrix4(ColorConversion::SrgbMatrix());
}

// The index is not checked: it must lie below kVectorCount, as the matrices from kXYZtoRGB on have
// no slot in these arrays.
void SkyShaderConstants::Set(int constant, const Vector4& value)
{
    values_[constant] = value;
    set_[constant] = true;
}

void SkyShaderConstants::Upload(Renderer* renderer, void* program, const SkyShaderConstantLocations& locations) const
{
    if (!renderer || !program) return;
    // Lives until the function returns, so it spans every constant sent below.
    ScopedConstantPrep prep(renderer, program, false);
    // The locations must have been filled for this same program; the two are not compared here. A
    // negative location skips the constant.
    const bool byLocation = renderer->IsOpenGL();
    for (int constant = 0; constant < kVectorCount; ++constant) {
        if (!set_[constant]) continue;
        if (!byLocation) {
            renderer->SetConstantVector4(program, L::kNames[constant], values_[constant]);
        } else if (locations.Get(constant) >= 0) {
            renderer->SetConstantVector4AtLocation(program, locations.Get(constant), values_[constant]);
        }
    }
    // The matrix has no mark of its own, so it goes out on every upload.
    if (!byLocation) {
        renderer->SetConstantMatrix4(program, L::kNames[L::kXYZtoRGB], xyzToRgb_);
    } else if (locations.Get(L::kXYZtoRGB) >= 0) {
        renderer->SetConstantMatrix4AtLocation(program, locations.Get(L::kXYZtoRGB), xyzToRgb_);
    }
}

} // namespace Welkara
