#pragma once
// Where the sky model and the cloud code plug their per-stream objects into
// the core: each hook makes one object through the library allocator. The
// sky, lens-flare, environment-map, atmosphere-from-space, crepuscular-ray
// and shadow-map hooks start on the library's own sky model and effects; a
// value-initialised SkyObjectFactories holds these built-in hooks, so
// assigning one puts them back. A hook left null means the object is not
// available, and the stream and façade skip the steps that need it (a façade
// without a sky fails to initialise).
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
class ThreadCameraStreamData;

// The built-in hooks of the sky model: a new AnalyticSky, SunLensFlare,
// CubeEnvironmentMap, AtmosphereShell, CrepuscularRaysEffect and
// CloudShadowMap; and of the clouds: the stream's rain, snow and sleet.
Sky* CreateAnalyticSky(const FrameContext* context, ThreadCameraStreamData* stream);
LensFlare* CreateSunLensFlare(const FrameContext* context, Ephemeris* ephemeris, RandomNumberGenerator* generator,
                              ThreadCameraStreamData* stream);
EnvironmentMap* CreateCubeEnvironmentMap(ThreadCameraStreamData* stream);
AtmosphereFromSpace* CreateAtmosphereShell(const FrameContext* context, ThreadCameraStreamData* stream);
CrepuscularRays* CreateCrepuscularRaysEffect(ThreadCameraStreamData* stream);
ShadowMap* CreateCloudShadowMap(const FrameContext* context, int textureSize, ThreadCameraStreamData* stream);
PrecipitationManager* CreateParticlePrecipitationManager(const FrameContext* context, ThreadCameraStreamData* stream);

struct SkyObjectFactories {
    Sky* (*createSky)(const FrameContext* context, ThreadCameraStreamData* stream) = &CreateAnalyticSky;
    CrepuscularRays* (*createCrepuscularRays)(ThreadCameraStreamData* stream) = &CreateCrepuscularRaysEffect;
    LensFlare* (*createLensFlare)(const FrameContext* context, Ephemeris* ephemeris, RandomNumberGenerator* generator,
                                  ThreadCameraStreamData* stream) = &CreateSunLensFlare;
    ShadowMap* (*createShadowMap)(const FrameContext* context, int textureSize, ThreadCameraStreamData* stream) =
        &CreateCloudShadowMap;
    EnvironmentMap* (*createEnvironmentMap)(ThreadCameraStreamData* stream) = &CreateCubeEnvironmentMap;
    AtmosphereFromSpace* (*createAtmosphereFromSpace)(const FrameContext* context,
                                                      ThreadCameraStreamData* stream) = &CreateAtmosphereShell;
    PrecipitationManager* (*createPrecipitationManager)(const FrameContext* context,
                                                        ThreadCameraStreamData* stream) =
        &CreateParticlePrecipitationManager;
};

// The process-wide hooks; the cloud code fills its entries before the first
// façade initialises.
SkyObjectFactories& GetSkyObjectFactories();

} // namespace Welkara
