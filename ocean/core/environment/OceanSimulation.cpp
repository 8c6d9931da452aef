#include <Marova/Ocean.h>

#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "godrays/GodRays.h"
#include "base/LogMessage.h"
#include "base/MutexLock.h"
#include "SeaFrameAt.h"
#include "OceanRendererFactory.h"
#include "grid/ProjectedGrid.h"
#include "wakes/WakeManager.h"
#include "water/WaterModel.h"

#include "base/ValueChecks.h"

#include <algorithm>
#include <cmath>

namespace Marova {

void Ocean::UpdateSimulation(double time, Camera* camera)
{
    time = FiniteTimeOr("Ocean::UpdateSimulation", time, lastTime_);
    // The camera as given: a host that always passes null is never stopped
    // here, though the water model still updates only when needed.
    if (time == lastTime_ && camera == lastCamera_) return;

    Camera* view = ResolveCamera(camera);
    const double motion = view && lastCamera_ ? (view->GetPosition() - lastCamera_->GetPosition()).Length() : 0.0;

    // Measured before the ocean's lock: the height maps' lock comes first.
    SeaFrame frame;
    MeasureSeaFrame(view, frame);
    MutexLock lock(mutex_);
    const bool timeChanged = time != lastTime_;
    if ((timeChanged || motion > cameraMotionThreshold_) && grid_ && grid_->GetWaterModel()) {
        UpdateWaveDirection(view, frame);
        if (!grid_->GetWaterModel()->Update(time * waveTimeAdjustment_ + time, frame)) RebuildWaterModelWithoutGPGPU();
        lastCamera_ = view;
    }
    if (wakeManager_ && environment_ && view) wakeManager_->Update(time, frame, view);
    updatedByHost_ = true;
    lastTime_ = time;
}

void Ocean::MeasureSeaFrame(Camera* view, SeaFrame& frame) const
{
    if (environment_) frame = SeaFrameAt(*environment_, view);
    frame.waveDirection = waveDirection_;
}

void Ocean::UpdateWaveDirection(Camera* camera, SeaFrame& frame)
{
    if (!environment_ || !grid_) return;
    WaterModel* waterModel = grid_->GetWaterModel();
    if (!waterModel) return;

    const double windDirection = frame.windDirection;

    Camera* defaultCamera = environment_->GetDefaultCamera();
    Vector3 floorNormal;
    float depth = 0.0f;
    if (defaultCamera) depth = grid_->GetWaterDepth(floorNormal, defaultCamera);

    const Vector3 up = camera ? camera->GetUpVector() : Vector3();
    float direction = static_cast<float>(windDirection);
    if (!(floorNormal.x == up.x && floorNormal.y == up.y && floorNormal.z == up.z)) {
        // Towards the shore the waves turn to the shallow-water direction.
        const float h = std::min(std::max(std::exp(-0.1f * depth), 0.0f), 1.0f);
        float shallowDirection = 0.0f;
        grid_->GetShallowWaterDirections(shallowDirection);
        direction = (1.0f - h) * static_cast<float>(windDirection) + h * shallowDirection;
    }
    waveDirection_ = direction;
    frame.waveDirection = direction;
    waterModel->SetWaveDirection(direction);
}

void Ocean::RebuildWaterModelWithoutGPGPU()
{
    LogMessage("Original FFT implementation failed; recreating water model class without GPGPU support.");
    WaterModel* failed = grid_->GetWaterModel();

    // The replacement is made and initialised before the failed model goes,
    // so the grid never holds a deleted model.
    const OceanRendererFactory* factory = FindFactory();
    WaterModel* replacement = factory && factory->createWaterModel
                                  ? factory->createWaterModel(environment_, waterModelType_, quality_)
                                  : nullptr;
    initRecord_ = WaterModelInitRecord{heightReads_, true, grid_};
    if (replacement && !replacement->Initialize(initRecord_, false)) {
        delete replacement;
        replacement = nullptr;
    }

    // Without a replacement the grid is left without a model: the failed one
    // holds no valid field, and queries and updates skip a missing model.
    grid_->SetWaterModel(replacement);
    delete failed;
    if (!replacement) return;
    LogMessage("Water model successfully recreated.");
    // The god rays sampled the failed model's textures.
    if (godRays_) {
        void* slopeFoam = nullptr;
        void* displacement = nullptr;
        replacement->GetTextures(slopeFoam, displacement);
        godRays_->SetTextures(slopeFoam, displacement);
    }
}

} // namespace Marova
