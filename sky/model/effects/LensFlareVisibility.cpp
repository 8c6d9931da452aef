// How much of the sun the lens flare sees: where the sun falls on screen, the
// samples of a black billboard drawn at the sun behind everything (counted by
// an occlusion query, read a frame later), and the pixel at the sun's centre.
#include "SunLensFlare.h"

#include "core/BlendFactorCodes.h"
#include "model/RadiansToDegrees.h"
#include "model/SunMoonLayout.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Billboard.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/Vector4.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

// The query's billboard sits just inside the far plane, so that anything
// drawn in front of the sky hides it.
constexpr double kQueryDepth = 0.99;

Matrix4 WithoutTranslation(Matrix4 m)
{
    m.elem[0][3] = m.elem[1][3] = m.elem[2][3] = 0.0;
    return m;
}

// Inside (-1, 1]; false for NaN.
bool OnScreen(double ndc)
{
    return ndc > -1.0 && ndc <= 1.0;
}

} // namespace

void SunLensFlare::UpdateVisibility(bool geocentric, float outputScale, unsigned milliseconds, Camera* camera,
                                    BillboardMatrixSource* matrixSource)
{
    if (!ephemeris_ || disabled_ || !camera) return;
    if (stream_->IsDrawingEnvironmentMap()) return;
    Vector3 horizon = ephemeris_->sunHorizon;
    horizon.Normalize();
    if (RadiansToDegrees(std::asin(Clamp(horizon.y, -1.0, 1.0))) < 0.0) {
        occlusion_ = 1.0f;
        return;
    }
    lightDirection_ = geocentric ? ephemeris_->sunGeocentric : horizon * camera->GetBasis3x3();
    lightDirection_.Normalize();
    if (!renderer_) return;

    const Matrix4 rotation = WithoutTranslation(camera->GetModelview());
    const Vector4 clip = (camera->GetProjection() * rotation).MultiplyVector4(Vector4(lightDirection_ * skyBoxHalfSize_, 1.0));
    screenPosition_ = Vector3(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
    bool flipY = false;
    Configuration::GetBool("lens-flare-flip-y", flipY);
    if (flipY) screenPosition_.y = -screenPosition_.y;

    if (alwaysOn_) {
        occlusion_ = 0.0f;
        return;
    }
    if (!OnScreen(screenPosition_.x) || !OnScreen(screenPosition_.y) ||
        !(screenPosition_.z > 0.0 && screenPosition_.z <= 1.0)) {
        occlusion_ = 1.0f;
        return;
    }
    screenPosition_.z = 0.0;
    occlusion_ = 0.0f;
    if (occlusionTestsOff_) return;
    occlusion_ = QueryOcclusion(outputScale, milliseconds, camera, matrixSource);
    if (occlusion_ < 1.0f) {
        const float darkness = PixelOcclusion();
        if (darkness > 0.0f) occlusion_ = std::min(1.0f, occlusion_ + darkness);
    }
}

float SunLensFlare::QueryOcclusion(float outputScale, unsigned milliseconds, Camera* camera,
                                   BillboardMatrixSource* matrixSource)
{
    // Without the black texture nothing can be counted.
    if (!occlusionBillboard_ || !blackTexture_) return 0.0f;
    Configuration::GetDouble("sun-width-degrees", sunWidthDegrees_);
    const double billboardDegrees = sunWidthDegrees_ * SunMoonLayout::kSunImageScale;

    double zNear = 0.0, zFar = 0.0;
    camera->GetNearFarClip(zNear, zFar);
    const Vector3 position = lightDirection_ * (kQueryDepth * zFar);
    const float xyz[3] = {static_cast<float>(position.x), static_cast<float>(position.y),
                          static_cast<float>(position.z)};
    occlusionBillboard_->SetPosition(xyz);
    occlusionBillboard_->SetAngularSize(billboardDegrees);

    // Last frame's answer: the query is never waited on in its own frame.
    const int samples = query_ ? renderer_->GetOcclusionQueryResult(query_) : 0;
    renderer_->StartOcclusionQuery(&query_);
    if (query_) {
        const Matrix4 rotation = WithoutTranslation(camera->GetModelview());
        renderer_->EnableDepthReads(true);
        renderer_->EnableDepthWrites(false);
        renderer_->EnableBlending(kBlendZero, kBlendOne, false);
        renderer_->EnableLighting(false);
        renderer_->SetModelviewMatrix(rotation);
        Camera view(*camera, true, false);
        view.SetModelview(rotation);
        occlusionBillboard_->Draw(blackTexture_, false, 1.0, outputScale, false, milliseconds, &view, matrixSource,
                                  stream_);
        renderer_->EndOcclusionQuery(query_);
        renderer_->SetModelviewMatrix(camera->GetModelview());
        renderer_->SetProjectionMatrix(camera->GetProjection());
        renderer_->DisableBlending();
        renderer_->EnableDepthWrites(true);
    }

    double fieldOfView = camera->HasProjection() ? camera->GetVerticalFOV() : 0.0;
    if (!camera->HasProjection()) renderer_->GetCachedFOV(&fieldOfView);
    const double fieldOfViewDegrees = RadiansToDegrees(fieldOfView);
    int x = 0, y = 0, width = 0, height = 0;
    renderer_->GetViewport(&x, &y, &width, &height);
    // The billboard's pixels when nothing hides it: the square of its side.
    // A view too small (or without a field of view) to expect one sample
    // tells nothing.
    if (!(fieldOfViewDegrees > 0.0)) return 0.0f;
    const double side = billboardDegrees / fieldOfViewDegrees * height;
    const double expected = std::trunc(side * side);
    if (expected < 1.0) return 0.0f;
    return static_cast<float>(Clamp(1.0 - samples / expected, 0.0, 1.0));
}

float SunLensFlare::PixelOcclusion() const
{
    int x = 0, y = 0, width = 0, height = 0;
    renderer_->GetViewport(&x, &y, &width, &height);
    if (width <= 0 || height <= 0) return 0.0f;
    // A sun exactly on the right or top edge reads the last column or row.
    const int px = x + std::min(width - 1, static_cast<int>((screenPosition_.x + 1.0) * width / 2.0));
    const int py = y + std::min(height - 1, static_cast<int>((screenPosition_.y + 1.0) * height / 2.0));
    unsigned char rgba[4] = {255, 255, 255, 255};
    if (!renderer_->GetPixels(px, py, 1, 1, rgba, usePixelBuffer_)) return 0.0f;
    float darkness = 0.0f;
    for (int c = 0; c < 3; ++c) {
        const float d = rgba[c] / 255.0f - 1.0f;
        darkness += d * d;
    }
    return falloff_ * darkness;
}

} // namespace Welkara
