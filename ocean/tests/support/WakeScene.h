#pragma once
// An ocean without a renderer for wake tests: a flat Z-up world, a calm sea
// on a small CPU wave field, and a default camera high above the origin
// looking straight down. A decal manager that only keeps its decals lets the
// rotor-wash and tidal-stream marks be inspected.
#include "support/InitializedEnvironment.h"

#include <Marova/Ocean.h>

#include "environment/OceanRendererFactory.h"
#include "wakes/WakeManager.h"

namespace MarovaTest {

class WakeScene {
public:
    // withDecals registers the recording decal manager for NO_RENDERER while
    // the scene lives.
    explicit WakeScene(bool withDecals = true);
    ~WakeScene();

    WakeScene(const WakeScene&) = delete;
    WakeScene& operator=(const WakeScene&) = delete;

    Marova::Environment* GetEnvironment() { return environment_.Get(); }
    Marova::Ocean* GetOcean() { return ocean_; }
    Marova::WakeManager* GetWakes() { return ocean_ ? ocean_->GetWakeManager() : nullptr; }
    // Deletes the ocean ahead of the wake sources.
    void DestroyOcean();

    // The wake height (circular waves) the ocean's height query adds at a sea point.
    float WakeHeightAt(double x, double y);

private:
    InitializedEnvironment environment_;
    Marova::OceanRendererFactory factory_;
    const Marova::OceanRendererFactory* previousFactory_ = nullptr;
    Marova::Ocean* ocean_ = nullptr;
};

} // namespace MarovaTest
