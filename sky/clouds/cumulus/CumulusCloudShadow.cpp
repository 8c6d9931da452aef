// A cumulus cloud as a coarse shadow map draws it: a puff per level of its
// grid.
#include "CumulusCloud.h"

#include "Metaball.h"
#include "Voxel.h"

#include <Welkara/Camera.h>
#include <Welkara/Extension/BillboardBufferProvider.h>
#include <Welkara/Extension/BillboardMatrixSource.h>
#include <Welkara/Extension/BillboardRenderer.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/MetaballTextureManager.h>
#include <Welkara/Extension/QuadBatches.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/FrameContext.h>
#include <Welkara/Matrix4.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

// Compares the voxel with one texel of the light's viewport and answers true when the voxel is no
// larger than the smaller texel side. With a projection scale of 0.001 over 500 pixels, across is
// 0.5 and a texel is 2 / 0.5 = 4 units wide, so voxels up to 4 qualify.
bool CumulusCloud::ShadowByLevels(const Camera& lightCamera, ThreadCameraStreamData* s) const
{
    int x = 0, y = 0, width = 0, height = 0;
    s->GetRenderer()->GetViewport(&x, &y, &width, &height);
    // An orthographic projection spans 2 / scale across its side.
    const Matrix4& projection = lightCamera.GetProjection();
    const double across = std::fabs(projection.elem[0][0]) * width, up = std::fabs(projection.elem[1][1]) * height;
    // An empty viewport or a zero scale has no texel size, and the divisions below would have a
    // zero divisor.
    if (across <= 0.0 || up <= 0.0) return false;
    return voxelSize <= std::min(2.0 / across, 2.0 / up);
}

void CumulusCloud::BuildShadowPuffs(ThreadCameraStreamData* s)
{
    // Both passes below go through this one test, so the reach is measured over exactly the voxels
    // that were averaged. The reach needs the finished middle, hence two passes.
    auto drawn = [this](int i, int j, int k) -> const Voxel* {
        const Voxel* voxel = voxels[Index(i, j, k)];
        if (!voxel || !voxel->HasBillboard() || !(voxel->Has(Voxel::kCloud) || voxel->Has(Voxel::kVanishing)))
            return nullptr;
        return voxel;
    };
    BillboardBufferProvider* provider = s->GetBillboardBufferProvider();
    if (provider) provider->Reserve(4 * ny);
    for (int k = 0; k < ny; ++k) {
        // The level's drawn puffs: their middle, and how far they reach from
        // it across the level (their own half size added).
        double sum[3] = {0.0, 0.0, 0.0};
        int count = 0;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nz; ++j)
                if (const Voxel* voxel = drawn(i, j, k)) {
                    float p[3];
                    voxel->GetPosition(p);
                    for (int axis = 0; axis < 3; ++axis) sum[axis] += p[axis];
                    ++count;
                }
        // A level without drawn voxels gets no puff, and count is above zero in the divisions that
        // follow.
        if (count == 0) continue;
        const float middle[3] = {static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                                 static_cast<float>(sum[2] / count)};
        double reach = 0.0;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nz; ++j)
                if (const Voxel* voxel = drawn(i, j, k)) {
                    float p[3];
                    voxel->GetPosition(p);
                    // Height is left out of the distance. A voxel 3 and 4 units from the middle
                    // with half size 2 gives 5 + 2 = 7.
                    reach = std::max(reach, std::hypot(p[0] - middle[0], p[2] - middle[2]) +
                                                static_cast<double>(voxel->GetHalfSize()));
                }
        auto* puff = new Metaball();
        if (!puff) continue;
        // The radius has to be set before AttachSlot, which turns away a puff whose radius is
        // still zero; the empty slot passed here is replaced there.
        puff->Initialize(static_cast<float>(reach), 0.0f, 0, GetEpsilon(), GetEpsilon(), shaderLayout,
                         BillboardBufferSlot());
        puff->SetPosition(middle);
        puff->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        puff->AttachSlot(provider);
        shadowPuffs.push_back(puff);
    }
}

// Empties both members, so the next DrawShadow builds puffs and batches anew from the voxels as
// they then stand. The puffs are held by raw pointer and end here.
void CumulusCloud::ReleaseShadow()
{
    delete shadowBatches;
    shadowBatches = nullptr;
    for (Metaball* puff : shadowPuffs) delete puff;
    shadowPuffs.clear();
}

void CumulusCloud::DrawShadow(const FrameContext* context, unsigned nowMs, Camera* placed,
                              BillboardMatrixSource* matrixSource, ThreadCameraStreamData* s)
{
    MetaballTextureManager* textures = TextureStream(context, s)->GetMetaballTextureManager();
    void* texture = textures ? textures->GetMetaballTexture() : nullptr;
    // Leaving before the build means that a call without a texture or camera creates nothing.
    if (!texture || !placed) return;
    if (shadowPuffs.empty()) BuildShadowPuffs(s);
    if (shadowPuffs.empty()) return;
    BillboardMatrixSource source = matrixSource ? *matrixSource : BillboardMatrixSource(placed);
    s->GetRenderer()->SetModelviewMatrix(placed->GetModelview());
    const float outputScale = context ? context->outputScale : 1.0f;
    // The batches are recorded once and then reused, so a later change in the voxels shows only
    // after ReleaseShadow.
    if (!shadowBatches) {
        // Without the billboard program the puffs are drawn as they are queued.
        BillboardRenderer* billboards = s->GetBillboardRenderer();
        if (!billboards) return;
        bool fogWasEnabled = false;
        billboards->BeginQuads(texture, alpha * fade, outputScale, true, nowMs, placed, &source, &fogWasEnabled);
        for (Metaball* puff : shadowPuffs) puff->DrawOrQueue(false, placed, &source, s);
        shadowBatches = billboards->EndQuads(fogWasEnabled, false);
    }
    // The opacity alpha * fade is passed on every draw, apart from the recorded quads.
    if (shadowBatches) shadowBatches->Draw(texture, alpha * fade, context, nowMs, placed, &source, false, s);
}

} // namespace Welkara
