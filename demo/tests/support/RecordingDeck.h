#pragma once
// A deck of any type that keeps the settings the scene gives it, made by the
// sky's factory in place of the real decks while a RecordingDecks object
// lives. Its base records altitude, size, density, position, wrapping, fade,
// enabled state and precipitation; this adds the growth, option flag and
// lightning listeners, and counts the changes of shown state, altitude and
// position made before the deck was handed to the sky (while it may be
// growing). Its growth can be held, as a slow machine holds a real deck's.
#include "TestCloudLayer.h"

#include <Welkara/CloudLayerFactory.h>
#include <Welkara/CloudType.h>

class RecordingDeck : public WelkaraTest::TestCloudLayer {
public:
    RecordingDeck(const Welkara::FrameContext* context, int deckType) : TestCloudLayer(context, deckType) {}

    bool SetGrowthAnimation(double maxSpinRate, bool, int, int) override
    {
        spinRate = maxSpinRate;
        return true;
    }
    // Seeded short of its density above kShortAbove, as a cumulus deck whose
    // clouds would pass what a seeding may grow, saying so.
    bool SeedClouds(const Welkara::FrameContext* context, Welkara::ThreadCameraStreamData* stream) override
    {
        seedingShortfall = GetDensity() > kShortAbove ? "seeded short of its density" : "";
        return TestCloudLayer::SeedClouds(context, stream);
    }
    static constexpr double kShortAbove = 0.9;
    bool SupportsOptionFlag() override { return true; }
    void SetOptionFlag(bool on) override { optionFlag = on ? 1 : 0; }
    std::size_t ListenerCount() const { return lightningListeners.size(); }
    void SetEnabled(bool enabled, unsigned fadeMs, Welkara::ThreadCameraStreamData* stream, bool fadeIn) override
    {
        NoteChange();
        TestCloudLayer::SetEnabled(enabled, fadeMs, stream, fadeIn);
    }
    bool SetBaseAltitude(double altitude, bool captureFrame, Welkara::ThreadCameraStreamData* stream) override
    {
        NoteChange();
        return TestCloudLayer::SetBaseAltitude(altitude, captureFrame, stream);
    }
    bool SetLayerPosition(double east, double south, Welkara::ThreadCameraStreamData* stream) override
    {
        NoteChange();
        return TestCloudLayer::SetLayerPosition(east, south, stream);
    }

    double spinRate = -1.0;
    int optionFlag = -1; // -1: never set
    int changesBeforeHandedOver = 0;

    // While held, every deck's growth (on whichever thread) waits.
    static void HoldGrowth(bool held);

protected:
    void GrowClouds() override;

private:
    void NoteChange() { changesBeforeHandedOver += GetHandle() == 0; }
};

// Every deck type is a RecordingDeck while this lives.
class RecordingDecks {
public:
    RecordingDecks();
    ~RecordingDecks();
    RecordingDecks(const RecordingDecks&) = delete;
    RecordingDecks& operator=(const RecordingDecks&) = delete;

private:
    Welkara::CloudLayerFactory::Maker saved_[Welkara::CloudType::kCount];
};
