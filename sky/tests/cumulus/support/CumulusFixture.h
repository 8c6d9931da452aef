/*
 * Starts a whole atmosphere on a temporary settings folder, so that cumulus tests run the real
 * deck and cloud code with known numbers. The constructor writes the folder, SetUp initializes the
 * atmosphere from it, and tests then make decks and reach their clouds through the default stream.
 * A derived class that needs more files must write them before it calls this SetUp. Time comes
 * from a timer that moves only when a test changes it.
 */
#pragma once
// A sky façade over the recording back-end with cumulus settings of the
// test's choosing, its default stream looking north from the ground, and
// cumulus decks made by the factory.
#include "support/AtmosphereFolder.h"
#include "support/FakeSky.h"
#include "support/ScriptedGenerator.h"

#include "clouds/cumulus/CumulusCloud.h"
#include "clouds/cumulus/CumulusCloudLayer.h"
#include "clouds/cumulus/Voxel.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/Camera.h>
#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>
#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/MillisecondTimer.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <gtest/gtest.h>

#include <string>

namespace CumulusTest {

using ScriptedGenerator = WelkaraTest::ScriptedGenerator;

// Stands still at 1000 ms until a test sets now, so no time step falls due by itself.
class SteppedTimer : public Welkara::MillisecondTimer {
public:
    unsigned GetMilliseconds() override { return now; }
    unsigned now = 1000;
};

// The settings of the three deck types: 100 m voxels, no initial growth, the
// retry distributor, random sizes from 400 to 800 m.
inline std::string DeckSettings()
{
    // Each deck type reads its settings under its own name, so the same block is written three
    // times with a different prefix.
    std::string text;
    for (const char* type : {"cumulus-mediocris", "cumulus-congestus", "towering-cumulus"}) {
        const std::string t = type;
        text += t + "-voxel-dimension = 100\n" + t + "-vapor-probability = 0.05\n" + t +
                "-transition-probability = 0.01\n" + t + "-extinction-probability = 0.1\n" + t +
                "-initial-vapor-probability = 0.8\n" + t + "-initial-evolve = 0\n" + t +
                "-time-step-interval = 10\n" + t + "-droplet-size = 0.00001\n" + t + "-water-content = 0.5\n" + t +
                "-albedo = 0.9\n" + t + "-droplets-per-cubic-cm = 1000\n" + t + "-generation-model = random\n" +
                t + "-generation-min-size = 400\n" + t + "-generation-max-size = 800\n" + t +
                "-distribution-model = random\n";
    }
    return text + "towering-cumulus-generation-nu = 3\ncumulus-mediocris-generation-nu = 0.5\n";
}

// Members are destroyed in reverse order: the timer first, then the atmosphere, then the folder.
// Keep the folder declared first, since the atmosphere is initialized from it.
class CumulusFixture : public ::testing::Test {
protected:
    explicit CumulusFixture(const std::string& extraSettings = "")
        : folder_(DeckSettings() + extraSettings, true)
    {
    }

    void SetUp() override
    {
        // The configuration is shared by the process, so settings left by an earlier test must go
        // before the atmosphere reads its own.
        Welkara::Configuration::Clear();
        WelkaraTest::UseFakeSky(true);
        ASSERT_EQ(atmosphere_.Initialize(0, folder_.Path(), true, nullptr), Welkara::Atmosphere::kOk);
        WelkaraTest::UseFakeSky(false);
        atmosphere_.GetConditions()->SetMillisecondTimer(&timer_);
        Welkara::Camera* camera = Stream()->GetCamera();
        camera->LookAt(Welkara::Vector3(0, 0, 0), Welkara::Vector3(0, 0, -1), Welkara::Vector3(0, 1, 0));
        camera->SetPerspective(1.0, 100000.0, 1.5, 1.5, 0.0f, 1.0f, false);
    }

    // The timer dies before the atmosphere, so the conditions must let go of it here.
    void TearDown() override { atmosphere_.GetConditions()->SetMillisecondTimer(nullptr); }

    Welkara::ThreadCameraStreamData* Stream() const { return atmosphere_.GetDefaultStream(); }

    // A deck of the type over a 4 km square, 2 km up, held by the conditions.
    Welkara::CumulusCloudLayer* MakeDeck(int type = Welkara::CloudType::CumulusCongestus)
    {
        // Null when the factory makes no deck, or one that is not a cumulus deck.
        auto* deck = dynamic_cast<Welkara::CumulusCloudLayer*>(Welkara::CloudLayerFactory::Create(type, &atmosphere_));
        if (!deck) return nullptr;
        deck->SetBaseLength(4000.0);
        deck->SetBaseWidth(4000.0);
        deck->SetThickness(100.0);
        deck->SetBaseAltitude(2000.0, true, nullptr);
        atmosphere_.GetConditions()->AddCloudLayer(deck);
        return deck;
    }

    const Welkara::WkVector<Welkara::Cloud*>& Clouds(Welkara::CloudLayer* deck) const
    {
        return deck->GetStreamData(Stream())->clouds;
    }
    // Neither the index nor the cloud's type is checked: the deck must be a cumulus one that
    // already has more than i clouds on the default stream.
    Welkara::CumulusCloud* CloudAt(Welkara::CloudLayer* deck, std::size_t i) const
    {
        return static_cast<Welkara::CumulusCloud*>(Clouds(deck)[i]);
    }

    WelkaraTest::AtmosphereFolder folder_;
    Welkara::Atmosphere atmosphere_;
    SteppedTimer timer_;
};

} // namespace CumulusTest
