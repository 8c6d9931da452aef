/*
 * Does the work that the particle kinds share around one draw. BeginDraw gathers the camera, the
 * shell's frustum, the wind and the view direction into a View and sets the renderer's state; the
 * kind then places and draws its particles from that View, and EndDraw puts back the depth range
 * saved in it and the camera's matrices. The free functions build the per-particle motion,
 * orientation and culling test. A renderer is required for drawing, so the stream may be null only
 * for an object that never draws.
 */
#include "Precipitation.h"

#include "EffectRange.h"
#include "clouds/LocalFrame.h"
#include "core/ConfigValue.h"

#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/FrameContext.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <cmath>
#include <string>

namespace Welkara {

namespace {

// Blend codes of the back-ends: source alpha, one minus source alpha.
constexpr int kBlendSourceAlpha = 4;
constexpr int kBlendOneMinusSourceAlpha = 5;

} // namespace

Precipitation::Precipitation(const FrameContext* context, ThreadCameraStreamData* s)
    : context(context), stream(s), renderer(s ? s->GetRenderer() : nullptr)
{
    Configuration::GetDouble("precip-min-dt", minTimeStep);
    Configuration::GetDouble("precip-max-dt", maxTimeStep);
}

// The kind is the prefix of the setting names, so "rain" reads "rain-near-clip". The defaults are
// multiplied by UnitScale just like configured values and must therefore be passed unscaled.
void Precipitation::ReadRangeSettings(const char* kind, double defaultNearClip, double defaultVolumeRadius)
{
    const std::string k = kind;
    nearClip = ConfigDouble((k + "-near-clip").c_str(), defaultNearClip) * UnitScale;
    volumeRadius = ConfigDouble((k + "-volume-radius").c_str(), defaultVolumeRadius) * UnitScale;
    Configuration::GetBool((k + "-use-depth-buffer").c_str(), useDepthBuffer);
    Configuration::GetBool((k + "-write-depth").c_str(), writeDepth);
}

// With limits of 1/60 and 0.05, a frame that took 0.2 s moves the particles by 0.05 s only.
double Precipitation::ClampTimeStep(double dt) const
{
    if (dt < minTimeStep) return minTimeStep;
    if (dt > maxTimeStep) return maxTimeStep;
    return dt;
}

void Precipitation::SetEffectRange(double near, double radius, bool depth, Camera* camera)
{
    if (!IsEffectRange(near, radius)) return;
    // An exact comparison is enough here: passing the same values again must not reseed, which
    // would make the whole field of particles jump. They are stored as given, without the
    // UnitScale factor that ReadRangeSettings applies.
    if (near == nearClip && radius == volumeRadius && depth == useDepthBuffer) return;
    nearClip = near;
    volumeRadius = radius;
    useDepthBuffer = depth;
    // Without a camera the particles are placed around the origin.
    Seed(camera ? camera->GetPosition() : Vector3());
}

void Precipitation::BeginDraw(View* view, double t, double minimumPixels, Camera* camera)
{
    view->t = t;
    // Read before anything else, since the projections below and EndDraw both depend on this
    // range.
    renderer->GetDepthRange(&view->depthNear, &view->depthFar);
    const bool direct3D = renderer->IsDirect3D();

    // The shell as a frustum of its own: its planes cull the particles.
    Camera shell(renderer->IsRightHanded());
    shell.SetUpVector(camera->GetUpVector());
    shell.SetRightVector(camera->GetRightVector());
    shell.SetModelview(camera->GetModelview());
    shell.SetProjection(camera->GetProjection());
    shell.SetNearFar(nearClip, volumeRadius, ConfigBool("precipitation-no-skew", true), view->depthNear,
                     view->depthFar, direct3D);
    // Culling uses the shell's own near and far distances even when the projection below takes the
    // scene's.
    view->planes = shell.GetFrustum();

    // Drawn against the scene's depth range when depth-tested, else the shell's.
    double zNear = nearClip, zFar = volumeRadius;
    // Depth values can be compared with the scene's only if both were projected with the same near
    // and far distances.
    if (useDepthBuffer) camera->GetNearFarClip(zNear, zFar);
    shell.ComputeProjectionForNearFar(view->projection, zNear, zFar, view->depthNear, view->depthFar, direct3D);
    view->inverseProjection = view->projection.Inverse();
    view->modelview = camera->GetModelview();
    view->basis = camera->GetBasis3x3();
    view->cameraPosition = camera->GetPosition();

    renderer->EnableBackfaceCulling(false);
    renderer->EnableTexture2D(true);
    renderer->EnableLighting(false);
    renderer->EnableBlending(kBlendSourceAlpha, kBlendOneMinusSourceAlpha, false);
    renderer->EnableDepthReads(useDepthBuffer);
    renderer->EnableDepthWrites(writeDepth);
    renderer->SetProjectionMatrix(view->projection);

    // The wind at the observer's altitude, blowing from its direction.
    double speed = 0.0, direction = 0.0;
    if (AtmosphericConditions* conditions = context ? context->conditions : nullptr)
        conditions->GetWindAtAltitude(&speed, &direction, conditions->GetLocation().altitude);
    // A wind of speed 10 from 90 degrees gives (-10, 0, 0) in the local frame, so it pushes
    // particles toward -x. Without conditions the speed stays 0 and so does the wind.
    const double phi = DegreesToRadians(direction);
    view->wind = ToWorld(Vector3(std::sin(-phi) * speed, 0.0, std::cos(-phi) * speed), view->basis);

    if (ConfigBool("billboard-use-ndc", true)) {
        Matrix4 rotation = camera->GetModelview();
        // Dropping the translation makes the inverse depend on the camera's orientation and
        // projection alone, not on where it stands.
        rotation.elem[0][3] = rotation.elem[1][3] = rotation.elem[2][3] = 0.0;
        view->viewDirection = (camera->GetProjection() * rotation).Inverse().MultiplyVector3(Vector3(0.0, 0.0, 1.0));
    } else {
        const Matrix4& m = camera->GetModelview();
        // The third row of the modelview is the eye's z axis in world axes; the camera looks along
        // its negative.
        view->viewDirection = Vector3(-m.elem[2][0], -m.elem[2][1], -m.elem[2][2]);
    }
    view->viewDirection.Normalize();

    view->minimumSize = Vector4(0.0, 0.0, 0.0, 0.0);
    int x = 0, y = 0, width = 0, height = 0;
    if (minimumPixels > 0.0 && renderer->GetViewport(&x, &y, &width, &height) && width > 0 && height > 0) {
        // Normalised device coordinates span 2 across the viewport, hence the half sizes: 4 pixels
        // of an 800 pixel width are 4 / 400 = 0.01. The inverse projection takes that back to eye
        // space. With no viewport or a zero side the size stays 0, which also avoids a division by
        // zero.
        view->minimumSize = view->inverseProjection.MultiplyVector4(
            Vector4(minimumPixels / (width * 0.5), minimumPixels / (height * 0.5), view->depthNear, 1.0));
    }
}

// Takes the View that BeginDraw filled and the same camera, as the depth range comes from the one
// and the matrices from the other.
void Precipitation::EndDraw(const View& view, Camera* camera)
{
    renderer->EnableDepthWrites(true);
    renderer->EnableDepthReads(true);
    renderer->EnableLighting(false);
    renderer->EnableTexture2D(true);
    renderer->SetDepthRange(view.depthNear, view.depthFar);
    renderer->SetModelviewMatrix(camera->GetModelview());
    renderer->SetProjectionMatrix(camera->GetProjection());
}

void Precipitation::SetVector(void* program, int location, const char* name, const Vector4& v)
{
    if (!program) return;
    // Location 0 is a valid one; a negative value means that none was found, and the name is used.
    if (location >= 0) renderer->SetConstantVector4AtLocation(program, location, v);
    else renderer->SetConstantVector4(program, name, v);
}

void Precipitation::SetMatrix(void* program, int location, const char* name, const Matrix4& m)
{
    if (!program) return;
    if (location >= 0) renderer->SetConstantMatrix4AtLocation(program, location, m);
    else renderer->SetConstantMatrix4(program, name, m);
}

void Precipitation::SetCameraRelativeMatrix(void* program, const View& view)
{
    // The translation by C is applied before the modelview. Where the modelview is a rotation
    // after a shift by -C, the two shifts cancel and the plain rotation remains, so no large
    // coordinates reach the vertex stage.
    const Matrix4 modelview = view.modelview * WithTranslation(Matrix4(), view.cameraPosition);
    // A program needs the full product, whereas the fixed-function path already has the projection
    // from BeginDraw.
    if (program) SetMatrix(program, -1, "wk_modelViewProj", view.projection * modelview);
    else renderer->SetModelviewMatrix(modelview);
}

Vector3 FallInWorld(const Matrix3& basis, double distance)
{
    return ToWorld(Vector3(0.0, -distance, 0.0), basis);
}

// For y = (0, 1, 0) and a view direction of (0, 0, -1), x becomes (1, 0, 0) and z (0, 0, 1), so
// the quad faces the viewer. When the view runs along y the cross product is zero and fallbackX is
// taken as it is; it should be of unit length and perpendicular to y for the result to stay a
// rotation.
Matrix4 OrientationAlong(const Vector3& yAxis, const Vector3& viewDirection, const Vector3& fallbackX)
{
    Vector3 y = yAxis;
    y.Normalize();
    Vector3 x = viewDirection.Cross(y);
    if (x.SquaredLength() > 0.0) x.Normalize();
    else x = fallbackX;
    Vector3 z = x.Cross(y);
    z.Normalize();
    return Matrix4(x.x, y.x, z.x, 0.0,
                   x.y, y.y, z.y, 0.0,
                   x.z, y.z, z.z, 0.0,
                   0.0, 0.0, 0.0, 1.0);
}

// One plane is enough to reject a particle. With a margin of 0.5, a signed distance of -0.3 is
// kept and -0.6 is outside, so a quad whose centre has just left the view is still drawn. The loop
// relies on the far plane coming after kBottom.
bool IsOutsideShellFrustum(const Frustum& planes, const Vector3& p, double margin)
{
    for (int i = Frustum::kNear; i <= Frustum::kBottom; ++i) {
        const Vector4& n = planes.planes[i];
        if (n.x * p.x + n.y * p.y + n.z * p.z + n.w < -margin) return true;
    }
    return false;
}

// Replaces the translation column instead of adding to it; the matrix is a copy, so the caller's
// stays unchanged.
Matrix4 WithTranslation(Matrix4 m, const Vector3& t)
{
    m.elem[0][3] = t.x;
    m.elem[1][3] = t.y;
    m.elem[2][3] = t.z;
    return m;
}

Matrix4 DiagonalScale(double x, double y, double z)
{
    return Matrix4(x, 0.0, 0.0, 0.0,
                   0.0, y, 0.0, 0.0,
                   0.0, 0.0, z, 0.0,
                   0.0, 0.0, 0.0, 1.0);
}

} // namespace Welkara
