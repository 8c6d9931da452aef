#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// One pass of the cloud decks as the façade runs it (the lighting pass, the
// objects pass, the shadow map's), built once for the pass and handed to
// each deck's Draw. The light comes with it and by no other road: a deck
// draws with its own copy, whose light carries the deck's override colour.
#include <Welkara/Color.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class Camera;
class Sky;
class ThreadCameraStreamData;
class ViewPositionSource;
struct FrameContext;

// The light on a deck's clouds: the sun's or the moon's, and the sky's.
struct CloudLight {
    Color direct{0.0f, 0.0f, 0.0f, 1.0f};
    Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
};

struct CloudPass {
    // The lighting pass relights the clouds that need it; the drawing pass
    // queues or draws them.
    enum Kind { kLighting = 0, kDrawing = 1 };
    int pass = kDrawing;
    // Toward the sun or the moon, of unit length, in world axes.
    Vector3 lightDirection{0.0, 1.0, 0.0};
    CloudLight light;
    // Relight every cloud; relight those whose light has moved.
    bool forceRelight = false;
    bool relightAll = false;
    unsigned nowMs = 0;
    Sky* sky = nullptr;
    // The host's flag to the clouds' own draws (a storm's lightning shows).
    bool passFlag = false;
    // Null: the deck's own.
    const FrameContext* context = nullptr;
    // The view, and the camera the clouds are culled and drawn for (the
    // light's, in the shadow map); null: the stream's camera.
    Camera* camera = nullptr;
    Camera* cullCamera = nullptr;
    // The eye the clouds are sorted and faded for; null: the camera's.
    ViewPositionSource* viewPosition = nullptr;
    // Clouds near the edges of a wrapping deck may fade out.
    bool allowEdgeFade = true;
    // Null: the deck's default stream.
    ThreadCameraStreamData* stream = nullptr;
};

} // namespace Welkara
