#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// What a cloud deck class builds on: the deck a host sets (CloudLayer) with
// the operations the façade, the shadow map and the deck's own clouds run on
// it each frame, and the steps a deck class fills in. Every deck is one: the
// façade and the conditions hold it as the CloudLayer the host sets, and
// reach these through Of.
//
// A deck class implements SeedClouds (make the stream's clouds),
// SetupDrawState and FinishDrawState (bracket the clouds of one pass) and
// UnserializeClouds (read its own block of the record), and overrides what it
// does differently; its clouds derive from Welkara::Cloud.
#include <Welkara/CloudLayer.h>
#include <Welkara/Extension/CloudPass.h>

namespace Welkara {

class CloudDeck : public CloudLayer {
public:
    // Reads "cloud-relight-budget" beside what CloudLayer reads.
    explicit CloudDeck(const FrameContext* context);

    // The deck a host holds as a CloudLayer.
    static CloudDeck* Of(CloudLayer* layer) { return static_cast<CloudDeck*>(layer); }
    static const CloudDeck* Of(const CloudLayer* layer) { return static_cast<const CloudDeck*>(layer); }

    virtual void DeleteClouds(ThreadCameraStreamData* stream);
    // Added to the extents of the box (the widest cloud of cumulus decks).
    virtual double GetEdgeOverhang() { return 0.0; }

    // The façade's per-frame work.
    virtual void UpdateCullSet(Camera* camera, Camera* frustumCamera, ThreadCameraStreamData* stream);
    // True for decks culled by their box alone; the others cull cloud by cloud.
    virtual bool IsCulledAsWhole() { return false; }
    // Placement, wrapping, curvature, visible fraction and growth.
    virtual void Update(bool geocentric, const FrameContext* context, unsigned nowMs, Camera* camera,
                        ThreadCameraStreamData* stream);
    // Moves the deck (or, for wrapping decks, its clouds) by a world
    // displacement, shown or not.
    virtual void ApplyWindDisplacement(double dx, double dy, double dz, ThreadCameraStreamData* stream);
    // The wind's drift for the stream (the conditions' ApplyWindDrift): a
    // deck moves with it only while shown there, and keeps the sum.
    void DriftWithWind(double dx, double dy, double dz, ThreadCameraStreamData* stream);
    virtual void WrapClouds(bool geocentric, Camera* camera, CloudLayerTcsUserData* data);
    // The sandstorm's fog around a camera inside it; nothing for other decks.
    virtual void ApplyInCloudFog(Sky* sky, const FrameContext* context, Camera* camera, ThreadCameraStreamData* stream);
    // One pass of the deck, drawn with the pass's light as the deck takes it
    // (DeckLight), which the stream's record keeps for the clouds' own draws.
    // The lighting pass relights the clouds that need it (within the relight
    // budget once drawn), many of them at once through the context's job
    // runner (null: the deck's own context's); the drawing pass queues or
    // draws them. False when the deck is culled or, in the lighting pass,
    // when nothing needs lighting.
    bool Draw(const CloudPass& pass);
    // The light as the deck's override colour leaves it (see OverrideReach).
    CloudLight DeckLight(const CloudLight& light) const;
    // The point of the base or top plane nearer the camera, in world axes.
    virtual void GetNearestPlanePoint(double* x, double* y, double* z, Camera* camera,
                                      ThreadCameraStreamData* stream);
    virtual void UpdateFade(unsigned nowMs, ThreadCameraStreamData* stream);
    // Hands the deck's precipitation, faded at the edges, to the stream's
    // precipitation manager.
    virtual void UpdatePrecipitation(Camera* camera, ThreadCameraStreamData* stream);
    // 0..1: how much a cloud near the edge of a wrapping deck fades out.
    virtual double GetEdgeFade(Cloud* cloud, const Vector3* viewPosition, bool allow, CloudLayerTcsUserData* data);
    // The deck's program for the stream, and its release.
    virtual void* GetShader(ThreadCameraStreamData* stream) { return nullptr; }
    virtual void ReleaseShader(ThreadCameraStreamData* stream) {}
    // Stratus decks dim the sky's light.
    virtual void ComputeLightTransmission(Sky* sky, Camera* camera, ThreadCameraStreamData* stream) {}
    virtual void* GetCloudTexture(ThreadCameraStreamData* stream) { return nullptr; }
    // The eight corners of the box in world axes: x0 before x1, then the base
    // before the top, then z0 before z1.
    virtual void GetWorldBoxCorners(Vector3 corners[8], Camera* camera, ThreadCameraStreamData* stream);
    // The stream's cull set says the whole deck is culled.
    virtual bool IsCulled(const FrameContext* context, Camera* camera, Camera* cullCamera,
                          ThreadCameraStreamData* stream);
    // Delete the deck's record and its general user data in a (non-null) stream.
    virtual void ReleaseStreamData(ThreadCameraStreamData* stream);
    virtual void ReleaseUserData(ThreadCameraStreamData* stream);

    // The box lies outside the frustum camera's view (never for a deck
    // wrapping around the camera; always for one disabled for the stream).
    bool IsBoxOutsideFrustum(Camera* camera, Camera* frustumCamera, ThreadCameraStreamData* stream);
    // Whether the deck's lighting pass is running and takes its clouds'
    // lighting apart, to run it for many clouds at once (Cloud::LightDeferred).
    bool DefersLighting() const { return defersLighting; }

protected:
    friend class CloudLayer;
    // The steps of growth a deck class splits its seeding into; its
    // SeedClouds then calls SeedInSteps. By default everything is left to
    // FinishGrowth, which seeds.
    virtual bool PrepareGrowth(const FrameContext* context, ThreadCameraStreamData* stream) { return true; }
    virtual void GrowClouds() {}
    virtual bool FinishClouds(const FrameContext* context, ThreadCameraStreamData* stream)
    {
        return SeedClouds(context, stream);
    }
    bool SeedInSteps(const FrameContext* context, ThreadCameraStreamData* stream);

    // What the override colour stands for in the deck's light: the direct
    // light alone; the direct and the ambient light; or the direct light, and
    // the ambient light taken from the direct light the override made.
    enum class OverrideReach { kDirect, kDirectAndAmbient, kDirectAndAmbientFromDirect };
    // Draw with the deck's own light in the pass.
    virtual bool DrawPass(const CloudPass& pass);
    // Bracket the clouds of one pass of Draw; a false SetupDrawState skips them.
    virtual bool SetupDrawState(int pass, const Vector3* lightPosition, const Color* lightColor,
                                ThreadCameraStreamData* stream) = 0;
    virtual bool FinishDrawState(int pass) = 0;
    // The deck's block after the common part of the record. The base writes
    // the cloud count and each cloud's own part. A reader must leave the
    // stream's clouds as they were when it returns false.
    virtual bool SerializeClouds(std::ostream& out, ThreadCameraStreamData* stream);
    virtual bool UnserializeClouds(const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream) = 0;
    // Per-frame placement: the working base altitude from the stream's (from
    // the earth's centre when geocentric) and the clouds that need it moved.
    virtual void ApplyGeocentricAdjustment(bool geocentric, Camera* camera, CloudLayerTcsUserData* data);
    // Lowers clouds with the earth's curvature, or so that the corners of a
    // deck curving toward the ground reach it.
    virtual void ApplyEarthCurvature(bool geocentric, const FrameContext* context, Camera* camera,
                                     CloudLayerTcsUserData* data);
    // Shows or hides the clouds after the visible fraction changed.
    virtual void UpdateCloudVisibility(Camera* camera, const FrameContext* context, CloudLayerTcsUserData* data);
    // The point (local frame) lies within some cloud's extents.
    virtual bool IsInsideCloudBox(const Vector3* localPoint, ThreadCameraStreamData* stream,
                                  CloudLayerTcsUserData* data);

    OverrideReach overrideReach = OverrideReach::kDirect;

private:
    // The steps of DrawPass: the clouds the pass takes, marked for relighting
    // (true when any is), then lit or queued.
    bool CollectClouds(const CloudPass& pass, bool forceRelight, CloudLayerTcsUserData* data);
    void LightOrQueueClouds(const CloudPass& pass, bool forceRelight, const Vector3& lightPosition,
                            const Vector3& viewPosition, Camera* camera, CloudLayerTcsUserData* data);

    // The next cloud a growth step goes to, in turn.
    int growthCursor = 0;
    int relightBudget = 1000;
    bool defersLighting = false;
};

} // namespace Welkara
