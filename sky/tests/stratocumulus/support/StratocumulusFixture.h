/*
 * Brings up a real atmosphere on a scratch resource folder for each test and leaves the camera,
 * the clock and the decks in the test's hands. The back-end module in that folder records its
 * calls, and the tests judge the decks by those calls and by the decks' own state. SetUp has to
 * run first: it initializes the atmosphere with a fake sky, then hands it the clock and points the
 * camera. Decks come from the factory, get their dimensions, join the conditions and are updated
 * once, so a test receives them ready to draw.
 */
#pragma once
// A sky façade over the recording back-end with stratocumulus settings, its
// default stream looking north from the ground, a coverage image of the
// test's choosing, and stratocumulus decks made by the factory.
#include "support/AtmosphereFolder.h"
#include "support/FakeSky.h"
#include "support/ScriptedGenerator.h"

#include "clouds/stratocumulus/StratocumulusCloudLayer.h"
#include "clouds/stratocumulus/StratocumulusCloudLayerTcsUserData.h"
#include "clouds/stratocumulus/StratocumulusParticleCloudLayer.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <string>

namespace StratocumulusTest {

// 100 m voxels; clouds 300 to 600 m across and 100 to 200 m high (nu 1/3).
constexpr const char* kSettings =
    "stratocumulus-voxel-dimension = 100\nstratocumulus-light-sampling-distance = 100\n"
    "stratocumulus-multiple-scattering-term = 0.3\nstratocumulus-droplet-size = 0.00001\n"
    "stratocumulus-skylight-term = 0.6\nstratocumulus-droplets-per-cubic-cm = 100\nstratocumulus-albedo = 0.9\n"
    "stratocumulus-jitter = 100\nstratocumulus-inscattering-term = 0.5\n"
    "stratocumulus-extinction-probability = 0.1\nstratocumulus-transition-probability = 0.2\n"
    "stratocumulus-vapor-probability = 0.6\nstratocumulus-initial-evolve = 4\nstratocumulus-max-size = 5000\n"
    "stratocumulus-fade-falloff = 3\nstratocumulus-generation-model = random\n"
    "stratocumulus-generation-min-size = 300\nstratocumulus-generation-max-size = 600\n"
    "stratocumulus-generation-nu = 0.3333\nstratocumulus-thickness-multiplier = 1.5\n";

// Time stands still until a test writes to now, so whatever depends on elapsed time gives the same
// result on each run.
class SteppedTimer : public Welkara::MillisecondTimer {
public:
    unsigned GetMilliseconds() override { return now; }
    unsigned now = 1000;
};

// An uncompressed 8-bit grey TGA of the pixels, rows as given.
inline std::string GreyImage(int width, int height, const std::string& pixels)
{
    // The TGA header is 18 bytes; the ones left at zero mean no colour map, no identifier and an
    // origin at 0, 0.
    std::string bytes(18, '\0');
    // Image type 3 is uncompressed greyscale.
    bytes[2] = 3;
    // Sizes are stored low byte first: a width of 300 becomes 44 and 1, since 1 x 256 + 44 = 300.
    bytes[12] = static_cast<char>(width & 0xff);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xff);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 8;
    // The pixels are not checked against the size; the caller supplies width x height bytes.
    return bytes + pixels;
}

class StratocumulusFixture : public ::testing::Test {
protected:
    explicit StratocumulusFixture(const std::string& extraSettings = "") : folder_(kSettings + extraSettings, true)
    {
    }

    void SetUp() override
    {
        // The configuration is shared by the process, so settings left by an earlier test are
        // dropped before this folder's are read.
        Welkara::Configuration::Clear();
        // The fake is needed only while Initialize makes the default stream. It is switched off
        // afterwards so that the hook does not stay set for other tests.
        WelkaraTest::UseFakeSky(true);
        ASSERT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), Welkara::Atmosphere::kOk);
        WelkaraTest::UseFakeSky(false);
        atmosphere_.GetConditions()->SetMillisecondTimer(&timer_);
        LookFrom(Welkara::Vector3(0, 0, 0), Welkara::Vector3(0, 0, -1), Welkara::Vector3(0, 1, 0));
    }

    // timer_ is declared after atmosphere_ and so is destroyed before it; the conditions must let
    // go of the pointer first.
    void TearDown() override { atmosphere_.GetConditions()->SetMillisecondTimer(nullptr); }

    Welkara::ThreadCameraStreamData* Stream() const { return atmosphere_.GetDefaultStream(); }
    Welkara::Camera* Camera() const { return Stream()->GetCamera(); }
    // Null unless the process has the module loaded.
    WelkaraRecording::Control* Control() const { return folder_.Control(); }

    void LookFrom(const Welkara::Vector3& eye, const Welkara::Vector3& target, const Welkara::Vector3& up)
    {
        Camera()->LookAt(eye, target, up);
        // Set again with each view, so a projection changed by an earlier step does not linger.
        Camera()->SetPerspective(1.0, 100000.0, 1.5, 1.5, 0.0f, 1.0f, false);
    }

    // A deck of the type over length x width, its base at 1500, added to the
    // conditions (which delete it).
    template <typename Deck>
    Deck* Make(int type, double length, double width, double thickness, double density)
    {
        // Null when the factory gives nothing or a deck of another class than asked for.
        auto* deck = dynamic_cast<Deck*>(Welkara::CloudLayerFactory::Create(type, &atmosphere_));
        if (!deck) return nullptr;
        deck->SetBaseLength(length);
        deck->SetBaseWidth(width);
        deck->SetThickness(thickness);
        deck->SetDensity(density);
        deck->SetBaseAltitude(1500.0, true, nullptr);
        atmosphere_.GetConditions()->AddCloudLayer(deck);
        // Called directly for the default stream, at the stepped time, so the caller need not run
        // a frame first.
        deck->Update(false, atmosphere_.GetFrameContext(), timer_.now, Camera(), Stream());
        return deck;
    }
    Welkara::StratocumulusCloudLayer* MakeVolumetric(double length = 2000.0, double width = 2000.0,
                                                     double thickness = 1000.0, double density = 0.5)
    {
        return Make<Welkara::StratocumulusCloudLayer>(Welkara::CloudType::Stratocumulus, length, width, thickness,
                                                      density);
    }
    Welkara::StratocumulusParticleCloudLayer* MakeParticles(double length, double width, double density = 0.5)
    {
        // The thickness is fixed at 600; the tests vary the ground size and the density.
        return Make<Welkara::StratocumulusParticleCloudLayer>(Welkara::CloudType::StratocumulusParticle, length,
                                                              width, 600.0, density);
    }

    // Recorded calls that begin with the text.
    int CountCalls(const std::string& start) const
    {
        int n = 0;
        // Matches the beginning only, so a caller can stop after the arguments it cares about.
        // Calls since the list was last cleared are counted.
        for (const std::string& call : Control()->calls)
            if (call.compare(0, start.size(), start) == 0) ++n;
        return n;
    }

    // Declared first, so the folder exists before the atmosphere and is removed after it.
    WelkaraTest::AtmosphereFolder folder_;
    Welkara::Atmosphere atmosphere_;
    SteppedTimer timer_;
};

} // namespace StratocumulusTest
