#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Base of one drawable cloud of a deck: a renderable that the renderer can
// sort and draw among the host's own objects. The deck places it (its world
// position and its offset in the deck's local frame), writes its fade and
// alpha before every pass, and tracks from which light direction it was last
// lit. Subclasses light it in pass 0 and queue or draw it in pass 1.
#include <Welkara/Color.h>
#include <Welkara/Extension/Renderable.h>
#include <Welkara/MemObject.h>
#include <Welkara/Vector3.h>

#include <iosfwd>

namespace Welkara {

class BillboardBufferProvider;
class Camera;
class CloudDeck;
struct FrameContext;
class MillisecondTimer;
class RandomNumberGenerator;
class Sky;
class ThreadCameraStreamData;

class Cloud : public MemObject, public Renderable {
public:
    enum VisibilityState { kShown = 2, kHidden = 3 };

    // randomValue: uniform in [0, 1], drawn from the atmosphere's generator
    // when the cloud is made; the cloud is hidden while it exceeds the deck's
    // visible fraction.
    Cloud(CloudDeck* layer, double randomValue);
    ~Cloud() override;

    // No cloud class needs the frame basis the position was turned with.
    void SetWorldPosition(const Vector3& position) override { worldPosition = position; }
    Vector3* GetWorldPosition(Vector3* out, ThreadCameraStreamData* stream) override;

    // True when the light has turned from the direction of the last lighting
    // by more than the stream's relight angle (always for a cloud never lit).
    virtual bool NeedsRelight(const Vector3* lightDirection, ThreadCameraStreamData* stream);
    virtual void MarkLit(const Vector3* lightDirection);
    virtual bool IsCulled(Camera* camera, ThreadCameraStreamData* stream) = 0;
    // Called by the deck's Draw for every cloud of the stream before anything else.
    virtual void PrepareForPass(int pass, ThreadCameraStreamData* stream) {}
    // Pass 0 lights the cloud, pass 1 queues (or draws) it; true when it did.
    virtual bool UpdateForPass(int pass, const Vector3* lightPosition, const Vector3* lightDirection,
                               const Color* lightColor, bool forceRelight, Sky* sky, bool passFlag, Camera* camera,
                               ThreadCameraStreamData* stream) = 0;
    // While its deck defers lighting (CloudDeck::DefersLighting), pass 0 may
    // leave the lighting itself to this, which the deck then runs for many
    // clouds at once, on the threads the host lends the atmosphere
    // (JobRunner). False when none was left.
    virtual bool LightDeferred() { return false; }
    // One growth step; true when the cloud changed.
    virtual bool UpdateGrowth(unsigned nowMs, bool force, RandomNumberGenerator* generator,
                              BillboardBufferProvider* provider, ThreadCameraStreamData* stream);
    // Extents along the deck's local x, z and y.
    virtual void GetSize(double* sizeX, double* sizeZ, double* sizeY) const = 0;
    virtual void ApplyShear(const Vector3& wind, ThreadCameraStreamData* stream) {}
    virtual void FinishCreation(const FrameContext* context, ThreadCameraStreamData* stream) {}
    // The cloud's part of the deck's record; the base writes and reads nothing
    // and answers false.
    virtual bool Serialize(std::ostream& out, ThreadCameraStreamData* stream);
    virtual bool Unserialize(std::istream& in);
    // One model file of the cloud; false when nothing was written.
    virtual bool ExportToVRML(const char* path);
    // Fade in or out over time; the base has nothing to show.
    virtual void Show(MillisecondTimer* timer, const FrameContext* context) {}
    virtual void Hide(MillisecondTimer* timer, const FrameContext* context) {}
    virtual int GetVisibilityState() const { return visibilityState; }

    CloudDeck* GetLayer() const { return layer; }

    // Written by the deck's Draw before the cloud is lit or queued: the
    // deck's fade, and the edge fade times the deck's alpha.
    double fade = 1.0;
    double alpha = 1.0;
    const double randomValue;
    // Light direction and world position of the last lighting.
    Vector3 litLightDirection;
    Vector3 litPosition;
    // Offset from (deck centre x, base altitude, deck centre z) in the deck's local frame.
    Vector3 layerOffset;
    // The sky's colour behind the cloud, the fog colour of the flat clouds.
    Color fogColor{0.0f, 0.0f, 0.0f, 1.0f};
    int visibilityState = kShown;
    // The next lighting pass must light the cloud.
    bool needsRelight = false;
    // The deck's per-frame placement must recompute the world position.
    bool needsReposition = true;
    // A relight is due as soon as relighting is allowed.
    bool lightingDirty = false;
    Vector3 worldPosition;

protected:
    CloudDeck* layer;
};

} // namespace Welkara
