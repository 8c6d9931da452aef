/*
 * Gives each test an initialized atmosphere whose sky takes its sun from a plain field. SetUp
 * swaps the sky factory, initializes, puts the built-in factory back and then finds the fake sky
 * through the default stream, so the swap has to precede Initialize. Tests read results from the
 * call log behind Control() or from a ProbeRenderable's counter and callback.
 */
#pragma once
// A façade over the recording back-end whose sky is a fake with a sun the
// test places, with a renderable that notes when it is drawn: the sky
// effects' tests run here.
#include "../support/AtmosphereFolder.h"
#include "../support/FakeSky.h"
#include "../support/SkyHooks.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/Extension/Renderable.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <functional>

namespace WelkaraTest {

class PlacedSunSky : public FakeSky {
public:
    Welkara::Vector3* GetSunDirection(Welkara::Vector3* out) override
    {
        *out = sun;
        return out;
    }
    Welkara::Vector3* GetDominantLightDirection(Welkara::Vector3* out) override { return GetSunDirection(out); }
    Welkara::Vector3 sun{0.0, 1.0, 0.0};
};

// Runs the probe each time the renderer draws it.
class ProbeRenderable : public Welkara::Renderable {
public:
    explicit ProbeRenderable(Fill fill = Fill::kDirect) : Renderable(false) { SetFill(fill); }
    Welkara::Vector3* GetWorldPosition(Welkara::Vector3* out, Welkara::ThreadCameraStreamData*) override
    {
        *out = Welkara::Vector3();
        return out;
    }
    void Draw(const Welkara::FrameContext*, Welkara::Camera*, Welkara::Camera*, Welkara::BillboardMatrixSource*,
              Welkara::ViewPositionSource*, bool, Welkara::ThreadCameraStreamData*) override
    {
        ++draws;
        // Calling an empty std::function throws, so a probe left unset only counts.
        if (probe) probe();
    }
    int draws = 0;
    std::function<void()> probe;
};

class EffectsFixture : public ::testing::Test {
protected:
    EffectsFixture() : folder_("# effects\n", true) {}

    void SetUp() override
    {
        // Settings are static, so one test's Set could otherwise reach the next.
        Welkara::Configuration::Clear();
        WelkaraTest::SkyHooks().createSky =
            +[](const Welkara::FrameContext*, Welkara::ThreadCameraStreamData*) -> Welkara::Sky* {
            return new PlacedSunSky();
        };
        ASSERT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), Welkara::Atmosphere::kOk);
        WelkaraTest::SkyHooks().createSky = WelkaraTest::BuiltInSkyHooks().createSky;
        sky_ = dynamic_cast<PlacedSunSky*>(Stream()->GetSky());
        ASSERT_NE(sky_, nullptr);
        Welkara::Camera* camera = Stream()->GetCamera();
        camera->LookAt(Welkara::Vector3(0, 0, 0), Welkara::Vector3(0, 0, -1), Welkara::Vector3(0, 1, 0));
        // Both angles are 90 degrees in radians and tan 45 is 1, so the direction (0.3, 0.2, -1)
        // lands at (1 + 0.3) / 2 = 0.65 across the screen.
        camera->SetPerspective(1.0, 1000.0, 1.5707963, 1.5707963, 0.0f, 1.0f, false);
    }

    Welkara::ThreadCameraStreamData* Stream() { return atmosphere_.GetDefaultStream(); }
    WelkaraRecording::Control* Control() { return folder_.Control(); }
    // Matches by prefix: "DrawStrip(" counts every strip, "DrawStrip(ptr,0,4,4," only those with
    // these arguments. Clearing the log restarts the count.
    int CountCalls(const std::string& start)
    {
        int n = 0;
        for (const std::string& call : Control()->calls)
            if (call.compare(0, start.size(), start) == 0) ++n;
        return n;
    }

    // Declared before atmosphere_, so it is built first and outlives it.
    AtmosphereFolder folder_;
    Welkara::Atmosphere atmosphere_;
    PlacedSunSky* sky_ = nullptr;
};

} // namespace WelkaraTest
