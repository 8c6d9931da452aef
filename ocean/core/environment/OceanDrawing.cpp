/*
 * Draws the ocean by two routes: DrawRoad renders the library's own grid, while the patch calls
 * let a host shade its own geometry as water. Both resolve the camera, may step the simulation
 * when the host has not, decide whether the eye is above the water, and hand the grid a freshly
 * measured SeaFrame before it draws. SetPatchShader and UnsetPatchShader form a pair around the
 * host's drawing: the first pushes the graphics state and the second pops it. Sprays are drawn
 * only from above the surface, god rays only from below.
 */
#include <Marova/Ocean.h>

#include <Marova/Environment.h>

#include "decals/DecalManager.h"
#include "godrays/GodRays.h"
#include "base/MutexLock.h"
#include "base/SeaFrame.h"
#include "particles/ParticleSystemManager.h"
#include "grid/ProjectedGrid.h"
#include "particles/SprayManager.h"
#include "wakes/WakeManager.h"
#include "water/WaterModel.h"

#include "base/ValueChecks.h"

namespace Marova {

namespace {

// The ocean's lock for the drawing roads, which read the environment's height
// maps while they hold it. The environment hands a height map to its oceans
// under the height maps' lock (Environment::SetHeightMap), so that one is
// taken first here too: a host that draws on one thread and hands the map
// over on another would otherwise deadlock. Nothing is taken for an ocean
// without a lock or when not asked.
class DrawingLock {
public:
    DrawingLock(const Environment* environment, MutexCell* ocean, bool take = true)
        : heightMaps_(take && ocean && environment ? environment->GetHeightMapMutex() : nullptr),
          ocean_(take ? ocean : nullptr)
    {
    }

private:
    // Members are built in the order they are declared, whatever the initialiser list says, and
    // destroyed in reverse, so swapping these two would reverse the lock order.
    MutexLock heightMaps_; // taken first, released last
    MutexLock ocean_;
};

} // namespace

void Ocean::Draw(double time, bool depthWrites, bool drawWater, bool drawParticles, Stream* context, Camera* camera)
{
    DrawRoad(time, depthWrites, drawWater, drawParticles, context, camera, true);
    // The wake sprays are cleared once they have been drawn; DrawRaw leaves them in place.
    if (wakeManager_) wakeManager_->ClearSprays();
}

// Takes no lock around the drawing and neither saves nor restores the graphics state, so what
// SetDefaultState changes stays changed for the caller.
void Ocean::DrawRaw(double time, bool depthWrites, bool drawWater, bool drawParticles, Stream* context,
                    Camera* camera)
{
    DrawRoad(time, depthWrites, drawWater, drawParticles, context, camera, false);
}

void Ocean::DrawRoad(double time, bool depthWrites, bool drawWater, bool drawParticles, Stream* context,
                     Camera* camera, bool lockAndSaveState)
{
    time = FiniteTimeOr(lockAndSaveState ? "Ocean::Draw" : "Ocean::DrawRaw", time, lastTime_);
    // Until the host advances the simulation itself, drawing does.
    if (!updatedByHost_ && drawWater) {
        UpdateSimulation(time, camera);
        // UpdateSimulation sets this flag on its way out, as it would for a host's call; left
        // true, the next draw would no longer advance the water.
        updatedByHost_ = false;
    }

    Camera* view = ResolveCamera(camera);
    const bool above = IsCameraAboveWater(view);

    DrawingLock lock(environment_, mutex_, lockAndSaveState);
    if (!grid_ || !view) return;
    SeaFrame frame;
    MeasureSeaFrame(view, frame);
    grid_->SetSeaFrame(frame);
    if (lockAndSaveState) grid_->PushState(context);
    grid_->SetDefaultState(context);

    if (drawWater) {
        // Runs before the surface is drawn because the grid must be told whether decals are
        // visible; the decals themselves follow, using the grid's depth texture.
        const bool decalsVisible = decalManager_ ? decalManager_->UpdateVisibleDecals(context, view) : false;
        grid_->Draw(time, depthWrites, above, decalsVisible, context, view);
        if (decalManager_) decalManager_->Draw(grid_->GetDepthTexture(context, view), context, view);
    }

    if (drawParticles && above) {
        if (wakeManager_) wakeManager_->DrawSprays(time, frame, context, view);
        if (sprayEnabled_ && sprayManager_) sprayManager_->DrawSprays(time, frame, nullptr, context, view);
    }

    if (godRaysEnabled_ && !above && godRays_ && grid_->GetWaterModel()) {
        // The water model may have put its fields into textures made anew.
        void* slopeFoam = nullptr;
        void* displacement = nullptr;
        grid_->GetWaterModel()->GetTextures(slopeFoam, displacement);
        godRays_->SetTextures(slopeFoam, displacement);
        godRays_->Draw(grid_, context, view);
    }

    if (lockAndSaveState) grid_->PopState(context);
}

bool Ocean::SetPatchShader(double time, int vertexStride, int positionOffset, bool doublePrecisionVertices,
                           const Matrix4* modelMatrix, bool decalDepthPass, Stream* context, Camera* camera)
{
    time = FiniteTimeOr("Ocean::SetPatchShader", time, lastTime_);
    Camera* view = ResolveCamera(camera);
    bool decalsVisible = false;
    if (decalDepthPass) {
        decalsVisible = decalManager_ ? decalManager_->UpdateVisibleDecals(context, view) : false;
    } else if (!updatedByHost_) {
        UpdateSimulation(time, nullptr);
        updatedByHost_ = false;
    }
    const bool above = IsCameraAboveWater(view);

    DrawingLock lock(environment_, mutex_);
    SeaFrame frame;
    MeasureSeaFrame(view, frame);
    // The step above went without the camera, so the wakes are brought up to date for this view
    // here, also when the host updates the simulation itself.
    if (!decalDepthPass && wakeManager_ && environment_ && view) wakeManager_->Update(time, frame, view);
    // Returns before PushState, and UnsetPatchShader likewise leaves before PopState when there is
    // no grid, so the pair stays balanced.
    if (!grid_) return false;
    grid_->SetSeaFrame(frame);
    const Matrix4 model = modelMatrix ? *modelMatrix : Matrix4();
    grid_->PushState(context);
    return grid_->SetPatchShader(time, vertexStride, positionOffset, doublePrecisionVertices, &model, above,
                                 decalDepthPass, decalsVisible, context, view);
}

// Passes the matrix on without a lock or a state push, and reports true even when there is no
// grid.
bool Ocean::SetPatchMatrix(const Matrix4& modelMatrix, Stream* context, Camera* camera)
{
    if (grid_) grid_->SetPatchMatrix(Matrix4(modelMatrix), context, ResolveCamera(camera));
    return true;
}

void Ocean::UnsetPatchShader(double time, const SprayBounds* sprayBounds, bool decalDepthPass, Stream* context,
                             Camera* camera)
{
    time = FiniteTimeOr("Ocean::UnsetPatchShader", time, lastTime_);
    Camera* view = ResolveCamera(camera);
    const bool decalsVisible = decalManager_ ? decalManager_->HasVisibleDecals(context, view) : false;
    if (!grid_) return;
    grid_->UnsetPatchShader(decalDepthPass, decalsVisible, context, view);

    if (decalDepthPass) {
        if (decalManager_) decalManager_->Draw(grid_->GetDepthTexture(context, view), context, view);
    } else if (sprayBounds) {
        // Null bounds mean no sprays at all on this route, whereas DrawRoad passes null bounds and
        // still draws them.
        DrawingLock lock(environment_, mutex_);
        if (grid_->IsSurfaceBelowCamera(view)) {
            SeaFrame frame;
            MeasureSeaFrame(view, frame);
            if (wakeManager_) {
                if (ParticleSystemManager* particles = wakeManager_->GetParticleManager(view))
                    particles->Draw(time, frame, context, view);
            }
            if (sprayEnabled_ && sprayManager_) sprayManager_->DrawSprays(time, frame, sprayBounds, context, view);
        }
    }
    grid_->PopState(context);
}

} // namespace Marova
