#pragma once
// What growing a deck reads of the atmosphere and of the camera stream, taken
// on the drawing thread when the growth begins (CloudLayer::BeginGrowth), so
// that the growth itself, which may run on another thread, reads neither.
#include <Welkara/Matrix3.h>
#include <Welkara/MemObject.h>

namespace Welkara {

class CloudLayer;
struct FrameContext;
class ThreadCameraStreamData;

struct CloudGrowthFrame : public MemObject {
    // The deck's place in the stream now.
    CloudGrowthFrame(CloudLayer& deck, const FrameContext& context, ThreadCameraStreamData* stream);

    // The stream camera's basis (local to world).
    Matrix3 basis;
    // The deck's centre (local x and z) and base altitude in the stream.
    double centerX = 0.0;
    double centerZ = 0.0;
    double altitude = 0.0;
    // The wind at the base: speed and the direction it blows toward, in degrees.
    double windSpeed = 0.0;
    double windDirection = 0.0;
    // The conditions' clock, in milliseconds.
    unsigned nowMs = 0;
};

} // namespace Welkara
