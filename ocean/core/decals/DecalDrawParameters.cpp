#include "DecalDrawParameters.h"

#include "AxisRotation.h"
#include "DecalManager.h"

#include "base/SurfaceFog.h"

#include <Marova/Camera.h>
#include <Marova/Decal.h>
#include <Marova/Environment.h>

namespace Marova {

namespace {

Matrix4 Expand(const Matrix3& m)
{
    const auto& e = m.elem;
    return Matrix4(e[0][0], e[0][1], e[0][2], 0.0, e[1][0], e[1][1], e[1][2], 0.0, e[2][0], e[2][1], e[2][2], 0.0,
                   0.0, 0.0, 0.0, 1.0);
}

} // namespace

Matrix4 ComputeDecalBoxMatrix(const DecalManager& manager, const Decal& decal, const Camera& camera)
{
    Matrix4 basis, inverseBasis;
    manager.ComputeLocalBasis(basis, &camera);
    basis.Inverse(inverseBasis, 1e-12);
    const Matrix4 scale(decal.GetScaleX(), 0, 0, 0, 0, 1, 0, 0, 0, 0, decal.GetScaleZ(), 0, 0, 0, 0, 1);
    const Vector3& p = decal.GetPosition();
    const Matrix4 translation(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p.x, p.y, p.z, 1);
    return inverseBasis.Multiply(scale)
        .Multiply(basis)
        .Multiply(Expand(RotationAboutAxis(camera.GetUpVector(), decal.GetRotation())))
        .Multiply(translation);
}

DecalDrawParameters ComputeDecalDrawParameters(const DecalManager& manager, const Decal& decal, const Camera& camera)
{
    DecalDrawParameters parameters;
    parameters.mvProj = ComputeDecalBoxMatrix(manager, decal, camera)
                            .Multiply(camera.GetModelviewMatrix())
                            .Multiply(camera.GetProjectionMatrix());
    decal.GetDecalMatrix(parameters.decalMatrix, camera.GetPosition());
    return parameters;
}

DecalCameraConstants ComputeDecalCameraConstants(const DecalManager& manager, const Camera& camera,
                                                 bool viewRelativeToCamera,
                                                 const std::function<Vector4()>& currentViewport)
{
    DecalCameraConstants c;
    Matrix4 view = camera.GetModelviewMatrix();
    if (viewRelativeToCamera) view.elem[3][0] = view.elem[3][1] = view.elem[3][2] = 0.0;
    view.Inverse(c.inverseView, 1e-12);
    c.projection = camera.GetProjectionMatrix();
    c.projection.Inverse(c.inverseProjection, 1e-12);

    int x = 0, y = 0, width = 0, height = 0;
    if (camera.GetViewport(x, y, width, height))
        c.viewport = Vector4(x, y, width, height);
    else
        c.viewport = currentViewport();
    c.inverseViewport = ParameterPair{c.viewport.z > 0.0 ? 1.0 / c.viewport.z : 0.0,
                                      c.viewport.w > 0.0 ? 1.0 / c.viewport.w : 0.0};

    c.depthOffset = manager.GetDepthOffset();
    if (const Environment* environment = manager.GetEnvironment()) {
        c.fogColor = environment->GetAboveWaterFogColor();
        c.fogDensity = FogDensity(environment->GetAboveWaterVisibility());
    }
    return c;
}

} // namespace Marova
