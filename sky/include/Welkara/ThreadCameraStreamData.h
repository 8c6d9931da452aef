#pragma once
// One camera stream: what the sky library keeps per view and graphics
// context. It owns the view's camera, its renderer (the bridge to the
// back-end, made on first use and deleted after everything that may call it),
// the per-stream sky objects and cloud parameter records, the shader wrappers
// made on first request, and two maps in which any object keeps data of its
// own per stream. Operations taking a stream accept null for the façade's
// default stream.
//
// The stream belongs to the ground: what it holds is of core's own classes,
// or reached through the interfaces core declares (Sky, the sky effects,
// PrecipitationManager), which the sky model and the clouds implement and
// register the hooks of; the objects of the floors above that have no such
// interface (the shader wrappers of the sky model, its effects and the decks,
// the cumulus decks' settings) it holds by their kind alone
// (Extension/StreamObjectKind.h), and their named getters are defined beside
// their classes; the decks' records it keeps as TcsUserData.
#include <Welkara/Camera.h>
#include <Welkara/MemObject.h>
#include <Welkara/ObjectListener.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>

namespace Welkara {

class AtmosphereFromSpaceShader;
class BillboardBufferProvider;
class BillboardRenderer;
class BillboardRenderingParameters;
class BillboardShader;
class CirrusShader;
class CloudLayer;
class CloudRenderingParameters;
class CrepuscularRays;
class CumulusCloudRenderingParameters;
class DefaultRandomNumberGenerator;
class EnvironmentMap;
class FlareShader;
struct FrameContext;
class GlareShader;
class LensFlare;
class MapCloudLayerUserDataImpl;
class MapUserDataImpl;
class MetaballRenderingParameters;
class MetaballTextureManager;
class PrecipitationManager;
class PrecipitationShaders;
class Renderer;
class ScenePasses;
class ShadowMap;
class Sky;
class SkyShaders;
class StarShader;
class StratocumulusShaders;
class StratusShader;
struct StreamObjectKind;
class TcsUserData;
class ToneMapper;

class ThreadCameraStreamData : public MemObject {
public:
    ThreadCameraStreamData(bool rightHanded, double unitScale, bool streamFlag);
    ThreadCameraStreamData(const ThreadCameraStreamData&) = delete;
    ThreadCameraStreamData& operator=(const ThreadCameraStreamData&) = delete;
    virtual ~ThreadCameraStreamData();

    Camera* GetCamera() { return camera_; }

    // Renderer.
    Renderer* GetRenderer();
    Renderer* GetRendererIfCreated() const { return renderer_; }
    // The renderer's Initialize for this stream's context slot: 0, 3 or 4.
    int InitRenderer(int rendererType, bool rightHanded, void* environment, bool avoidOpenGLStalls);
    bool IsRendererInitialized() const { return rendererInitialized_; }
    void* GetBackEndContext() const { return backEndContext_; }
    void SetRendererContext();
    // Context switch plus read-back of the state the application did not supply.
    void SyncRendererContext();
    void SetForceImmediate(bool force);
    bool GetForceImmediate() const { return forceImmediate_; }
    void SetUpAndRightVectors(const Vector3& up, const Vector3& right);

    // Sky objects (made through the registered hooks; absent ones stay null).
    void CreateSkyObjects(const FrameContext* context);
    void CreatePrecipitationManager(const FrameContext* context);
    Sky* GetSky() const { return sky_; }
    CrepuscularRays* GetCrepuscularRays() const { return crepuscularRays_; }
    LensFlare* GetLensFlare() const { return lensFlare_; }
    PrecipitationManager* GetPrecipitationManager() const { return precipitationManager_; }
    ShadowMap* GetShadowMap() const { return shadowMap_; }
    ShadowMap* GetOrCreateShadowMap(const FrameContext* context);
    int GetShadowMapTextureSize() const { return shadowMapTextureSize_; }
    // The map stored under the key, made on first request; renders it and
    // hands out its native texture. False when no map can be made or it
    // could not render.
    bool RenderEnvironmentMap(EnvironmentMap*& map, ScenePasses* passes, void** nativeTexture, int facesPerCall,
                              bool textureFormatFlag, std::uint64_t key, bool drawObjects, bool drawSunAndMoon,
                              bool geocentric);

    // Cloud parameter records and textures.
    MetaballRenderingParameters* GetMetaballRenderingParameters() const { return metaballParameters_; }
    CloudRenderingParameters* GetCloudRenderingParameters() const { return cloudParameters_; }
    CumulusCloudRenderingParameters* GetCumulusCloudRenderingParameters() const;
    MetaballTextureManager* GetMetaballTextureManager() const { return metaballTextureManager_; }
    ToneMapper* GetToneMapper() const { return toneMapper_; }
    BillboardRenderingParameters* GetBillboardRenderingParameters() const { return billboardParameters_; }
    BillboardRenderer* GetBillboardRenderer() const { return billboardRenderer_; }
    // Made with the sky objects; null before.
    BillboardBufferProvider* GetBillboardBufferProvider() const { return billboardBufferProvider_; }
    DefaultRandomNumberGenerator* GetRandomNumberGenerator() const { return generator_; }
    double GetUnitScale() const { return unitScale_; }

    // Shader wrappers, made on first request (the int counts only then).
    SkyShaders* GetSkyShaders(int simple);
    AtmosphereFromSpaceShader* GetAtmosphereFromSpaceShader(int shadow);
    StratocumulusShaders* GetStratocumulusShaders();
    FlareShader* GetFlareShader();
    CirrusShader* GetCirrusShader();
    StratusShader* GetStratusShader();
    StarShader* GetStarShader();
    GlareShader* GetGlareShader();
    // The plain or the instanced billboard program's wrapper.
    BillboardShader* GetBillboardShader(bool instanced = false);
    // The programs of rain, snow and sleet.
    PrecipitationShaders* GetPrecipitationShaders();
    // Cumulus clouds draw with bindless indirect commands: asked for by
    // "cumulus-draw-bindless-indirect" (default off), offered by the
    // back-end, with the instanced billboard program, on a stream whose flag is off.
    bool CanDrawCumulusBindlessIndirect();
    void DeleteCirrusShader();
    void DeleteStratusShader();
    void DeleteStratocumulusShaders();
    // Every wrapper (and every object made on request), then the back-end's
    // shader system of this context.
    void DeleteShaders();

    // The object of a kind that a floor above keeps per stream: the settings
    // made with the stream, or else the one made on the first request (with
    // that request's argument), held until DeleteStreamObject or
    // DeleteShaders. Null when it cannot be made.
    void* GetStreamObject(const StreamObjectKind& kind, int argument = 0);
    // The object of the kind if the stream holds one; makes none.
    void* FindStreamObject(const StreamObjectKind& kind) const;
    // Deletes and forgets the object made on request, so that the next
    // request makes a new one.
    void DeleteStreamObject(const StreamObjectKind& kind);

    // Per-object records. An existing key keeps its entry; removal never deletes.
    void SetUserData(const void* key, TcsUserData* data);
    TcsUserData* GetUserData(const void* key) const;
    void RemoveUserData(const void* key);
    void DeleteUserData(const void* key);
    // A deck's record (its CloudLayerTcsUserData), kept apart from the others.
    void SetCloudLayerUserData(const CloudLayer* layer, TcsUserData* data);
    TcsUserData* GetCloudLayerUserData(const CloudLayer* layer) const;
    bool HasCloudLayerUserData(const CloudLayer* layer) const;
    void RemoveCloudLayerUserData(const CloudLayer* layer);
    // A deck that goes takes its records in either map out from under its
    // address, where the next object made may find them for its own; the
    // stream keeps them as left ones, deleted with it.
    void RetireRecordsOf(const CloudLayer* layer);
    // Told first thing when the stream is deleted (the decks it holds records
    // of). A listener is held once, and must be removed before it goes.
    void AddListener(ObjectListener<ThreadCameraStreamData>* listener);
    void RemoveListener(ObjectListener<ThreadCameraStreamData>* listener);

    // Flags.
    bool GetStreamFlag() const { return streamFlag_; }
    bool GetSortByScreenDepth() const { return sortByScreenDepth_; }
    void SetSortByScreenDepth(bool byScreenDepth);
    bool IsDrawingEnvironmentMap() const { return drawingEnvironmentMap_; }
    void SetDrawingEnvironmentMap(bool drawing) { drawingEnvironmentMap_ = drawing; }
    bool IsInDrawSky() const { return inDrawSky_; }
    void SetInDrawSky(bool in) { inDrawSky_ = in; }
    bool IsInDrawObjects() const { return inDrawObjects_; }
    void SetInDrawObjects(bool in) { inDrawObjects_ = in; }
    bool IsInShadowMap() const { return inShadowMap_; }
    void SetInShadowMap(bool in) { inShadowMap_ = in; }

private:
    Camera* camera_ = nullptr;
    MapUserDataImpl* userData_ = nullptr;
    MapCloudLayerUserDataImpl* cloudLayerUserData_ = nullptr;
    MetaballRenderingParameters* metaballParameters_ = nullptr;
    CloudRenderingParameters* cloudParameters_ = nullptr;
    ToneMapper* toneMapper_ = nullptr;
    void* backEndContext_ = nullptr;
    Renderer* renderer_ = nullptr;
    bool drawingEnvironmentMap_ = false;
    bool inShadowMap_ = false;
    bool sortByScreenDepth_ = true;
    bool inDrawSky_ = false;
    bool inDrawObjects_ = false;
    bool forceImmediate_ = false;
    bool rendererInitialized_ = false;
    bool streamFlag_;
    double unitScale_;
    CrepuscularRays* crepuscularRays_ = nullptr;
    Sky* sky_ = nullptr;
    LensFlare* lensFlare_ = nullptr;
    PrecipitationManager* precipitationManager_ = nullptr;
    ShadowMap* shadowMap_ = nullptr;
    MetaballTextureManager* metaballTextureManager_ = nullptr;
    WkMap<std::uint64_t, EnvironmentMap*> environmentMaps_;
    int shadowMapTextureSize_ = 1024;
    DefaultRandomNumberGenerator* generator_ = nullptr;
    BillboardRenderingParameters* billboardParameters_ = nullptr;
    BillboardRenderer* billboardRenderer_ = nullptr;
    BillboardBufferProvider* billboardBufferProvider_ = nullptr;
    BillboardShader* billboardShader_ = nullptr;
    BillboardShader* instancedBillboardShader_ = nullptr;
    // The objects of the floors above, each with its kind, in the order made.
    struct HeldObject {
        const StreamObjectKind* kind;
        void* object;
    };
    WkVector<HeldObject> settings_;
    WkVector<HeldObject> madeOnRequest_;
    WkVector<ObjectListener<ThreadCameraStreamData>*> listeners_;
};

} // namespace Welkara
