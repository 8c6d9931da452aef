#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// A cloud deck's record in one camera stream, kept in the stream's
// cloud-layer map: where the deck lies for that stream and in which frame, its
// fade, its clouds and its culling result. The deck creates the record on
// first use and removes it; the record owns its clouds and its cull set.
#include <Welkara/Extension/CloudPass.h>
#include <Welkara/Extension/TcsUserData.h>
#include <Welkara/Matrix3.h>
#include <Welkara/Matrix4.h>
#include <Welkara/Vector3.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class Cloud;
class CloudLayer;
class CloudLayerCullSet;
class ThreadCameraStreamData;

class CloudLayerTcsUserData : public TcsUserData {
public:
    enum FadeMode { kNoFade = 0, kFadingIn = 1, kFadingOut = 2 };

    // Reads "pre-init-clouds" and makes the cull set.
    CloudLayerTcsUserData(ThreadCameraStreamData* stream, CloudLayer* layer);
    CloudLayerTcsUserData(const CloudLayerTcsUserData&) = delete;
    CloudLayerTcsUserData& operator=(const CloudLayerTcsUserData&) = delete;
    // Deletes the cull set and any clouds still listed: a stream destroyed
    // before its decks were removed must not leak them.
    ~CloudLayerTcsUserData() override;

    // The next lighting pass relights every cloud.
    bool relightPending = false;
    // Collected by the last Draw; not owned.
    WkVector<Cloud*> visibleClouds;
    // Those the last lighting pass lit; not owned.
    WkVector<Cloud*> litClouds;
    // The sky-box gamma of the last Draw: a change forces a full relight.
    double lastSkyGamma = 0.0;
    // The first Draw also lights culled clouds.
    bool preInitClouds = true;
    // Until the first Draw ends the relight budget does not apply.
    bool drawnOnce = false;
    // The light of the deck's last pass, its override colour applied: the
    // clouds draw with it when the renderer reaches them.
    CloudLight light;

    // The camera frame captured when the deck was last placed.
    Vector3 frameUp;
    Matrix3 frameBasis;
    Matrix4 frameMatrix;

    double altitude = 1000.0;
    double centerX = 0.0; // local x (east)
    double centerZ = 0.0; // local z (south)
    // World displacement the wind has given the clouds since they were
    // seeded or last taken back (CloudLayer::ReturnFromDrift).
    Vector3 windDrift;

    double fade = 1.0;
    double fadeFrom = 1.0;
    unsigned fadeDuration = 0; // milliseconds
    unsigned fadeStart = 0;    // timer reading of the fade's first update; 0 = not started
    int fadeMode = kNoFade;
    bool fadeIn = true;
    // The deck is enabled for this stream.
    bool visible = true;

    CloudLayerCullSet* cullSet = nullptr;
    // Owned.
    WkVector<Cloud*> clouds;
    ThreadCameraStreamData* stream;
    CloudLayer* layer;
};

} // namespace Welkara
