#pragma once
// Where the floors above the ground plug in the per-stream objects the ground
// holds by interface alone: the sky, its effects and the precipitation
// manager, each made through the library allocator, and the settings every
// stream makes as it is made. The ground names none of their classes: each
// part of the library registers its hooks from its own floor, and the façade
// has every part register once, before it makes its first stream. A hook
// left null means the object is not available, and the stream and façade
// skip the steps that need it (a façade without a sky fails to initialise).
#include <vector>

namespace Welkara {

class AtmosphereFromSpace;
class CrepuscularRays;
class EnvironmentMap;
class Ephemeris;
struct FrameContext;
class LensFlare;
class PrecipitationManager;
class RandomNumberGenerator;
class ShadowMap;
class Sky;
struct StreamObjectKind;
class ThreadCameraStreamData;

struct SkyObjectFactories {
    Sky* (*createSky)(const FrameContext* context, ThreadCameraStreamData* stream) = nullptr;
    CrepuscularRays* (*createCrepuscularRays)(ThreadCameraStreamData* stream) = nullptr;
    LensFlare* (*createLensFlare)(const FrameContext* context, Ephemeris* ephemeris, RandomNumberGenerator* generator,
                                  ThreadCameraStreamData* stream) = nullptr;
    ShadowMap* (*createShadowMap)(const FrameContext* context, int textureSize, ThreadCameraStreamData* stream) =
        nullptr;
    EnvironmentMap* (*createEnvironmentMap)(ThreadCameraStreamData* stream) = nullptr;
    AtmosphereFromSpace* (*createAtmosphereFromSpace)(const FrameContext* context,
                                                      ThreadCameraStreamData* stream) = nullptr;
    PrecipitationManager* (*createPrecipitationManager)(const FrameContext* context,
                                                        ThreadCameraStreamData* stream) = nullptr;

    // The kinds of settings each stream makes with itself, in this order,
    // and deletes with itself (a deck kind's, read from the configuration
    // as the stream is made).
    std::vector<const StreamObjectKind*> streamSettings;
};

// The process-wide hooks, empty until the parts of the library register.
SkyObjectFactories& GetSkyObjectFactories();

} // namespace Welkara
