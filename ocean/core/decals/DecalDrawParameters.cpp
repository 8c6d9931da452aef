#include "DecalDrawParameters.h"

#include "AxisRotation.h"
#include "DecalManager.h"

#include <Marova/Camera.h>
#include <Marova/Decal.h>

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

} // namespace Marova
