#pragma once
// The façade's own record in each camera stream: frame bookkeeping of the
// drawing passes, the sky's light on the clouds, the fog state left by the
// last objects pass and the deck sorter.
#include <Welkara/Color.h>
#include <Welkara/Extension/TcsUserData.h>

namespace Welkara {

class CloudLayerSorter;

class AtmosphereTcsUserData : public TcsUserData {
public:
    AtmosphereTcsUserData();
    AtmosphereTcsUserData(const AtmosphereTcsUserData&) = delete;
    AtmosphereTcsUserData& operator=(const AtmosphereTcsUserData&) = delete;
    ~AtmosphereTcsUserData() override;

    void* frameKey = nullptr;
    bool skyDrawn = false;
    bool objectsPending = false;
    double framesPerSecond = 0.0;
    bool fogEnabled = false;
    double fogDensity = 1e-9;
    double fogR = 1.0, fogG = 1.0, fogB = 1.0;
    CloudLayerSorter* sorter = nullptr;
    unsigned milliseconds = 0;
    unsigned previousMilliseconds = 0;
    double dt = 0.0;
    bool skyUpdated = false;
    bool layersCulled = false;
    // Set by a sky pass that drew nothing, for the frame's next sky pass.
    bool skyReady = false;
    bool rendererSynchronised = false;
    bool forcedRelight = false;
    // The sky's (ambient) light on the clouds as the last sky update left
    // it: every pass of the decks takes it.
    Color cloudAmbient{0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace Welkara
