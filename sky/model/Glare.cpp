/*
 * Draws the glare around a bright source as a camera-facing quad added to the picture. Luminance
 * passes through the tone mapper, and what exceeds 1 becomes the stored intensity.
 * GetDrawnIntensity then applies transmission and visible share. Draw returns false when there is
 * nothing to show, and true otherwise, even if a missing resource or the altitude limit stops it
 * from drawing.
 */
#include "Glare.h"

#include "GlareResources.h"
#include "GlareShader.h"
#include "core/BlendFactorCodes.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ToneMapper.h>
#include <Welkara/Extension/VertexBuffer.h>
#include <Welkara/Vector4.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

Glare::Glare(GlareResources* resources, bool spinLayout, const BillboardBufferSlot& slot) : resources_(resources)
{
    Initialize(GetEpsilon(), GetEpsilon(), 0.0f, spinLayout, slot);
}

namespace {

// Only the part above 1 glares: 0.8 gives 0, 1.3 gives 0.3, and 2 is cut to the default cap and
// gives 0.5. A cap of 1 or less turns glare off.
float IntensityOf(double toneMapped)
{
    double cap = 1.5;
    Configuration::GetDouble("glare-luminance-cap", cap);
    return static_cast<float>(std::max(0.0, std::min(toneMapped, cap) - 1.0));
}

} // namespace

void Glare::SetToneMappedLuminance(double toneMapped)
{
    toneMapped_ = toneMapped;
    intensity_ = IntensityOf(toneMapped);
}

void Glare::SetLuminance(double luminance)
{
    luminance_ = luminance;
    const ToneMapper* toneMapper = resources_ ? resources_->GetToneMapper() : nullptr;
    // Without a tone mapper the luminance is still remembered, but the intensity becomes 0 and
    // Draw shows nothing.
    if (!toneMapper) {
        SetToneMappedLuminance(0.0);
        return;
    }
    SetToneMappedLuminance(toneMapper->ApplyWhiteLuminance(luminance));
}

void Glare::SetVisibleShare(float share, float transmission)
{
    // With the arguments in this order a NaN ends up as 0.
    visibleShare_ = std::max(0.0f, std::min(share, 1.0f));
    transmission_ = std::max(0.0f, std::min(transmission, 1.0f));
}

float Glare::GetDrawnIntensity() const
{
    // Transmission dims the light before the threshold, the share scales the result after it: a
    // tone-mapped 1.4 at transmission 0.5 falls to 0.7 and gives no glare, while a share of 0.5
    // halves 0.4 to 0.2.
    const float intensity = transmission_ >= 1.0f ? intensity_ : IntensityOf(toneMapped_ * transmission_);
    return intensity * visibleShare_;
}

void Glare::SetSourcePosition(const double xyz[3])
{
    // The full-precision copy serves culling, the altitude test and the distance; the billboard
    // gets floats.
    for (int k = 0; k < 3; ++k) source_[k] = xyz[k];
    const float position[3] = {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])};
    SetPosition(position);
}

// The planes must point inward. Only the source point is tested, so the whole glare goes once that
// point is outside; a point exactly on a plane stays.
bool Glare::IsCulled(const double planes[6][4]) const
{
    for (int p = 0; p < 6; ++p) {
        const double* n = planes[p];
        if (n[0] * source_[0] + n[1] * source_[1] + n[2] * source_[2] + n[3] < 0.0) return true;
    }
    return false;
}

bool Glare::Draw(bool skip, float outputScale, unsigned, Camera* camera, const BillboardMatrixSource& matrixSource)
{
    SharedVertexBuffer* shared = GetSharedBuffer();
    const float intensity = GetDrawnIntensity();
    if (!shared || GetStartIndex() < 0 || skip || intensity <= 0.0f || !resources_ || !camera) return false;
    void* texture = resources_->GetTexture(GlareResources::kCurrent);
    Renderer* renderer = resources_->GetRenderer();
    GlareShader* shader = resources_->GetShader();
    void* program = shader ? shader->GetShader() : nullptr;
    if (!texture || !renderer || !program || !shared->GetVertexBuffer()) return true;

    double minimumAltitude = 0.0;
    Configuration::GetDouble("glare-minimum-altitude", minimumAltitude);
    // The limit is compared with the y component of a unit vector, so it is the sine of an
    // altitude: 0.1 means about 5.7 degrees. A limit of 0 switches the test off.
    if (minimumAltitude != 0.0) {
        Vector3 direction(source_[0], source_[1], source_[2]);
        direction.Normalize();
        // A row vector times the inverse basis: world axes into the local frame.
        const Matrix4& inverse = camera->GetInverseBasis4x4();
        const double up =
            direction.x * inverse.elem[0][1] + direction.y * inverse.elem[1][1] + direction.z * inverse.elem[2][1];
        if (minimumAltitude > up) return true;
    }

    // The view turns the source every frame without moving it nearer or
    // farther; the quad is rewritten only when its size would change.
    const double diameter = GlareResources::GetMaxGlareDiameter();
    const float distance = static_cast<float>(
        std::sqrt(source_[0] * source_[0] + source_[1] * source_[1] + source_[2] * source_[2]));
    if (!sized_ || diameter != sizedDiameter_ || distance != sizedDistance_) {
        SetAngularSize(diameter);
        sized_ = true;
        sizedDiameter_ = diameter;
        sizedDistance_ = distance;
    }

    // The glare program, not the billboard one, draws the quad: it scales the
    // point spread by the intensity.
    renderer->SetConstantMatrix4(program, "wk_modelViewProj", camera->GetModelviewProjectionMatrix());
    renderer->SetConstantMatrix4(program, "wk_billboard", matrixSource.Get());
    renderer->SetConstantVector4(program, "wk_intensity", Vector4(intensity, intensity, intensity, 1.0));
    renderer->SetConstantVector4(program, "wk_outputScale", Vector4(outputScale, 0.0, 0.0, 1.0));
    // The destination factor of one keeps the picture underneath, so the glare can only brighten
    // it.
    renderer->EnableBlending(kBlendSourceColor, kBlendOne, false);
    renderer->EnableBackfaceCulling(false);
    renderer->EnableTexture(texture, 0);
    DrawFourVertices(renderer, true);
    renderer->DisableTexture(0);
    return true;
}

} // namespace Welkara
