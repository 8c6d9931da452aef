#pragma once
// A shaft of rain hanging below a storm cloud: one camera-facing billboard
// of a rain-shaft image, as wide as the cloud gives it and as tall as the
// rain column, swaying slowly in a small circle and fading in with distance
// (transparent next to the camera, "virga-alpha" far away) and into the
// haze, as far as the fog hides what lies behind it. The cloud makes
// its virga under its base, colours and queues them every frame, and
// deletes them with itself; the renderer sorts them behind their cloud.
//
// The rain-shaft image ("cumulonimbus-rain-texture") is one texture of the
// process, loaded by the first virga and released with the last.
#include <Welkara/Color.h>
#include <Welkara/Extension/Renderable.h>
#include <Welkara/MemObject.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class Billboard;
class Cloud;
struct FrameContext;
class ThreadCameraStreamData;

class Virga : public MemObject, public Renderable {
public:
    // offset: the shaft's centre relative to the cloud, in the deck's local
    // frame (y up).
    Virga(Cloud* cloud, double width, double height, const Vector3& offset, const FrameContext* context,
          ThreadCameraStreamData* stream);
    ~Virga() override;

    Vector3* GetWorldPosition(Vector3* out, ThreadCameraStreamData* stream) override;
    void Draw(const FrameContext* context, Camera* camera, Camera* viewCamera, BillboardMatrixSource* matrixSource,
              ViewPositionSource* viewSource, bool flag, ThreadCameraStreamData* stream) override;
    // Pass 1 queues the shaft in the stream's renderer.
    virtual bool QueueForPass(int pass, ThreadCameraStreamData* stream);
    // The grey of the light, with the alpha of the distance to the camera.
    void UpdateColor(const Color& light, const Vector3& cameraPosition, ThreadCameraStreamData* stream);

    Color GetColor() const;
    double GetWidth() const { return width; }
    double GetHeightRatio() const { return heightRatio; }
    const Vector3& GetOffset() const { return offset; }
    // The shared rain-shaft texture; null while no virga holds it.
    static void* GetSharedTexture();

private:
    Vector3 offset;
    Cloud* cloud;
    double heightRatio;
    Billboard* billboard = nullptr;
    const FrameContext* context;
    float alpha = 0.3f;
    float phase = 0.0f;
    float driftSpeed = 0.1f;
    float driftRadius = 0.25f;
    float fadeDistance;
    bool mirrored = false;
    double width;
    ThreadCameraStreamData* stream;
};

} // namespace Welkara
