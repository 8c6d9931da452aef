/*
 * Answers where the water is: the height and normal along a ray, the point where a ray meets the
 * surface, whether a camera is above the water, and the matrices for a planar reflection. The
 * queries start from the grid's intersection, then test or refine it with the water model; points
 * whose depth is negative count as dry land. The ocean's mutex guards the grid, environment and
 * camera, and being re-entrant it lets IsCameraAboveWater call GetHeight while holding it.
 * IsDryLand takes no lock itself and relies on its caller's.
 */
#include <Marova/Ocean.h>

#include <Marova/Camera.h>
#include <Marova/Environment.h>
#include <Marova/RendererType.h>

#include "water/FFTWaterModel.h"
#include "base/LogMessage.h"
#include "base/MutexLock.h"
#include "grid/ProjectedGrid.h"
#include "wakes/WakeManager.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {

// A NaN passes through unchanged, because the comparisons with it fail, so the NaN test at the end
// of GetHeight still sees it.
template <typename T>
T Clamp(T value, T low, T high)
{
    return std::min(std::max(value, low), high);
}

} // namespace

// Only an FFT water model can report land; with another model, or none, the point counts as water.
bool Ocean::IsDryLand(const Vector3& point, Camera* camera) const
{
    FFTWaterModel* model = grid_ ? dynamic_cast<FFTWaterModel*>(grid_->GetWaterModel()) : nullptr;
    return model && model->GetDepth(point, grid_, camera) < 0.0f;
}

// False means no answer, and height, normal and surfacePoint are then left as the caller had them.
bool Ocean::GetHeight(const Vector3& origin, const Vector3& direction, float& height, Vector3& normal,
                      bool visualCorrelation, bool includeWakes, bool highResolution, bool threadSafe,
                      Vector3* surfacePoint, bool autoFlip, Camera* camera)
{
    // The parts, the environment and its default camera are read only under
    // the lock, which an environment going on another thread takes before it
    // deletes them (OnEnvironmentDeleted).
    MutexLock lock(threadSafe ? mutex_ : nullptr);
    if (!grid_ || !environment_) return false;
    Camera* view = ResolveCamera(camera);
    if (!view) return false;

    Vector3 hit;
    bool found = grid_->GetIntersection(origin, direction, hit);
    if (!found && autoFlip) found = grid_->GetIntersection(origin, -direction, hit);
    if (!found) return false;

    // The renderers flatten the waves towards the damping distance; so do
    // the heights that should match what is drawn.
    double weight = 1.0;
    if (visualCorrelation && displacementDampingDistance_ > 0.0) {
        const double distance = (view->GetPosition() - hit).Length();
        if (distance > displacementDampingDistance_) {
            // Beyond the damping distance the answer is flat water, given before the depth or the
            // water model is consulted.
            height = 0.0f;
            normal = view->GetUpVector();
            if (surfacePoint) *surfacePoint = hit;
            return true;
        }
        const double f = Clamp(1.0 - distance / displacementDampingDistance_, 0.0, 1.0);
        // Eases smoothly from 1 at the camera to 0 at the damping distance: at 250 of 1000, f is
        // 0.75 and the weight 1.5 * 0.5625, about 0.84.
        weight = (3.0 - 2.0 * f) * f * f;
    }

    WaterModel* waterModel = grid_->GetWaterModel();
    if (!waterModel) return false;

    float depth = 1000.0f;
    FFTWaterModel* fftModel = dynamic_cast<FFTWaterModel*>(waterModel);
    if (fftModel && fftModel->GetFFT()) depth = fftModel->GetDepth(hit, grid_, view);
    if (depth < 0.0f) return false;

    float attenuation = 1.0f;
    const double visibility = environment_->IsBelowWaterAttenuationVisibilityOn()
                                  ? environment_->GetBelowWaterAttenuationVisibility()
                                  : environment_->GetBelowWaterVisibility();
    if (visibility > 0.0) {
        // Waves shrink in shallow water: at depth 0 the fade is 1 and the attenuation 0; at a
        // depth equal to the visibility the fade is about 0.02 and the attenuation 0.98 to the
        // sixth power, about 0.89.
        const float fade = Clamp(std::exp(-std::fabs(depth) * 3.912f / static_cast<float>(visibility)), 0.0f, 1.0f);
        attenuation = std::pow(1.0f - fade, 6.0f);
    }

    Vector3 waterNormal, wakeNormal;
    float h = waterModel->GetHeight(hit, grid_, waterNormal, highResolution, view);
    if (includeWakes && wakeManager_ && kelvinWakes_) h += wakeManager_->GetHeight(hit, grid_, wakeNormal, view);
    h = static_cast<float>(attenuation * h * weight);
    Vector3 sum = waterNormal + wakeNormal;
    sum.Normalize();

    if (std::isnan(sum.x) || std::isnan(sum.y) || std::isnan(sum.z) || std::isnan(h)) {
        LogMessage("NaN detected in Ocean::GetHeight()!");
        return false;
    }
    height = h;
    normal = sum;
    if (surfacePoint) *surfacePoint = hit + view->GetUpVector() * h;
    return true;
}

bool Ocean::GetIntersection(const Vector3& origin, const Vector3& direction, Vector3& point, Camera* camera)
{
    MutexLock lock(mutex_);
    if (!grid_) return false;
    Camera* view = ResolveCamera(camera);
    Vector3 hit;
    if (!grid_->GetIntersection(origin, direction, hit)) return false;
    if (IsDryLand(hit, view)) return false;
    point = hit;
    return true;
}

// Falls back to true when no water is found or there is no grid, but to false without an
// environment or camera.
bool Ocean::IsCameraAboveWater(Camera* camera)
{
    // Held throughout, GetHeight's hold included (the mutex is re-entrant),
    // so that the environment cannot go between the two.
    MutexLock lock(mutex_);
    if (!environment_) return false;
    Camera* view = ResolveCamera(camera);
    if (!view) return false;
    if (!grid_) return true;

    const Vector3 eye = view->GetPosition();
    const Vector3 up = view->GetUpVector();
    Vector3 surface;
    if (!grid_->GetIntersection(eye, -up, surface) || IsDryLand(surface, view)) {
        // Nothing below: either under the water or over land.
        if (!grid_->GetIntersection(eye, up, surface)) return true;
        if (IsDryLand(surface, view)) return true;
    }

    float height = 0.0f;
    Vector3 normal;
    // Starts 100 units above the hit and looks down, with damping and wakes included, so the
    // height matches the drawn surface.
    if (!GetHeight(surface + up * 100.0, -up, height, normal, true, true, false, true, nullptr, true, view))
        return true;
    const Vector3 water = surface + up * height;

    switch (environment_->GetCoordinateSystem()) {
    case FLAT_YUP:
        return eye.y > water.y;
    case FLAT_ZUP:
        return eye.z > water.z;
    default:
        return eye.SquaredLength() > water.SquaredLength();
    }
}

bool Ocean::ComputeReflectionMatrices(Matrix4& reflection, Matrix3& textureMatrix, Camera* camera)
{
    // Held throughout: the camera may be the environment's default one.
    MutexLock lock(mutex_);
    if (!environment_ || !grid_) return false;
    Camera* view = ResolveCamera(camera);
    if (!view) return false;

    const Vector3 n = view->GetUpVector();
    Vector3 q;
    if (!grid_->GetIntersection(view->GetPosition(), -n, q) || IsDryLand(q, view)) return false;

    // Mirror about the plane through q with normal n (row vectors).
    const double nv[3] = {n.x, n.y, n.z};
    // With n = (0, 1, 0) and q at height 5, elem[1][1] becomes -1 and elem[3][1] becomes 10, so a
    // point at height 7 lands at -7 + 10 = 3. This needs n to be of unit length.
    const double offset = 2.0 * q.Dot(n);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) reflection.elem[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * nv[i] * nv[j];
        reflection.elem[i][3] = 0.0;
        reflection.elem[3][i] = offset * nv[i];
    }
    reflection.elem[3][3] = 1.0;

    // View rotation, projection, then clip space to texture space.
    Matrix4 rotation = view->GetModelviewMatrix();
    rotation.elem[3][0] = rotation.elem[3][1] = rotation.elem[3][2] = 0.0;
    const bool openGL = IsOpenGLRenderer(environment_->GetRendererType());
    Matrix4 bias;
    bias.elem[3][0] = 1.0;
    bias.elem[3][1] = 1.0;
    bias.elem[3][2] = openGL ? 1.0 : 0.0;
    Matrix4 scale;
    scale.elem[0][0] = 0.5;
    scale.elem[1][1] = openGL ? 0.5 : -0.5;
    scale.elem[2][2] = openGL ? 0.5 : 1.0;
    const Matrix4 t = rotation.Multiply(view->GetProjectionMatrix()).Multiply(bias).Multiply(scale);
    // Only the upper 3x3 part is kept, yet the bias still counts: it is multiplied by the w column
    // that the projection fills.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) textureMatrix.elem[i][j] = t.elem[i][j];
    return true;
}

} // namespace Marova
