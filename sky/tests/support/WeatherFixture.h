#pragma once
// A sky façade over the recording back-end for tests of the weather: the
// configuration of the test's choosing, the fake sky, a clock the test steps,
// and the default stream's camera standing at the origin looking north.
#include "support/AtmosphereFolder.h"
#include "support/FakeSky.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <string>

namespace WelkaraTest {

class SteppedTimer : public Welkara::MillisecondTimer {
public:
    unsigned GetMilliseconds() override { return now; }
    unsigned now = 1000;
};

class WeatherFixture : public ::testing::Test {
protected:
    explicit WeatherFixture(const std::string& settings = "") : folder_(settings.empty() ? "# none\n" : settings, true)
    {
    }

    void SetUp() override
    {
        Welkara::Configuration::Clear();
        UseFakeSky(true);
        ASSERT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), Welkara::Atmosphere::kOk);
        UseFakeSky(false);
        atmosphere_.GetConditions()->SetMillisecondTimer(&timer_);
        LookFrom(Welkara::Vector3(0, 0, 0), Welkara::Vector3(0, 0, -1));
        control_ = folder_.Control();
        ASSERT_NE(control_, nullptr);
    }

    void TearDown() override { atmosphere_.GetConditions()->SetMillisecondTimer(nullptr); }

    // The default stream's camera at the eye looking at the target, y up.
    void LookFrom(const Welkara::Vector3& eye, const Welkara::Vector3& target)
    {
        Welkara::Camera* camera = Camera();
        camera->LookAt(eye, target, Welkara::Vector3(0, 1, 0));
        camera->SetPerspective(0.1, 100000.0, 1.5, 1.5, 0.0f, 1.0f, false);
    }

    Welkara::ThreadCameraStreamData* Stream() const { return atmosphere_.GetDefaultStream(); }
    Welkara::Camera* Camera() const { return Stream()->GetCamera(); }

    AtmosphereFolder folder_;
    Welkara::Atmosphere atmosphere_;
    SteppedTimer timer_;
    WelkaraRecording::Control* control_ = nullptr;
};

} // namespace WelkaraTest
