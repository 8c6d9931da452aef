#pragma once
// The cloud shadow map of one camera stream: the decks seen from the sun (or
// the moon) drawn into a square texture cleared to white, which the host
// receives with the light camera's matrices to shade its ground. Update fits
// an orthographic light camera around what must cast or receive shadows;
// between BeginRender and EndRender the decks draw into the texture, their
// billboards tinted toward the light colour by the shadow strength and
// without fog.
#include <Welkara/Extension/ShadowMap.h>
#include <Welkara/Matrix4.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class CloudLayerSorter;
struct FrameContext;
struct SkyObjectFactories;

class CloudShadowMap : public ShadowMap {
public:
    // A size x size render texture of the stream's renderer.
    CloudShadowMap(const FrameContext* context, int size, ThreadCameraStreamData* stream);
    CloudShadowMap(const CloudShadowMap&) = delete;
    CloudShadowMap& operator=(const CloudShadowMap&) = delete;
    ~CloudShadowMap() override;

    // lightDirection is in the camera's local frame (y up). With wholeLayers
    // the box holds every deck but the cirrus kinds; without it, the view
    // frustum (clamped to maxDistance when that is positive) and the
    // stratocumulus decks.
    void Update(const Vector3& lightDirection, bool wholeLayers, double maxDistance, Camera* camera,
                ThreadCameraStreamData* stream) override;
    Camera* GetLightCamera() override { return lightCamera; }
    void SortLayers(Camera* camera, bool strictWeakOrdering, ThreadCameraStreamData* stream) override;
    // lightColor tints the billboards by the strength: 1, less while the
    // light is within "shadow-sun-height-cutoff" of the horizon, 0 below it,
    // times darkness. False without the texture.
    bool BeginRender(const Color& lightColor, bool sunOrMoon, double darkness, Camera* camera,
                     ThreadCameraStreamData* stream) override;
    const WkVector<CloudDeck*>& GetSortedLayers() const override;
    Vector3* GetLightPosition() override { return &lightPosition; }
    bool DrawQueuedObjects(Camera* camera, Camera* lightCameraToUse, bool final,
                           ThreadCameraStreamData* stream) override;
    void EndRender(ThreadCameraStreamData* stream) override;
    void* GetTextureHandle(ThreadCameraStreamData* stream) override;
    bool IsRendering() const override { return rendering; }

    // The two steps of Update.
    void Fit(bool wholeLayers, double maxDistance, Camera* camera, ThreadCameraStreamData* stream);
    void ComputeLightView(const Vector3& lightDirection, Camera* camera);

    Matrix4 lightBasis;
    Vector3 boxCorners[8];
    Vector3 boxCenter;
    double boxRadius = 0.0;
    Vector3 lightPosition;
    int size;
    bool valid = false;
    bool rendering = false;
    float strength = 1.0f;
    int savedViewport[4] = {0, 0, 0, 0};
    double savedFog = 0.0;
    void* texture = nullptr;
    Camera* lightCamera = nullptr;
    CloudLayerSorter* sorter = nullptr;
    const FrameContext* context;
    ThreadCameraStreamData* stream;
};

// Registers CloudShadowMap as each stream's cloud shadow map.
void RegisterCloudShadowMap(SkyObjectFactories& factories);

} // namespace Welkara
