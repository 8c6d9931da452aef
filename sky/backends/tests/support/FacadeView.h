#pragma once
// The sky façade on one real back-end module (the test's parameter) with the
// shipped resources, drawing headless into a square frame: its clock steps
// as the test says, and Draw runs the sky and objects passes from an eye
// toward a target, with what the host draws between them. Skips with the
// reason when no context can be had.
#include "BackendFixture.h"
#include "BackendModule.h"
#include "RgbFrame.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Matrix4.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/Vector3.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace BackendTest {

class SteppedTimer : public Welkara::MillisecondTimer {
public:
    unsigned GetMilliseconds() override { return now; }
    unsigned now = 100000;
};

class FacadeView : public ::testing::TestWithParam<ModuleKind> {
protected:
    explicit FacadeView(int size) : size_(size) {}

    // Noon of 22 August 2011 at the default place.
    void SetUp() override;
    void TearDown() override;

    // Advances the clock by stepMs, draws the sky and the objects pass
    // (precipitation too) from the eye toward the target, with the host's
    // scene between them, and reads the frame.
    RgbFrame Draw(const Welkara::Vector3& eye, const Welkara::Vector3& target, double fieldOfViewDegrees,
                  unsigned stepMs = 16);
    // The last frame as "<name>-<module>.png" in HALVANE_TEST_PNG_DIR, when set.
    void Save(const std::string& name) const;
    // Where a world point lands in the last frame drawn (x right, y up, in
    // pixels); false behind the camera.
    bool ToFrame(const Welkara::Vector3& world, double* x, double* y) const;

    const int size_;
    Platform::GLContextEGL gl_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
    SteppedTimer timer_;
    // Without the sky box the frame is cleared to black and the sky pass
    // draws the sun, moon and stars alone.
    bool skyBox_ = true;
    // Drawn between the passes, as the host draws its scene.
    std::function<void()> hostScene_;
    Welkara::Matrix4 viewProjection_;
};

// Mean over the frame of |a - b| in the three channels.
double MeanDifference(const RgbFrame& a, const RgbFrame& b);
// Pixels whose channels differ by more than the threshold in sum.
int ChangedPixels(const RgbFrame& a, const RgbFrame& b, double threshold);

} // namespace BackendTest
