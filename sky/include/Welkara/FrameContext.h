#pragma once
// What the pieces below the façade read of it while they make, update and
// draw its streams' frames: the conditions the sky is computed for, the
// random numbers every draw comes from, the output scale handed to every
// draw, the default stream, which a null stream argument stands for, the
// host's own shader objects that a new stream's programs link, and the
// host's runner of the jobs a pass splits its work into. The façade owns one
// and keeps it current; the decks, the sky model and the effects are handed
// it instead of the façade, and one handed none (a deck that only keeps
// settings) does without.
#include <Welkara/RendererLists.h>

namespace Welkara {

class AtmosphericConditions;
class JobRunner;
class RandomNumberGenerator;
class ThreadCameraStreamData;

struct FrameContext {
    AtmosphericConditions* conditions = nullptr;
    RandomNumberGenerator* random = nullptr;
    ThreadCameraStreamData* defaultStream = nullptr;
    float outputScale = 1.0f;
    // Above it (world units) the sky's light fades toward space.
    double atmosphereHeight = 100000.0;
    // Particle stratocumulus blocks leave the far plane out of their culling.
    bool cullBlocksWithoutFarPlane = false;
    const UserShaderList* userShaders = nullptr;
    // Null: the jobs run on the thread that draws.
    JobRunner* jobs = nullptr;
};

// "textures-are-shared" (default true): the default stream's cloud textures
// serve every stream.
bool AreTexturesShared();

// The stream, else the context's default stream; null without either.
ThreadCameraStreamData* ResolveStream(const FrameContext* context, ThreadCameraStreamData* stream);
// The resolved stream's renderer initialised without error.
bool IsRendererInitialized(const FrameContext* context, ThreadCameraStreamData* stream);
// The stream whose cloud textures a stream draws with: the default stream
// while textures are shared, else the stream itself.
ThreadCameraStreamData* TextureStream(const FrameContext* context, ThreadCameraStreamData* stream);

} // namespace Welkara
