/*
 * Works out where to place a mesh of underwater light shafts and how to shade it, then hands the
 * result to the drawing step. Initialize sizes the buffers from the configured values alone. Draw
 * reads those values again, adds the grid's basis and visibility, places the mesh from the camera
 * and sun, and calls DrawRays. The basis has to be computed before PlaceRayMesh, which works in
 * its coordinates.
 */
#include "GodRays.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "grid/ProjectedGrid.h"

#include "base/ConfiguredSizes.h"

#include <cmath>

namespace Marova {

namespace {

// Air to water (1 / 1.333).
constexpr double kAirToWater = 0.7501875468867217;

} // namespace

GodRays::GodRays(Environment* environment) : environment_(environment) {}

GodRays::~GodRays() = default;

void GodRays::SetupContext(Stream*, Camera*) {}

bool GodRays::Initialize()
{
    GodRaysParameters parameters;
    ComputeParameters(parameters, environment_);
    return CreateBuffers(parameters);
}

bool GodRays::ReloadShaders(const UserShaderList&) { return true; }

bool GodRays::Draw(ProjectedGrid* grid, Stream* context, Camera* camera)
{
    if (!grid || !camera || !environment_) return false;
    GodRaysParameters parameters;
    ComputeParameters(parameters, environment_);
    grid->ComputeBasis(parameters.basis, parameters.inverseBasis, camera);
    parameters.visibility = grid->GetVisibility();
    // A false return here, as when the grid finds no surface point along the up vector, skips
    // drawing for this frame.
    if (!PlaceRayMesh(parameters, environment_, grid, camera)) return false;
    return DrawRays(parameters, context, camera);
}

void GodRays::SetTextures(void* slopeFoam, void* displacement)
{
    slopeFoamTexture_ = slopeFoam;
    displacementTexture_ = displacement;
}

void GodRays::D3D9DeviceLost() {}

void GodRays::D3D9DeviceReset() {}

void GodRays::ComputeParameters(GodRaysParameters& parameters, const Environment* environment)
{
    parameters = GodRaysParameters();
    parameters.meshDimension = 50;
    Configuration::GetInt("god-rays-mesh-dimension", &parameters.meshDimension);
    // PlaceRayMesh divides by this count, so zero must not get through; hence the lower limit of
    // 1.
    parameters.meshDimension =
        CheckConfiguredSize("god-rays-mesh-dimension", parameters.meshDimension, 1, kLargestGodRaysSide, 50);
    parameters.effectDepth = 30.0f;
    Configuration::GetFloat("god-rays-effect-depth", &parameters.effectDepth);
    // The depth is configured in world lengths: 30 at a unit scale of 2 becomes 15 units.
    if (environment) parameters.effectDepth /= static_cast<float>(environment->GetUnitScale());

    float extinction[3] = {0.4f, 0.008f, 0.005f};
    Configuration::GetFloat("god-rays-extinction-coefficient-r", &extinction[0]);
    Configuration::GetFloat("god-rays-extinction-coefficient-g", &extinction[1]);
    Configuration::GetFloat("god-rays-extinction-coefficient-b", &extinction[2]);
    for (int i = 0; i < 3; ++i) parameters.extinction[i] = extinction[i];

    parameters.adjustmentFactor = 0.8;
    Configuration::GetDouble("god-rays-adjustment-factor", &parameters.adjustmentFactor);
    parameters.textureSize[0] = 1024.0f;
    parameters.textureSize[1] = 1024.0f;
    Configuration::GetFloat("fft-grid-size-x", &parameters.textureSize[0]);
    Configuration::GetFloat("fft-grid-size-y", &parameters.textureSize[1]);
}

bool GodRays::PlaceRayMesh(GodRaysParameters& parameters, const Environment* environment, const ProjectedGrid* grid,
                           const Camera* camera)
{
    if (!environment || !grid || !camera) return false;
    parameters.viewer = camera->GetPosition();
    parameters.sunDirection = environment->GetLightDirection();
    parameters.sunColor = environment->GetLightColor();

    const Vector3 up = camera->GetUpVector();
    // Refract wants the direction in which light travels, against the normal, while sunDirection
    // points towards the sun; hence the minus sign.
    const Vector3 refracted = Refract(up, -parameters.sunDirection, kAirToWater);

    Vector3 surface;
    if (!grid->GetIntersection(parameters.viewer, up, surface)) return false;
    // The distance from the viewer to the surface along the up vector, used both to find the
    // origin and to size the mesh.
    const double f = (surface - parameters.viewer).Length();

    // Where the refracted ray through the viewer crosses the surface level.
    const Vector3 v = parameters.viewer.MultiplyMatrix(parameters.basis);
    // Scaling r by f / r.z gives a step whose z is exactly f. With f = 10 and r = (3, 0, -5) the
    // step is (-6, 0, 10), which follows a descending ray back up to the surface.
    const Vector3 r = refracted.MultiplyMatrix(parameters.basis);
    parameters.origin = (v + r * (f / r.z)).MultiplyMatrix(parameters.inverseBasis);

    const Matrix4& projection = camera->GetProjectionMatrix();
    // For a symmetric perspective projection, 2 * f / elem[0][0] is the width of the view at
    // distance f. With elem[0][0] = 1, f = 10, 50 cells and a factor of 0.8, the spacing is 20 /
    // 50 * 0.8 = 0.32.
    parameters.spacing = (1.0 / projection.elem[0][0]) * 2.0 * f / parameters.meshDimension *
                         parameters.adjustmentFactor;

    const Matrix4& modelview = camera->GetModelviewMatrix();
    // In a view that looks down its negative z axis these elements hold the backward axis, so
    // negating them gives the forward direction.
    parameters.viewDirection = -Vector3(modelview.elem[0][2], modelview.elem[1][2], modelview.elem[2][2]);
    return true;
}

// Snell's law in vector form, for unit vectors with the normal facing the incoming ray. Light
// straight along the normal has g = -1 and k = 1, and leaves unbent.
Vector3 GodRays::Refract(const Vector3& normal, const Vector3& incident, double ratio)
{
    const double g = incident.Dot(normal);
    const double k = 1.0 - (1.0 - g * g) * ratio * ratio;
    // A negative k means total internal reflection, answered with a default-constructed vector. It
    // needs a ratio above 1: at grazing incidence (g = 0) kAirToWater still gives k of about
    // 0.437.
    if (k < 0.0) return Vector3();
    return incident * ratio - normal * (std::sqrt(k) + g * ratio);
}

} // namespace Marova
