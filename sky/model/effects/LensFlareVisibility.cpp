// How much of the sun the lens flare sees: where the sun falls on screen, the
// samples of a black billboard drawn at the sun behind everything (counted by
// an occlusion query, read a frame later), and the pixel at the sun's centre,
// whose alpha the sky pass set to 0 where the sky shows.
#include "SunLensFlare.h"

#include "core/BlendFactorCodes.h"
#include "model/RadiansToDegrees.h"
#include "model/SunMoonLayout.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/Billboard.h>
#include <Welkara/Extension/BillboardRenderingParameters.h>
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

// The mark over the sun spans at least this many pixels, so that it covers
// the pixel at the sun's centre in a small view too.
constexpr double kMarkPixels = 3.0;

// Inside (-1, 1]; false for NaN.
bool OnScreen(double ndc)
{
    return ndc > -1.0 && ndc <= 1.0;
}

} // namespace

void SunLensFlare::MarkSunUncovered(bool geocentric, float outputScale, unsigned milliseconds, Camera* camera,
                                    BillboardMatrixSource* matrixSource)
{
    if (!ephemeris_ || disabled_ || !camera || !renderer_ || !occlusionBillboard_ || !blackTexture_) return;
    // Only the pixel's measure reads the mark, and neither setting takes it.
    if (alwaysOn_ || occlusionTestsOff_) return;
    if (stream_->IsDrawingEnvironmentMap()) return;
    if (!SunDirection(geocentric, *camera, &lightDirection_)) return;
    // 1 over the whole mark first: where the scene stands before the sky,
    // its alpha is whatever its own drawing left.
    SetAlphaOverSun(false, outputScale, milliseconds, camera, matrixSource);
    SetAlphaOverSun(true, outputScale, milliseconds, camera, matrixSource);
    sunMarked_ = true;
}

void SunLensFlare::UpdateVisibility(bool geocentric, float outputScale, unsigned milliseconds, Camera* camera,
                                    BillboardMatrixSource* matrixSource)
{
    // An environment map's faces neither measure nor take the view's mark.
    if (!stream_ || stream_->IsDrawingEnvironmentMap()) return;
    Measure(geocentric, outputScale, milliseconds, camera, matrixSource);
    if (!sunMarked_) return;
    sunMarked_ = false;
    // The picture's alpha over the sun opaque again, as the sky pass left it
    // before the mark.
    if (camera) SetAlphaOverSun(false, outputScale, milliseconds, camera, matrixSource);
}

bool SunLensFlare::SunDirection(bool geocentric, const Camera& camera, Vector3* out) const
{
    Vector3 horizon = ephemeris_->sunHorizon;
    horizon.Normalize();
    if (RadiansToDegrees(std::asin(Clamp(horizon.y, -1.0, 1.0))) < 0.0) return false;
    *out = geocentric ? ephemeris_->sunGeocentric : horizon * camera.GetBasis3x3();
    out->Normalize();
    return true;
}

void SunLensFlare::Measure(bool geocentric, float outputScale, unsigned milliseconds, Camera* camera,
                           BillboardMatrixSource* matrixSource)
{
    if (!ephemeris_ || disabled_ || !camera) return;
    if (!SunDirection(geocentric, *camera, &lightDirection_)) {
        occlusion_ = 1.0f;
        return;
    }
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
    transmission_ = 1.0f;
    if (occlusionTestsOff_) return;
    occlusion_ = QueryOcclusion(outputScale, milliseconds, camera, matrixSource);
    if (occlusion_ >= 1.0f) return;
    // What the query finds hidden, and of the rest what is drawn over the
    // sun's centre.
    transmission_ = 1.0f - PixelOcclusion();
    occlusion_ = 1.0f - (1.0f - occlusion_) * transmission_;
}

void SunLensFlare::DrawOcclusionBillboard(double degrees, float outputScale, unsigned milliseconds, Camera* camera,
                                          BillboardMatrixSource* matrixSource)
{
    double zNear = 0.0, zFar = 0.0;
    camera->GetNearFarClip(zNear, zFar);
    const Vector3 position = lightDirection_ * (kQueryDepth * zFar);
    const float xyz[3] = {static_cast<float>(position.x), static_cast<float>(position.y),
                          static_cast<float>(position.z)};
    occlusionBillboard_->SetPosition(xyz);
    occlusionBillboard_->SetAngularSize(degrees);
    const Matrix4 rotation = WithoutTranslation(camera->GetModelview());
    renderer_->SetModelviewMatrix(rotation);
    Camera view(*camera, true, false);
    view.SetModelview(rotation);
    occlusionBillboard_->Draw(blackTexture_, false, 1.0, outputScale, false, milliseconds, &view, matrixSource,
                              stream_);
    renderer_->SetModelviewMatrix(camera->GetModelview());
    renderer_->SetProjectionMatrix(camera->GetProjection());
}

void SunLensFlare::SetAlphaOverSun(bool skyOnly, float outputScale, unsigned milliseconds, Camera* camera,
                                   BillboardMatrixSource* matrixSource)
{
    double degrees = SunBillboardDegrees();
    int x = 0, y = 0, width = 0, height = 0;
    renderer_->GetViewport(&x, &y, &width, &height);
    const double fieldOfView = FieldOfViewDegrees(camera);
    if (height > 0 && fieldOfView > 0.0) degrees = std::max(degrees, kMarkPixels * fieldOfView / height);

    // A black source keeps the colour under one minus its colour; its alpha
    // of 1 sets the alpha to 1 (source factor one) or to 0 (zero). Fog would
    // tint the black.
    BillboardRenderingParameters* billboards = stream_->GetBillboardRenderingParameters();
    const bool billboardFog = billboards && billboards->GetFogEnabled();
    if (billboards) billboards->SetFogEnabled(false);
    const bool fog = renderer_->IsFogEnabled();
    renderer_->EnableFog(false);
    renderer_->EnableDepthReads(skyOnly);
    renderer_->EnableDepthWrites(false);
    renderer_->EnableBlending(skyOnly ? kBlendZero : kBlendOne, kBlendOneMinusSourceColor, false);
    renderer_->EnableLighting(false);
    DrawOcclusionBillboard(degrees, outputScale, milliseconds, camera, matrixSource);
    renderer_->DisableBlending();
    renderer_->EnableDepthReads(true);
    renderer_->EnableDepthWrites(true);
    if (fog) renderer_->EnableFog(true);
    if (billboards) billboards->SetFogEnabled(billboardFog);
}

double SunLensFlare::SunBillboardDegrees()
{
    Configuration::GetDouble("sun-width-degrees", sunWidthDegrees_);
    return sunWidthDegrees_ * SunMoonLayout::kSunImageScale;
}

double SunLensFlare::FieldOfViewDegrees(Camera* camera) const
{
    double fieldOfView = camera->HasProjection() ? camera->GetVerticalFOV() : 0.0;
    if (!camera->HasProjection()) renderer_->GetCachedFOV(&fieldOfView);
    return RadiansToDegrees(fieldOfView);
}

float SunLensFlare::QueryOcclusion(float outputScale, unsigned milliseconds, Camera* camera,
                                   BillboardMatrixSource* matrixSource)
{
    // Without the black texture nothing can be counted.
    if (!occlusionBillboard_ || !blackTexture_) return 0.0f;
    const double billboardDegrees = SunBillboardDegrees();

    // Last frame's answer: the query is never waited on in its own frame.
    const int samples = query_ ? renderer_->GetOcclusionQueryResult(query_) : 0;
    renderer_->StartOcclusionQuery(&query_);
    if (query_) {
        renderer_->EnableDepthReads(true);
        renderer_->EnableDepthWrites(false);
        renderer_->EnableBlending(kBlendZero, kBlendOne, false);
        renderer_->EnableLighting(false);
        DrawOcclusionBillboard(billboardDegrees, outputScale, milliseconds, camera, matrixSource);
        renderer_->EndOcclusionQuery(query_);
        renderer_->DisableBlending();
        renderer_->EnableDepthWrites(true);
    }

    const double fieldOfViewDegrees = FieldOfViewDegrees(camera);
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
    // The coverage of what was drawn over the sun since the mark. A
    // framebuffer without alpha reads 1, as a pixel wholly covered does.
    if (sunMarked_ && rgba[3] < 255) return rgba[3] / 255.0f;
    float darkness = 0.0f;
    for (int c = 0; c < 3; ++c) {
        const float d = rgba[c] / 255.0f - 1.0f;
        darkness += d * d;
    }
    return std::min(1.0f, falloff_ * darkness);
}

} // namespace Welkara
