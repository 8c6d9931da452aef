#include <Welkara/CloudLayer.h>

namespace Welkara {

CloudLayer::CloudLayer() = default;

CloudLayer::~CloudLayer() = default;

// A deck without clouds has nothing to delete.
void CloudLayer::DeleteClouds(ThreadCameraStreamData*) {}

// Nor anything to move: only clouds and their per-stream frames move.
void CloudLayer::ApplyWindDisplacement(double, double, double, ThreadCameraStreamData*) {}

// Nor per-stream records to release.
void CloudLayer::ReleaseStreamData(ThreadCameraStreamData*) {}

void CloudLayer::ReleaseUserData(ThreadCameraStreamData*) {}

double CloudLayer::GetBaseAltitude(ThreadCameraStreamData*) const
{
    return baseAltitude;
}

} // namespace Welkara
