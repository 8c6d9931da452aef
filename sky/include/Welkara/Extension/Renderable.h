#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// Base of everything the Renderer sorts and draws in the objects pass. It
// tells its listeners (the Renderers that queued it) when it dies, so that no
// Renderer draws a destroyed object.
#include <Welkara/Matrix4.h>
#include <Welkara/Vector3.h>

#include <HalvanePlatform/Mutex.h>

#include <unordered_set>

namespace Welkara {

class BillboardMatrixSource;
class Camera;
struct FrameContext;
class RenderableListener;
class ThreadCameraStreamData;
class ViewPositionSource;

class Renderable {
public:
    // threadSafe gives the renderable a mutex around its listener set, so that
    // Renderers on several threads may register with it.
    explicit Renderable(bool threadSafe);
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;
    virtual ~Renderable();

    virtual void SetWorldPosition(const Vector3& position) {}
    virtual Vector3* GetWorldPosition(Vector3* out, ThreadCameraStreamData* stream) = 0;
    virtual Vector3* GetSortPosition(Vector3* out, Camera* camera, ThreadCameraStreamData* stream)
    {
        return GetWorldPosition(out, stream);
    }
    virtual void Draw(const FrameContext* context, Camera* cameraA, Camera* cameraB,
                      BillboardMatrixSource* matrixSource, ViewPositionSource* viewSource, bool flag,
                      ThreadCameraStreamData* stream) = 0;
    // Called for each renderable of a run (the renderables drawn into one
    // target) before the first of them draws, with Draw's arguments: work
    // that draws elsewhere, into textures the draw then samples, is done
    // here, so that the run's draws wait for that work once rather than
    // once each.
    virtual void PrepareToDraw(const FrameContext* context, Camera* cameraA, Camera* cameraB,
                               BillboardMatrixSource* matrixSource, ViewPositionSource* viewSource, bool flag,
                               ThreadCameraStreamData* stream)
    {
    }
    // By screen depth: -z (right-handed) or +z of the world position in view
    // space; otherwise the straight-line distance from the camera position.
    // The sort position is not used here.
    virtual double GetDistance(const Vector3* cameraPosition, const Vector3* sortPosition, const Matrix4* modelview,
                               bool rightHanded, bool byScreenDepth, Camera* camera, ThreadCameraStreamData* stream);
    virtual void SetUseMultiDraw(bool use) { useMultiDraw_ = use; }
    virtual bool GetUseMultiDraw() { return useMultiDraw_; }

    // A listener is held once however often it is added.
    void AddListener(RenderableListener* listener);
    void RemoveListener(RenderableListener* listener);
    bool HasListener(RenderableListener* listener) const;

    double GetDepthBias() const { return depthBias_; }
    void SetDepthBias(double bias) { depthBias_ = bias; }

    // What a renderable's cost on screen is: soft things whose cost is their
    // fill (cloud puffs, ray-marched cloud) may be drawn into a render target
    // smaller than the view, which the Renderer then composites
    // (Renderer::SetReducedResolution); anything else is drawn directly.
    enum class Fill { kDirect, kBillboards, kRayMarch };
    Fill GetFill() const { return fill_; }

protected:
    void SetFill(Fill fill) { fill_ = fill; }

private:
    double depthBias_ = 0.0;
    Fill fill_ = Fill::kDirect;
    std::unordered_set<RenderableListener*> listeners_;
    bool useMultiDraw_ = false;
    mutable Platform::Mutex* mutex_ = nullptr;
};

} // namespace Welkara
