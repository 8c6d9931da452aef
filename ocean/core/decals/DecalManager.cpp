#include "DecalManager.h"

#include "AxisRotation.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Decal.h>
#include <Marova/Environment.h>
#include <Marova/RendererType.h>
#include <Marova/Vector4.h>

#include <algorithm>

namespace Marova {

DecalManager::DecalManager(Environment* environment) : environment_(environment)
{
    Configuration::GetFloat("decal-depth-offset", &depthOffset_);
    Configuration::GetBool("decal-get-depth-range", &getDepthRange_);
}

DecalManager::~DecalManager() = default;

bool DecalManager::ReloadShaders(const UserShaderList&) { return true; }

void DecalManager::D3D9DeviceLost() {}

void DecalManager::D3D9DeviceReset() {}

void DecalManager::SetupContext(Stream*, Camera*) {}

void DecalManager::AddDecal(Decal* decal) { decals_.push_back(decal); }

void DecalManager::RemoveDecal(Decal* decal)
{
    decals_.erase(std::remove(decals_.begin(), decals_.end(), decal), decals_.end());
}

void DecalManager::CollectVisibleDecals(DecalList& out, Camera* camera) const
{
    if (!camera) return;
    const Vector3 up = camera->GetUpVector();
    for (Decal* decal : decals_) {
        DecalVolume volume = decal->GetFootprintVolume();
        volume.halfExtents[0] *= decal->GetScaleX();
        volume.halfExtents[2] *= decal->GetScaleZ();

        Matrix3 rotation;
        if (decal->GetRotation() != 0.0) {
            // Transposed: the axes are turned as columns.
            rotation = RotationAboutAxis(up, decal->GetRotation()).Transpose();
            for (Vector3& axis : volume.axes) axis = rotation.MultiplyVector(axis);
            volume.UpdateAxisMatrix();
        }
        decal->SetVisibleVolume(volume, rotation);

        if (!camera->CullBox(volume) && decal->GetAlpha() > 0.0f) out.push_back(decal);
    }
}

void DecalManager::ComputeLocalBasis(Matrix4& out, const Camera* camera) const
{
    out = Matrix4();
    if (!camera) return;
    const Vector3 up = camera->GetUpVector();
    const Vector3 east = camera->GetEastVector();
    const Vector3 back = -(up.Cross(east));
    const Vector3 rows[3] = {east, up, back};
    for (int i = 0; i < 3; ++i) {
        out.elem[i][0] = rows[i].x;
        out.elem[i][1] = rows[i].y;
        out.elem[i][2] = rows[i].z;
        out.elem[i][3] = 0.0;
    }
}

double DecalManager::GetNearClipDistance(const Matrix4& projection) const
{
    // Direct3D projections keep the near distance in one element; OpenGL's
    // near plane is row 2 + row 3 of the projection.
    const RendererType type = environment_ ? environment_->GetRendererType() : NO_RENDERER;
    if (type > OPENGL_BINDLESS && type != NO_RENDERER) return -projection.elem[2][3];
    Vector4 plane(projection.elem[2][0] + projection.elem[3][0], projection.elem[2][1] + projection.elem[3][1],
                  projection.elem[2][2] + projection.elem[3][2], projection.elem[2][3] + projection.elem[3][3]);
    plane.NormalizePlane();
    return -plane.w;
}

} // namespace Marova
