#pragma once
// The listener the scene adds to its thunderstorm decks: while the tour
// allows flashes, each strike lights the scene brightly for the next frames.
// The sky calls it from its drawing passes on the window's thread.
#include <Welkara/LightningListener.h>

class MyLightningListener : public Welkara::LightningListener {
public:
    static constexpr int kFlashFrames = 10;
    void OnStrike(double x, double y, double z) override;
};

extern MyLightningListener g_lightningListener;

class Environment;

// The scene once it is built: strikes before light nothing.
extern Environment* g_scene;
