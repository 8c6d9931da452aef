#pragma once
// The sky façade on one real back-end module (the parameter) with the staged
// resources, drawing whole frames (sky pass, then objects pass) into a
// square framebuffer of the test over the library's default place and day at
// local noon, seen through a camera the test places: for rendered checks of
// cloud decks and sky effects. Skips with the reason when no context can be
// had.
#include "BackendFixture.h"
#include "RgbFrame.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Matrix4.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/Vector3.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Welkara {
class CloudLayer;
}

namespace BackendTest {

class CloudSceneFixture : public ::testing::TestWithParam<ModuleKind> {
protected:
    class SteppedTimer : public Welkara::MillisecondTimer {
    public:
        unsigned GetMilliseconds() override { return now; }
        unsigned now = 1000;
    };

    explicit CloudSceneFixture(int size) : size_(size) {}

    void SetUp() override;
    void TearDown() override;

    // A deck of the type from the factory, set up by the caller, seeded for
    // the default stream and added to the conditions.
    Welkara::CloudLayer* AddDeck(int type, const std::function<void(Welkara::CloudLayer*)>& setUp);
    // The camera at eye toward target, a square view fieldOfViewDegrees wide.
    void LookFrom(const Welkara::Vector3& eye, const Welkara::Vector3& target, const Welkara::Vector3& up,
                  double fieldOfViewDegrees);
    // One frame stepMs after the last: sky pass, objects pass with the ray
    // strength, read back.
    RgbFrame DrawFrame(float rays = 0.0f, unsigned stepMs = 40);
    // As clouds-<name>-<module>.png where HALVANE_TEST_PNG_DIR says (DumpPng).
    void Save(const RgbFrame& frame, const std::string& name) const;

    // Renders the cloud shadow map (the view clamped to 12 km, as a host
    // fitting it to its terrain would, unless said) and reads it back.
    void RenderMap(double reach = 12000.0);
    // How much light reaches a ground point: the map's brightness where the
    // host's texture matrix sends it; -1 off the map.
    double LightAt(const Welkara::Vector3& ground) const;
    void SaveMap(const std::string& name) const { Save(RgbFrame(mapSize_, mapSize_, map_), name); }

    const int size_;
    Platform::GLContextEGL gl_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
    SteppedTimer timer_;
    Welkara::Matrix4 lightViewProjection_, textureMatrix_;
    int mapSize_ = 0;
    std::vector<std::uint8_t> map_;
};

} // namespace BackendTest
