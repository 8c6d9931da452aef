#pragma once
// A façade on one real back-end module (the parameter) whose stream draws the
// analytic sky, in a headless context with a square framebuffer of the test,
// seen through a camera at the origin: for rendered checks of what the sky
// shows at a time and place. Skips with the reason when no context can be had.
#include "BackendFixture.h"
#include "GreyFrame.h"
#include "model/AnalyticSky.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/Camera.h>
#include <Welkara/Extension/Ephemeris.h>
#include <Welkara/Extension/SkyDrawingParameters.h>
#include <Welkara/LocalTime.h>
#include <Welkara/Location.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/Vector3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace BackendTest {

class SkyViewFixture : public ::testing::TestWithParam<ModuleKind> {
protected:
    explicit SkyViewFixture(int size) : size_(size) {}

    void SetUp() override;
    void TearDown() override;

    // The ephemeris for the time and place, then the sky's light for them.
    void SetTimeAndPlace(const Welkara::LocalTime& time, const Welkara::Location& location);
    // Relights the sky from the ephemeris as it stands (after tests moved the
    // sun or the moon by hand).
    void Relight();
    // The sun and moon discs alone, without their glows and glares.
    void RemoveGlowsAndGlares();
    // From now on draws the sky of a second façade whose stream loads no
    // programs ("disable-shaders"), on the same module and configuration:
    // the sky box takes per-vertex colours and the stars are plain points.
    void UseSkyWithoutPrograms();

    // The camera at the origin looking toward the target through a square
    // view of the given width, as DrawToward draws with it.
    static Welkara::Camera ViewToward(const Welkara::Vector3& target, const Welkara::Vector3& up,
                                      double fieldOfViewDegrees);
    // Where a direction lands in the frame seen by the camera (x right, y
    // up, in pixels); false behind the camera.
    bool ToFrame(const Welkara::Camera& camera, const Welkara::Vector3& direction, double* x, double* y) const;

    // Clears to black, draws the sky seen toward the target through a square
    // view of the given width, and reads the frame back.
    GreyFrame DrawToward(const Welkara::Vector3& target, const Welkara::Vector3& up, double fieldOfViewDegrees,
                         const Welkara::SkyDrawingParameters& parameters);

    Welkara::Ephemeris* GetEphemeris() const { return sky_->GetEphemeris(); }
    // The façade whose sky is drawn.
    Welkara::Atmosphere& Facade() const
    {
        return atmosphereWithoutPrograms_ ? *atmosphereWithoutPrograms_ : *atmosphere_;
    }

    // Writes the last frame drawn as "<name>-<module>.png" into the folder
    // named by HALVANE_TEST_PNG_DIR, for a person to look at; nothing
    // without it.
    void SavePicture(const std::string& name) const;

    const int size_;
    Platform::GLContextEGL gl_;
    std::unique_ptr<Welkara::Atmosphere> atmosphere_;
    std::unique_ptr<Welkara::Atmosphere> atmosphereWithoutPrograms_;
    Welkara::ThreadCameraStreamData* stream_ = nullptr;
    Welkara::AnalyticSky* sky_ = nullptr;
};

// Elevation of a direction in degrees (y up).
double ElevationDegrees(const Welkara::Vector3& direction);

} // namespace BackendTest
