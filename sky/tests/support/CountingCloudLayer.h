#pragma once
// A deck that counts the façade's per-frame calls and can run a probe inside
// them (where the façade holds its mutex).
#include "TestCloudLayer.h"

#include <functional>
#include <string>
#include <vector>

namespace WelkaraTest {

class CountingCloudLayer : public TestCloudLayer {
public:
    explicit CountingCloudLayer(const Welkara::FrameContext* context = nullptr) : TestCloudLayer(context) {}

    void Update(bool, const Welkara::FrameContext*, unsigned, Welkara::Camera*,
                Welkara::ThreadCameraStreamData*) override
    {
        ++updates;
        if (onUpdate) onUpdate();
    }
    void UpdateCullSet(Welkara::Camera*, Welkara::Camera*, Welkara::ThreadCameraStreamData*) override { ++culls; }
    bool DrawPass(const Welkara::CloudPass& pass) override
    {
        draws.push_back(std::to_string(pass.pass) + (pass.forceRelight ? "F" : "") + (pass.relightAll ? "R" : ""));
        return true;
    }
    double GetCoverageAtCamera(Welkara::Camera*, Welkara::ThreadCameraStreamData*) override { return coverage; }

    int updates = 0;
    int culls = 0;
    std::vector<std::string> draws;
    double coverage = 0.0;
    std::function<void()> onUpdate;
};

} // namespace WelkaraTest
