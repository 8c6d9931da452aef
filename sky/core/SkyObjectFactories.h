#pragma once
// Where the sky model and the cloud code plug their per-stream objects into
// the core: each hook makes one object through the library allocator. The
// sky, lens-flare, environment-map, atmosphere-from-space, crepuscular-ray
// and shadow-map hooks start on the library's own sky model and effects; a
// value-initialised SkyObjectFactories holds these built-in hooks, so
// assigning one puts them back. A hook left null means the object is not
// available, and the stream and façade skip the steps that need it (a façade
// without a sky fails to initialise).
//
// The decks' and the sky model's shader wrappers, and the cumulus decks'
// settings, are made and deleted here too, so that the stream holds them by
// a forward declaration alone.
namespace Welkara {

class AtmosphereFromSpace;
class AtmosphereFromSpaceShader;
class CirrusShader;
class CrepuscularRays;
class CumulusCloudRenderingParameters;
class EnvironmentMap;
class Ephemeris;
class FlareShader;
struct FrameContext;
class GlareShader;
class LensFlare;
class PrecipitationManager;
class PrecipitationShaders;
class RandomNumberGenerator;
class Renderer;
class ShadowMap;
class Sky;
class SkyShaders;
class StarShader;
class StratocumulusShaders;
class StratusShader;
class ThreadCameraStreamData;

// Makes one object of a class the ground knows by name only, and deletes it.
template <typename Made, typename... Arguments>
struct ObjectHooks {
    Made* (*make)(Arguments... arguments);
    void (*destroy)(Made* made);
};

// The hooks that make a Made with new from the arguments (null when the
// allocation fails) and delete it; for the file that defines Made.
template <typename Made, typename... Arguments>
constexpr ObjectHooks<Made, Arguments...> HooksOf()
{
    return {[](Arguments... arguments) -> Made* { return new Made(arguments...); }, [](Made* made) { delete made; }};
}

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

// The built-in shader wrappers of the sky model, its effects and the decks,
// and the cumulus decks' settings; each defined beside its class.
extern const ObjectHooks<SkyShaders, Renderer*, int> kSkyShadersHooks;
extern const ObjectHooks<AtmosphereFromSpaceShader, Renderer*, bool> kAtmosphereFromSpaceShaderHooks;
extern const ObjectHooks<StratocumulusShaders, Renderer*> kStratocumulusShadersHooks;
extern const ObjectHooks<FlareShader, Renderer*> kFlareShaderHooks;
extern const ObjectHooks<CirrusShader, Renderer*> kCirrusShaderHooks;
extern const ObjectHooks<StratusShader, Renderer*> kStratusShaderHooks;
extern const ObjectHooks<StarShader, Renderer*> kStarShaderHooks;
extern const ObjectHooks<GlareShader, Renderer*> kGlareShaderHooks;
extern const ObjectHooks<PrecipitationShaders, Renderer*> kPrecipitationShadersHooks;
extern const ObjectHooks<CumulusCloudRenderingParameters, double> kCumulusCloudRenderingParametersHooks;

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

    // The shader wrappers, each made on a stream's first request for it and
    // deleted with the stream (or earlier, when its deck asks).
    ObjectHooks<SkyShaders, Renderer*, int> skyShaders = kSkyShadersHooks;
    ObjectHooks<AtmosphereFromSpaceShader, Renderer*, bool> atmosphereFromSpaceShader =
        kAtmosphereFromSpaceShaderHooks;
    ObjectHooks<StratocumulusShaders, Renderer*> stratocumulusShaders = kStratocumulusShadersHooks;
    ObjectHooks<FlareShader, Renderer*> flareShader = kFlareShaderHooks;
    ObjectHooks<CirrusShader, Renderer*> cirrusShader = kCirrusShaderHooks;
    ObjectHooks<StratusShader, Renderer*> stratusShader = kStratusShaderHooks;
    ObjectHooks<StarShader, Renderer*> starShader = kStarShaderHooks;
    ObjectHooks<GlareShader, Renderer*> glareShader = kGlareShaderHooks;
    ObjectHooks<PrecipitationShaders, Renderer*> precipitationShaders = kPrecipitationShadersHooks;
    // Made with the stream, from its unit scale.
    ObjectHooks<CumulusCloudRenderingParameters, double> cumulusCloudRenderingParameters =
        kCumulusCloudRenderingParametersHooks;
};

// The process-wide hooks; the cloud code fills its entries before the first
// façade initialises.
SkyObjectFactories& GetSkyObjectFactories();

} // namespace Welkara
