/*
 * Supplies the behaviour of a layer that has no clouds of its own: actions do nothing, and queries
 * answer false or zero, except for the base altitude. Callers can therefore run the same sequence
 * of calls on it without testing for clouds first.
 */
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

bool CloudLayer::HasPrecipitationAtCamera(Camera*, ThreadCameraStreamData*)
{
    return false;
}

void CloudLayer::UpdateCullSet(Camera*, Camera*, ThreadCameraStreamData*) {}

void CloudLayer::Update(bool, Atmosphere*, unsigned, Camera*, ThreadCameraStreamData*) {}

void CloudLayer::ApplyInCloudFog(Sky*, Atmosphere*, Camera*, ThreadCameraStreamData*) {}

// Ignores all its arguments and changes no render state.
void CloudLayer::Draw(int, const Vector3*, const Color*, bool, bool, unsigned, Sky*, bool, Atmosphere*, Camera*,
                      Camera*, ViewPositionSource*, bool, ThreadCameraStreamData*)
{
}

void CloudLayer::UpdateFade(unsigned, ThreadCameraStreamData*) {}

void CloudLayer::UpdatePrecipitation(Camera*, ThreadCameraStreamData*) {}

// Zero coverage matches the false from HasPrecipitationAtCamera: the camera is never inside cloud
// here.
double CloudLayer::GetCoverageAtCamera(Camera*, ThreadCameraStreamData*)
{
    return 0.0;
}

void CloudLayer::ComputeLightTransmission(Sky*, Camera*, ThreadCameraStreamData*) {}

// Not culled, so a caller that tests this goes on to Draw, which does nothing.
bool CloudLayer::IsCulled(Atmosphere*, Camera*, Camera*, ThreadCameraStreamData*)
{
    return false;
}

bool CloudLayer::IsWrappedFlatLayer() const
{
    return false;
}

// The same for every stream, as the stream argument is ignored.
double CloudLayer::GetBaseAltitude(ThreadCameraStreamData*) const
{
    return baseAltitude;
}

} // namespace Welkara
